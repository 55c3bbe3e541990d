// The table of commands, built from admin_command_list.h.
#include "admin/admin_command.h"

#include <cstdio>

// First inclusion of the list: each ADMIN_COMMAND line becomes a declaration of its factory.
#define ADMIN_COMMAND(factory) AdminCommand factory();
#include "admin/admin_command_list.h"
#undef ADMIN_COMMAND

void printResultLine(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

std::vector<AdminOption> withDatabaseOptions(std::vector<AdminOption> own)
{
    // Appended after the command's own options, so help lists it last.
    own.push_back({"user", "NAME", false, "PostgreSQL logon user (password: environment variable OUTAGE_DB_PASSWORD)"});
    return own;
}

const std::vector<AdminCommand>& allAdminCommands()
{
    // Second inclusion: each line becomes a factory call, and the static table is built once in
    // list order.
    static const std::vector<AdminCommand> commands = {
#define ADMIN_COMMAND(factory) factory(),
#include "admin/admin_command_list.h"
#undef ADMIN_COMMAND
    };
    return commands;
}
