#pragma once
// The admin tool's command line: find the command, check its arguments, run
// it, and turn every failure into one line on stderr and a non-zero exit code.

#include "admin/admin_command.h"

#include <QStringList>

// Parses the arguments that follow the command's words.  Sets wantsHelp for
// --help / -h (other checks are then skipped).
AdminArguments parseAdminArguments(const AdminCommand& command, const QStringList& args, bool& wantsHelp);

// Runs the tool on the arguments after the program name; returns the exit code
// (0 success, 1 the command failed, 2 bad command line).
int runAdminTool(const QStringList& args);
