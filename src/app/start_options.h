#pragma once
// The options of the register program itself, read before any window exists
// so that --help and --version work without a display.  Options come first;
// what follows them is left to the program (its first parameter is the
// command-line login "user/password@anything").

#include <QString>
#include <QStringList>

struct StartOptions {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    bool desktopStart = false;           // work in the per-user folder (the menu's start)
    qsizetype firstProgramArgument = 0;  // index of the first argument left to the program
    int passwordFd = -1;                 // --password-fd N: the login's password is read from N
    QString error;                       // why Refuse
};

inline const QString kRegisterProgram = QStringLiteral("outage-register");

// arguments: the command line without the program name.
StartOptions ParseStartOptions(const QStringList& arguments);

// The answer to --help.
QString StartHelpText();
