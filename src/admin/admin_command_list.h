// The commands of the admin tool, one line each, in the order --help lists
// them.  Each name is a factory `AdminCommand name()` defined in its own file.
// This file is included twice by admin_commands.cpp (declarations, then the
// table), so it has no include guard.
//
// To add a command, e.g. a report: create report_command.cpp defining
// `AdminCommand reportCommand()` and add ADMIN_COMMAND(reportCommand) below.

ADMIN_COMMAND(initCommand)
ADMIN_COMMAND(userAddCommand)
ADMIN_COMMAND(userDisableCommand)
ADMIN_COMMAND(userEnableCommand)
ADMIN_COMMAND(userPasswordCommand)
ADMIN_COMMAND(userSetLevelCommand)
ADMIN_COMMAND(upgradeCommand)
ADMIN_COMMAND(srvShowCommand)
ADMIN_COMMAND(srvSetCommand)
ADMIN_COMMAND(syncCommand)
ADMIN_COMMAND(srvPromoteCommand)
ADMIN_COMMAND(replicaInitCommand)
ADMIN_COMMAND(replicaStatusCommand)
ADMIN_COMMAND(demoCommand)
ADMIN_COMMAND(reportCommand)
ADMIN_COMMAND(historyCommand)
ADMIN_COMMAND(statsCommand)
ADMIN_COMMAND(backupCommand)
ADMIN_COMMAND(restoreCommand)
