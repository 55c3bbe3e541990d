// The server goes away while the program works without auto-connect, and
// comes back: every action meanwhile fails (never passing for done), the
// status text says that the server cannot be reached, and the first action
// after the server is back logs on again and works.  Against PostgreSQL
// clusters of the test's own that it stops and starts.

#include "db/db_test_support.h"
#include "db/note_query.h"
#include "db/ora_message.h"
#include "editing/busy_marks.h"
#include "editing/save_outage.h"
#include "platform/day_date.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"
#include "register/register_reader.h"
#include "structure/structure_tree_query.h"
#include "support/private_cluster.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

const QString kUnreachable = QStringLiteral("Нет связи с сервером баз данных");
const QString kMark = QStringLiteral("PC-RECONNECT");

void run(DbSession& session, const QString& sql)
{
    DbStatement statement(&session);
    statement.setSql(sql);
    statement.execute();
}

// The register on a server: its state row, one group with one RES, and one
// outage (identifier 1) of the first page.
void fillRegister(const QString& connectId, int main, int second, bool withSchema)
{
    DbSession session;
    session.setLogon(connectId, TestDatabase::clusterUser(), {});
    session.logOn();
    if (withSchema) createSchema(session);
    run(session, QStringLiteral("DELETE FROM SRV"));
    run(session, QStringLiteral("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (%1, %2, 0)").arg(main).arg(second));
    run(session, QStringLiteral("INSERT INTO KESTRUN_GRRES (ID_GRRES, NAME_GRRES, DEL_PROP) VALUES (1, 'Север', 0)"));
    run(session, QStringLiteral("INSERT INTO KESTRUN_RES (ID_RES, NAME_RES, DEL_PROP) VALUES (1, 'Лесной РЭС', 0)"));
    run(session, QStringLiteral("INSERT INTO KESTRUN_RES_IN_GR VALUES (1, 1, 0, NULL, NULL)"));
    run(session, QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, ID_GRRES, ID_RES, SPECIES, DATE_TIME_OFF, "
                                "NAME_PODST, DEL_PROP) VALUES (1, 1, 1, 0, TO_DATE('10-03-2025 10:00', "
                                "'DD-MM-YYYY hh24:mi'), 'ПС Лесная#', 0)"));
    session.commit();
}

qint64 count(const QString& connectId, const QString& sql)
{
    DbSession session;
    session.setLogon(connectId, TestDatabase::clusterUser(), {});
    session.logOn();
    DbStatement statement(&session);
    statement.setSql(sql);
    statement.open();
    return statement.fieldAsInteger(0);
}

Undersupply newOutage()
{
    Undersupply record;
    record.Species = 0;
    record.DateOff = record.TimeOff = day_date::fromParts(2025, 3, 11, 8, 30);
    record.PodstText = QStringLiteral("ПС Новая#");
    return record;
}

// What a user does, each through the same operations the forms use; true
// when it worked.
struct Action {
    const char* name;
    std::function<bool(TFOracleBase&)> run;
};

const std::vector<Action>& actions()
{
    static const std::vector<Action> list{
        {"register read",
         [](TFOracleBase& base) {
             SelectionInputs inputs;
             inputs.intervalStart = day_date::fromParts(2025, 1, 1);
             inputs.intervalEnd = day_date::fromParts(2025, 12, 31);
             Undersupply record;
             int rows = 0;
             return ReadRegister(inputs, &base, record, [&](int) { ++rows; }) == RegisterReadResult::Read && rows >= 1;
         }},
        {"outage read",
         [](TFOracleBase& base) {
             Undersupply record;
             QString mark;
             return ReadOutage(1, record, mark, &base) && record.PodstText == QStringLiteral("ПС Лесная#");
         }},
        {"busy mark", [](TFOracleBase& base) { return TakeBusyMark(1, kMark, &base).result == MarkTake::Taken; }},
        {"save", [](TFOracleBase& base) { return SaveOutage(0, newOutage(), {}, &base).saved(); }},
        // The change of outage 1 under the busy mark taken above.
        {"change save",
         [](TFOracleBase& base) {
             Undersupply record = newOutage();
             record.PodstText = QStringLiteral("ПС Лесная#");
             return SaveOutage(1, record, kMark, &base).saved();
         }},
        {"structure read", [](TFOracleBase& base) { return !ReadStructureRows(&base).empty(); }},
    };
    return list;
}

// Every action fails while the server is away, however often it is tried.
void expectAllFail(TFOracleBase& base, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        for (const Action& action : actions()) EXPECT_FALSE(action.run(base)) << action.name << ", round " << round;
    }
}

class Reconnect : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestDatabase::postgresAvailable()) GTEST_SKIP() << "no PostgreSQL configured (OUTAGE_PG_MAIN)";
        SetOraMessageHandler([this](const QString& mainText, const QString& details, OraMessageKind) {
            reports.push_back({mainText, details});
        });
        cluster = std::make_unique<PrivateCluster>();
        ASSERT_TRUE(cluster->ok());
    }
    void TearDown() override { SetOraMessageHandler({}); }

    std::unique_ptr<PrivateCluster> cluster;
    std::vector<std::pair<QString, QString>> reports;  // error reports: main text, details
};

