// Program entry of the outage register.
#include "app/forms/application_startup.h"
#include "app/forms/main_form.h"
#include "app/login_argument.h"
#include "app/program_version.h"
#include "app/start_options.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <vector>

namespace {
void write(std::FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}
}  // namespace

int main(int argc, char** argv)
{
    // The program's own options are read before the application object, which
    // needs a display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const StartOptions options = ParseStartOptions(arguments);
    switch (options.action) {
        case StartOptions::Action::Help:
            write(stdout, StartHelpText());
            return 0;
        case StartOptions::Action::Version:
            write(stdout, VersionLine(kRegisterProgram) + QLatin1Char('\n'));
            return 0;
        case StartOptions::Action::Refuse:
            write(stderr, kRegisterProgram + QStringLiteral(": ") + options.error + QLatin1Char('\n'));
            return 2;
        case StartOptions::Action::Run:
            break;
    }

    // The login reads the first parameter after the program's own options;
    // its password leaves the process's arguments at once.
    const int loginIndex = 1 + static_cast<int>(options.firstProgramArgument);
    MainFormEnvironment environment;
    if (loginIndex < argc) {
        QStringList parameters;
        for (int i = loginIndex; i < argc; ++i) parameters << QString::fromLocal8Bit(argv[i]);
        if (options.passwordFd >= 0) {
            const std::optional<QString> password = ReadPasswordFromDescriptor(options.passwordFd);
            if (!password) {
                write(stderr, kRegisterProgram +
                                  QStringLiteral(": пароль не прочитан из дескриптора %1\n").arg(options.passwordFd));
                return 2;
            }
            // Only the first parameter, the login, receives the password from the descriptor.
            parameters[0] = LoginWithPassword(parameters[0], *password);
        }
        // Overwrites argv itself. The copy in parameters keeps the password for the login, and an
        // argument without a slash is left unchanged.
        WipePasswordFromArgument(argv[loginIndex]);
        environment.commandLine = parameters;
    }
    // QApplication gets the program name and the parameters from the login on, without the
    // program's own options. It shares the same pointers, so it sees the wiped login argument.
    std::vector<char*> programArgv{argv[0]};
    for (int i = loginIndex; i < argc; ++i) programArgv.push_back(argv[i]);
    int programArgc = static_cast<int>(programArgv.size());
    // The null entry is pushed after the count, so it ends the array as argv conventionally does
    // but is not counted in programArgc.
    programArgv.push_back(nullptr);

    QApplication app(programArgc, programArgv.data());
    // Exit codes: 0 after help or version, 2 for refused options or an unreadable password, and 1
    // when the per-user start folder cannot be entered.
    if (options.desktopStart && !EnterPerUserStartFolder()) return 1;
    return RunApplication(app, std::move(environment));
}
