// srv set DATABASE: changes the server state row, e.g. for fail-over drills.
// Values not given keep what the row holds (0 when there is no row).  Making
// a server main (--main 0 where it was not) names how many changes it lacks,
// read from the other server (--other), and is refused while that is more
// than none or unknown, unless --force.
#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "admin/srv_lacked_changes.h"
#include "admin/srv_row.h"
#include "platform/sql/db_session.h"

namespace {

int runSrvSet(const AdminArguments& args)
{
    const auto main = args.optionalInteger(QStringLiteral("main"), 0, kSrvModeMax);
    const auto second = args.optionalInteger(QStringLiteral("second"), 0, kSrvModeMax);
    const auto ro = args.optionalInteger(QStringLiteral("ro"), 0, kSrvRoMax);
    if (!main && !second && !ro) throw AdminUsageError(QStringLiteral("give at least one of --main, --second, --ro"));

    DbSession session;
    openRegisterDatabase(session, args);
    SrvRow row;
    readSrvRow(session, row);
    // Made main: the operator hears what it is known to lack first.
    if (main && *main == 0 && row.main != 0) CheckBeforeBecomingMain(args, QStringLiteral("srv set"));
    row.main = main.value_or(row.main);
    row.second = second.value_or(row.second);
    row.ro = ro.value_or(row.ro);
    writeSrvRow(session, row);
    session.commit();
    printResultLine(QStringLiteral("srv set: SRV row of %1 is MAIN %2, SECOND %3, RO %4")
                        .arg(describeDatabase(args.operand()))
                        .arg(row.main)
                        .arg(row.second)
                        .arg(row.ro));
    return 0;
}

}  // namespace

AdminCommand srvSetCommand()
{
    return AdminCommand{
        {"srv", "set"},
        "DATABASE",
        "Change the server state row SRV (for fail-over drills); values not given are kept.",
        withDatabaseOptions({{"main", "M", false, "this server's mode: 0 main, 1 reserve, 2 autonomous"},
                             {"second", "S", false, "the other server's mode as recorded here"},
                             {"ro", "R", false, "0 or 1 allow changes, 2 to 9 read-only"},
                             {"other", "DATABASE", false,
                              "the other server, read for the changes this one lacks before it is made main"},
                             {"force", "", false, "make it main even when it lacks changes or that is not known"}}),
        runSrvSet};
}