TEST_F(Reconnect, OneServerTheFirstActionAfterTheServerIsBackWorks)
{
    fillRegister(cluster->connectId(), 0, 0, true);
    StartFolder folder;
    folder.writeIni(aliasSection(QStringLiteral("Alias"), cluster->connectId(), TestDatabase::clusterUser()));
    const auto base = startModule(folder);
    ASSERT_TRUE(base->MainWritable);
    ASSERT_FALSE(base->Timer().isActive());  // no auto-connect: only the actions reconnect
    qint64 saved = 0;

    // Each action in turn is the first one after the server is back.
    for (const Action& first : actions()) {
        SCOPED_TRACE(first.name);
        cluster->stop();
        reports.clear();
        expectAllFail(*base, 2);
        EXPECT_TRUE(base->MainUnreachable());
        EXPECT_TRUE(base->ServerWarning().startsWith(kUnreachable)) << base->ServerWarning().toStdString();
        // The user hears why, in Russian, without the wrappers' own names.
        ASSERT_FALSE(reports.empty());
        for (const auto& [mainText, details] : reports) {
            EXPECT_TRUE(mainText.startsWith(kUnreachable)) << mainText.toStdString();
            EXPECT_FALSE(mainText.contains(QStringLiteral("Note"))) << mainText.toStdString();
        }

        ASSERT_TRUE(cluster->start());
        EXPECT_TRUE(first.run(*base));
        EXPECT_FALSE(base->MainUnreachable());
        EXPECT_TRUE(base->ServerWarning().isEmpty()) << base->ServerWarning().toStdString();
        EXPECT_TRUE(base->MainWritable);
        if (QLatin1String(first.name) == QLatin1String("save")) ++saved;
        // And the rest works as well.
        for (const Action& action : actions()) {
            if (&action == &first) continue;
            EXPECT_TRUE(action.run(*base)) << action.name;
            if (QLatin1String(action.name) == QLatin1String("save")) ++saved;
        }
    }
    // The saves tried while the server was away stored nothing.
    EXPECT_EQ(count(cluster->connectId(), QStringLiteral("SELECT COUNT(*) FROM KESTRUNS")), 1 + saved);
}

// The server stops in the middle of the work: the statement that meets the
// closed connection fails, reported once as a lost connection.
TEST_F(Reconnect, ALostConnectionIsReportedAsSuch)
{
    fillRegister(cluster->connectId(), 0, 0, true);
    StartFolder folder;
    folder.writeIni(aliasSection(QStringLiteral("Alias"), cluster->connectId(), TestDatabase::clusterUser()));
    const auto base = startModule(folder);
    ASSERT_TRUE(base->ADatabase.isLoggedOn());

    cluster->stop();
    TNoteDataSet read(base.get());
    read.setSql(QStringLiteral("SELECT COUNT(*) N FROM KESTRUNS"));
    EXPECT_FALSE(read.NoteOpen());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].first.startsWith(kUnreachable + QLatin1Char(' ') + QStringLiteral("127.0.0.1:")))
        << reports[0].first.toStdString();
    // The server's own words and the statement stay among the details.
    EXPECT_TRUE(reports[0].second.contains(read.sql()));
    EXPECT_TRUE(base->ServerWarning().startsWith(kUnreachable));

    ASSERT_TRUE(cluster->start());
    EXPECT_TRUE(read.NoteOpen());
    EXPECT_EQ(read.fieldAsInteger(QStringLiteral("N")), 1);
    EXPECT_TRUE(base->ServerWarning().isEmpty());
}

// Two servers without auto-connect: the next action runs the server check
// again, which logs on to the main server when it is back, or to the reserve
// when its state row says it took over meanwhile.
TEST_F(Reconnect, TwoServersWithoutAutoConnectTheNextActionChoosesTheServerAgain)
{
    if (!TestDatabase::postgresAvailable(true)) GTEST_SKIP() << "no reserve cluster configured (OUTAGE_PG_RESERVE)";
    TestDatabase reserve(Backend::Postgres, true);
    fillRegister(cluster->connectId(), 0, 1, true);
    fillRegister(reserve.connectId(), 1, 0, false);
    StartFolder folder;
    folder.writeIni(QStringLiteral("[Mode]\nN_Server=2\n") +
                    aliasSection(QStringLiteral("Alias"), cluster->connectId(), TestDatabase::clusterUser()) +
                    aliasSection(QStringLiteral("Alias_1"), reserve.connectId(), reserve.user()) +
                    QStringLiteral("[Timer]\nAutoConnect=0\n[Timer_1]\nAutoConnect=0\n"));
    const auto base = startModule(folder);
    ASSERT_TRUE(base->MainWritable);
    ASSERT_FALSE(base->Timer().isActive());

    // The main server comes back in its role: the session logs on to it again.
    cluster->stop();
    expectAllFail(*base, 2);
    EXPECT_TRUE(base->ServerWarning().startsWith(kUnreachable)) << base->ServerWarning().toStdString();
    ASSERT_TRUE(cluster->start());
    for (const Action& action : actions()) EXPECT_TRUE(action.run(*base)) << action.name;
    EXPECT_EQ(base->ADatabase.database(), cluster->connectId());
    EXPECT_FALSE(base->MainUnreachable());
    EXPECT_TRUE(base->MainWritable);

    // Away again, and meanwhile the reserve server is made main: the next
    // action works there.
    cluster->stop();
    expectAllFail(*base, 1);
    setSrv(reserve, 0, 1, 0);
    EXPECT_TRUE(actions()[0].run(*base));
    EXPECT_EQ(base->ADatabase.database(), reserve.connectId());
    EXPECT_TRUE(base->MainWritable);
    EXPECT_FALSE(base->MainUnreachable());
    const QString saved = QStringLiteral("SELECT COUNT(*) FROM KESTRUNS WHERE NAME_PODST = 'ПС Новая#'");
    const qint64 before = reserve.queryInteger(saved);  // also the copies of the saves on the main server
    EXPECT_TRUE(actions()[3].run(*base));               // a save, on the reserve
    EXPECT_EQ(reserve.queryInteger(saved), before + 1);
}

}  // namespace
