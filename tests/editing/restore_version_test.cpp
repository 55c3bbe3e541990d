// Putting an outage back as an earlier version from its history: the restore
// is a new version equal to the one chosen, written through the busy mark;
// it is refused, with nothing changed, to a user who is no administrator, for
// an outage held by another workstation or deleted meanwhile.

#include "editing/restore_version.h"
#include "db/history_rows.h"
#include "db/outage_versions.h"
#include "editing/editing_fixture.h"
#include "editing/forms/editing_dialogs.h"
#include "editing/forms/outage_history_dialog.h"
#include "support/scripted_dialogs.h"

#include <QPushButton>
#include <QTableWidget>

namespace {

class RestoreVersionTest : public EditingDatabaseTest {
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // When the base set-up leaves no database there is nothing to seed, and every step below
        // would go through it.
        if (!database) return;
        StoredOutage outage;
        outage.id = 1;
        outage.group = 1;
        outage.res = 1;
        outage.species = 0;
        outage.off = at(2024, 3, 10, 7, 5);
        outage.podst = QStringLiteral("ПС Южная#");
        outage.reason = QStringLiteral("Гроза#");
        outage.power = 1.5;
        database->insert(outage);
        // The one update changes the reason, the power, the RES and sets a restoration time, so
        // the second history version differs from the first in each field that the administrator
        // test later checks has come back (res 1, on 0, power 1.5).
        database->db().exec(
            QStringLiteral("UPDATE KESTRUNS SET REASON = 'Ветер#', POWER_NOT_GIVE = 2.5, ID_RES = 2, "
                           "DATE_TIME_ON = TO_DATE('10-03-2024 09:40','DD-MM-YYYY hh24:mi') "
                           "WHERE ID_KESTRUNS = 1"));
    }

    // Logs on the first time it is used and keeps the same session afterwards, so history is read
    // apart from the workstations under test.
    DbSession& reader()
    {
        if (!reader_.isLoggedOn()) database->db().logOn(reader_);
        return reader_;
    }

    // Gives outage 1's history sequence numbers in the order ReadHistory returns them; the tests
    // take index 0 as the first version and the last one as the newest.
    std::vector<qint64> versions()
    {
        HistoryFilter filter;
        filter.outageId = 1;
        std::vector<qint64> seqs;
        for (const HistoryRow& row : ReadHistory(reader(), filter)) seqs.push_back(row.seq);
        return seqs;
    }

    // The result is dereferenced unchecked, so it is only called with sequence numbers that
    // versions() returned.
    OutageValues version(qint64 seq) { return *OutageVersionValues(reader(), 1, seq); }

private:
    DbSession reader_;
};

TEST_P(RestoreVersionTest, AnAdministratorsRestoreIsANewVersionEqualToTheOneChosen)
{
    const std::vector<qint64> before = versions();
    ASSERT_EQ(before.size(), 2u);
    const OutageValues first = version(before[0]);
    EXPECT_EQ(first.reason, QStringLiteral("Гроза#"));
    EXPECT_EQ(version(before[1]).reason, QStringLiteral("Ветер#"));

    // Level 3 is the level the refusal cases treat as the administrator; levels 1 and 2 get
    // NotAllowed.
    TestStation admin(*database, QStringLiteral("ADMIN-WS"), 3);
    const RestoreResult result = RestoreOutageVersion(admin.station(), 1, before[0]);
    ASSERT_TRUE(result.restored()) << RestoreResultText(result).toStdString();

    const std::vector<qint64> after = versions();
    // The restore appends a third version rather than rewriting an old one, and that new version
    // compares equal to the first.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(version(after[2]), first);
    const StoredOutage stored = database->read(1);
    EXPECT_EQ(stored.reason, QStringLiteral("Гроза#"));
    EXPECT_EQ(stored.res, 1);
    EXPECT_EQ(stored.on, 0.0);
    EXPECT_DOUBLE_EQ(stored.power, 1.5);
    EXPECT_EQ(stored.mark, QString());  // the mark taken for the restore is free again
    HistoryFilter filter;
    filter.outageId = 1;
    // The restore is recorded in the history as an "update" operation, not as an insert.
    EXPECT_EQ(ReadHistory(reader(), filter).back().operation, QStringLiteral("update"));
}

