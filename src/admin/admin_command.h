#pragma once
// One command of the admin tool: the words that name it ("user add"), its
// operand, its options and the function that runs it.  The dispatcher
// (admin_dispatch.cpp) parses the command line against this description, so a
// command's own code only reads already checked values.
//
// Adding a command: write one file defining a factory `AdminCommand
// fooCommand()` and add the line ADMIN_COMMAND(fooCommand) to
// admin_command_list.h.  Nothing else needs to change.

#include "admin/admin_arguments.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

struct AdminOption {
    QString name;       // without the leading "--"
    QString valueName;  // shown in the help ("N"); empty for a flag without value
    bool required = false;
    QString help;
};

struct AdminCommand {
    QStringList words;  // {"user", "add"}
    QString operand;    // name of the one positional operand ("DATABASE"); empty when none
    QString summary;    // one line for --help
    std::vector<AdminOption> options;
    // Returns the process exit code; throws AdminUsageError or AdminFailure.
    std::function<int(const AdminArguments&)> run;
    // Name of a second positional operand ("STANDBY_DIR"); empty when none.
    QString secondOperand;

    QString name() const { return words.join(QLatin1Char(' ')); }
};

// A bad command line: reported in one line, exit code 2.
class AdminUsageError : public std::runtime_error {
public:
    explicit AdminUsageError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The command could not do its work (database refused, file exists...):
// reported in one line, exit code 1.
class AdminFailure : public std::runtime_error {
public:
    explicit AdminFailure(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Writes a command's result line to stdout.
void printResultLine(const QString& line);

// A command's own options plus those every command that opens a database accepts.
std::vector<AdminOption> withDatabaseOptions(std::vector<AdminOption> own);

// All commands, in the order --help lists them (admin_command_list.h).
const std::vector<AdminCommand>& allAdminCommands();
