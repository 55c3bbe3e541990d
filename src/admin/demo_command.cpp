// demo DATABASE --outages N: fills an empty register with a plausible company
// structure and N outages, all in one transaction.
#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "admin/demo_outage_writer.h"
#include "admin/demo_structure.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <QDate>
#include <QElapsedTimer>
#include <array>
#include <climits>

namespace {

// Demo rows never mix with a real register.
void requireEmptyRegister(DbSession& session, const QString& where)
{
    for (const char* table : {"KESTRUNS", "KESTRUN_GRRES", "KESTRUN_RES", "KESTRUN_RES_IN_GR"}) {
        DbStatement count(&session);
        count.setSql(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
        if (firstInteger(count) > 0)
            throw AdminFailure(QStringLiteral("%1 already has rows in %2; demo data goes only into an empty register")
                                   .arg(where, QLatin1String(table)));
    }
}

// One transaction writes the whole register, and every insert fires the
// history triggers, so SQLite keeps a statement journal for each insert (to
// undo that one statement alone).  Once such a journal outgrows its memory it
// lives in a temporary file for the rest of the transaction: 17 writes per
// outage.  Kept in memory, they cost nothing; the setting lasts for this
// connection only.
void keepStatementJournalsInMemory(DbSession& session)
{
    if (session.serverKind() != DbServerKind::Sqlite) return;
    DbStatement pragma(&session);
    pragma.setSql(QStringLiteral("PRAGMA temp_store = MEMORY"));
    pragma.execute();
}

int runDemo(const AdminArguments& args)
{
    const int count = args.integer(QStringLiteral("outages"), 0, 5'000'000);
    const int seed = args.optionalInteger(QStringLiteral("seed"), 0, INT_MAX).value_or(1);
    const QString where = describeDatabase(args.operand());
    QElapsedTimer clock;
    clock.start();

    DbSession session;
    openRegisterDatabase(session, args);
    requireEmptyRegister(session, where);
    keepStatementJournalsInMemory(session);

    // Several years of history, up to this minute.
    const DayDate now = day_date::now();
    const DayDate firstDay = day_date::fromParts(QDate::currentDate().year() - 4, 1, 1);
    const DemoStructure& structure = demoStructure();
    writeDemoStructure(session, structure, firstDay);

    DemoOutageGenerator generator(structure, quint64(seed), firstDay, now);
    DemoOutageWriter writer(session);
    std::array<int, 6> perSpecies{};
    int stillOff = 0;
    qint64 id = 0;
    for (const DayDate switchedOff : generator.switchOffTimes(count)) {
        const DemoOutage outage = generator.outageAt(switchedOff);
        writer.add(++id, outage);
        ++perSpecies[size_t(outage.species)];
        stillOff += outage.switchedOn == 0 ? 1 : 0;
    }
    writer.flush();
    session.commit();

    QStringList shares;
    for (int n : perSpecies) shares << QString::number(n);
    printResultLine(QStringLiteral("demo: %1 groups, %2 RES, %3 memberships and %4 outages (species 0-5: %5; %6 "
                                   "still off) written to %7 in %8 s")
                        .arg(structure.groupNames.size())
                        .arg(structure.resNames.size())
                        .arg(structure.memberships.size())
                        .arg(count)
                        .arg(shares.join(QLatin1Char('/')))
                        .arg(stillOff)
                        .arg(where)
                        .arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    return 0;
}

}  // namespace

AdminCommand demoCommand()
{
    return AdminCommand{{"demo"},
                        "DATABASE",
                        "Fill an empty register with a demo company structure and N outages of all six species "
                        "over the last years.",
                        withDatabaseOptions({{"outages", "N", true, "number of outages, 0 to 5000000"},
                                             {"seed", "S", false,
                                              "seed of the random data (1); equal seeds give "
                                              "equal data on the same day"}}),
                        runDemo};
}