TEST_P(RestoreVersionTest, ARefusedRestoreChangesNothingAndSaysWhy)
{
    // The oldest version is the target of every case except the last, which adds 1000 to get a
    // sequence number the history does not hold.
    const qint64 first = versions().front();
    struct Case {
        const char* name;
        int level;
        const char* setUp;  // SQL run before the restore
        qint64 seq;
        RestoreStatus status;
        const char* textPart;
    };
    const Case cases[] = {
        {"dispatcher", 1, nullptr, first, RestoreStatus::NotAllowed, "только администратор"},
        {"reader", 2, nullptr, first, RestoreStatus::NotAllowed, "только администратор"},
        {"busy elsewhere", 3, "UPDATE KESTRUNS SET HWO_EDIT = 'DISP-2' WHERE ID_KESTRUNS = 1", first,
         RestoreStatus::Busy, "на рабочем месте DISP-2"},
        {"deleted meanwhile", 3, "UPDATE KESTRUNS SET DEL_PROP = 1, HWO_EDIT = NULL WHERE ID_KESTRUNS = 1", first,
         RestoreStatus::Missing, "удалена"},
        {"no such version", 3, nullptr, first + 1000, RestoreStatus::NoVersion, "не найдена в истории"},
    };
    // The cases share one outage, and their set-up SQL is never undone: the fourth case clears
    // DISP-2's mark but leaves the outage deleted, so the fifth case also runs on a deleted
    // outage.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setUp) database->db().exec(QString::fromUtf8(c.setUp));
        // The count and the row are taken after this case's set-up, so each case is compared only
        // against the state it started from.
        const size_t versionsBefore = versions().size();
        const StoredOutage before = database->read(1);
        // The station is named WS-3 at level 3, not DISP-2, so the mark set in the busy case
        // belongs to another workstation.
        TestStation station(*database, QStringLiteral("WS-%1").arg(c.level), c.level);
        const RestoreResult result = RestoreOutageVersion(station.station(), 1, c.seq);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(RestoreResultText(result).contains(QString::fromUtf8(c.textPart)))
            << RestoreResultText(result).toStdString();
        EXPECT_EQ(versions().size(), versionsBefore);
        EXPECT_EQ(database->read(1).reason, before.reason);
        EXPECT_EQ(database->read(1).mark, before.mark);
    }
}

QTableWidget& historyTable(QDialog& dialog) { return *dialog.findChild<QTableWidget*>(QStringLiteral("HistoryTable")); }

TEST_P(RestoreVersionTest, TheHistoryWindowOffersTheRestoreToAnAdministratorOnly)
{
    // For levels 1, 2 and 4 the restore button is not created at all (findChild gives null), while
    // the history still shows rows.
    for (const int level : {1, 2, 4}) {
        SCOPED_TRACE(level);
        TestStation looker(*database, QStringLiteral("WS-%1").arg(level), level);
        ASSERT_TRUE(looker.pick(0, 1));
        ScriptedDialogs dialogs;
        dialogs->expectModal(QStringLiteral("OutageHistoryDialog"), [](QDialog& dialog) {
            EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("RestoreButton")), nullptr);
            EXPECT_GT(historyTable(dialog).rowCount(), 0);
            // Rejecting closes the history window without touching anything.
            return int(QDialog::Rejected);
        });
        looker.editing().HistoryCommand();
    }

    TestStation admin(*database, QStringLiteral("ADMIN-WS"), 3);
    ASSERT_TRUE(admin.pick(0, 1));
    ScriptedDialogs dialogs;
    dialogs->expectModal(QStringLiteral("OutageHistoryDialog"), [](QDialog& dialog) {
        QTableWidget& table = historyTable(dialog);
        // Picking this row makes the restore act on the version whose reason is "Гроза#", which
        // the last check reads back.
        table.selectRow(table.rowCount() - 1);  // the first version, at the bottom
        dialog.findChild<QPushButton*>(QStringLiteral("RestoreButton"))->click();
        return dialog.result();
    });
    // The two messages are expected in order: the confirmation answered Yes, then the notice of
    // success; allConsumed shows both appeared.
    dialogs->expectMessageContaining(QStringLiteral("История изменений"), QStringLiteral("Восстановить запись"),
                                     MessageButton::Yes);
    dialogs->expectMessageContaining(QStringLiteral("История изменений"), QStringLiteral("восстановлена"),
                                     MessageButton::Ok);
    admin.editing().HistoryCommand();
    EXPECT_TRUE(dialogs->allConsumed());
    EXPECT_EQ(database->read(1).reason, QStringLiteral("Гроза#"));
}

// Each test runs once per backend from allBackends, and backendParamName names the run.
INSTANTIATE_TEST_SUITE_P(Backends, RestoreVersionTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
