// init DATABASE: creates the register's tables and the SRV row.
//
// A database that already holds the tables is left alone unless --force is
// given, and even then only its SRV row is rewritten (and the catch-up
// journal's tables added when missing): the tables and their rows are never
// dropped by this tool.  On PostgreSQL the tables then belong to the owner
// role and each access level's group role gets its rights
// (schema/postgresql_roles.sql); users are added with 'user add'.
#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "admin/srv_row.h"
#include "admin/user_roles_setup.h"
#include "db/mirror_journal.h"
#include "platform/sql/db_session.h"
#include "platform/sql/schema_setup.h"

namespace {

int runInit(const AdminArguments& args)
{
    SrvRow row;
    row.main = args.optionalInteger(QStringLiteral("main"), 0, kSrvModeMax).value_or(0);
    row.second = args.optionalInteger(QStringLiteral("second"), 0, kSrvModeMax).value_or(0);
    row.ro = args.optionalInteger(QStringLiteral("ro"), 0, kSrvRoMax).value_or(0);
    const QString where = describeDatabase(args.operand());

    DbSession session;
    const CreatedStore created = openOrCreateDatabase(session, args);
    try {
        QString done;
        if (schemaExists(session)) {
            if (!args.has(QStringLiteral("force")))
                throw AdminFailure(QStringLiteral("%1 already has the register tables; nothing changed "
                                                  "(--force rewrites only its SRV row)")
                                       .arg(where));
            // A database made before the catch-up journal existed gets its
            // two tables; nothing else is touched.
            if (!mirror_journal::ensureTables(session))
                throw AdminFailure(QStringLiteral("cannot create the catch-up journal tables of %1").arg(where));
            done = QStringLiteral("kept the tables of %1").arg(where);
        } else {
            createSchema(session);
            done = QStringLiteral("created the tables of %1").arg(where);
        }
        writeSrvRow(session, row);
        session.commit();
        if (session.serverKind() == DbServerKind::Postgres) {
            applyRoleGrants(session);
            session.commit();
            done += QStringLiteral(", owned by outage_owner with the group roles' rights");
        }
        printResultLine(QStringLiteral("init: %1; SRV row MAIN %2, SECOND %3, RO %4")
                            .arg(done)
                            .arg(row.main)
                            .arg(row.second)
                            .arg(row.ro));
    } catch (...) {
        discardCreatedStore(session, created);
        throw;
    }
    return 0;
}

}  // namespace

AdminCommand initCommand()
{
    return AdminCommand{
        {"init"},
        "DATABASE",
        "Create the register's tables and the SRV row (creating the SQLite file or PostgreSQL "
        "database when missing); refuses a database that already has the tables.",
        withDatabaseOptions({{"main", "M", false, "SRV.MAIN, this server's mode: 0 main, 1 reserve, 2 autonomous (0)"},
                             {"second", "S", false, "SRV.SECOND, the other server's mode as recorded here (0)"},
                             {"ro", "R", false, "SRV.RO: 0 or 1 allow changes, 2 to 9 read-only (0)"},
                             {"force", "", false, "on a database that has the tables, rewrite only the SRV row"}}),
        runInit};
}
