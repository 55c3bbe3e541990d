// Writing the working record on both servers: the stored values, the new
// identifier, two workstations inserting at the same moment, and the
// failures that must not pass for a save.

#include "editing/save_outage.h"
#include "db/ora_message.h"
#include "editing/busy_marks.h"
#include "editing/editing_fixture.h"

#include "db/db_failure.h"
#include "platform/sql/db_statement.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace {

class SaveOutageTest : public EditingDatabaseTest {
protected:
    // The time of day is a fraction of a day: 07:05 is 425/1440 ≈ 0.2951, and the save adds it to
    // the date, giving the at(2024, 3, 10, 7, 5) that the first test reads back; the texts end in
    // '#', the stored line separator.
    static Undersupply record(int species, const QString& podst)
    {
        Undersupply r;
        r.Species = species;
        r.DateOff = at(2024, 3, 10);
        r.TimeOff = (7 * 60 + 5) / 1440.0;
        r.PodstText = podst;
        r.RpTpText = QStringLiteral("РП#");
        r.ReasonText = QStringLiteral("Гроза#");
        r.PowerNotGiven = 12.05;
        return r;
    }
};

TEST_P(SaveOutageTest, FirstOutageOfAnEmptyTableGetsIdentifier1WithItsValues)
{
    Undersupply r = record(0, QStringLiteral("ПС Южная#Т-1#"));
    r.ResGroupName = structure::kNorth;
    r.ResName = structure::kField;
    // Identifier 0 asks for an insert, and the empty mark goes with it because no workstation
    // holds a new outage.
    const SaveOutageResult result = SaveOutage(0, r, {}, module.get());
    ASSERT_EQ(result.status, SaveStatus::Saved);
    EXPECT_EQ(result.id, 1);
    const StoredOutage stored = database->read(1);
    EXPECT_EQ(stored.group, 1);
    EXPECT_EQ(stored.res, 2);
    EXPECT_EQ(stored.species, 0);
    EXPECT_EQ(stored.off, at(2024, 3, 10, 7, 5));
    EXPECT_EQ(stored.on, 0.0);
    EXPECT_EQ(stored.podst, QStringLiteral("ПС Южная#Т-1#"));
    EXPECT_EQ(stored.reason, QStringLiteral("Гроза#"));
    EXPECT_DOUBLE_EQ(stored.power, 12.05);
    EXPECT_EQ(stored.mark, QString());
    EXPECT_EQ(stored.delProp, 0);
    // Counting by SQL shows the missing restoration time and the feeder are stored as NULL, not as
    // zero or an empty string.
    EXPECT_EQ(database->count(QStringLiteral("DATE_TIME_ON IS NULL AND FIDER IS NULL")), 1);
}

TEST_P(SaveOutageTest, DateAndTimeFieldsCombineWholeDaysAndTimeOfDay)
{
    const struct {
        DayDate dateOn, timeOn, stored;
    } cases[] = {
        {0, 0, 0},                                                                // no restoration: NULL
        {0, (9 * 60 + 10) / 1440.0, at(1899, 12, 30, 9, 10)},                     // a time alone: on 30.12.1899
        {at(2024, 3, 11, 23, 0), at(2024, 1, 1, 9, 10), at(2024, 3, 11, 9, 10)},  // only the parts that count
    };
    // id follows the identifiers expected in turn: 1, 11, 21.
    int id = 0;
    // Case two has no date, so the time lands on day 0 of the date scale, 30.12.1899 09:10; case
    // three takes only the date of DateOn (11 March, dropping 23:00) and only the time of TimeOn
    // (09:10, dropping 1 January).
    for (const auto& c : cases) {
        Undersupply r = record(3, QStringLiteral("T#"));
        r.DateOn = c.dateOn;
        r.TimeOn = c.timeOn;
        const SaveOutageResult result = SaveOutage(0, r, {}, module.get());
        ASSERT_TRUE(result.saved());
        // The server (number 1) gives out identifiers ending in 1.
        id = id == 0 ? 1 : id + 10;
        EXPECT_EQ(result.id, id);
        EXPECT_NEAR(database->read(id).on, c.stored, 1e-9) << id;
    }
}

TEST_P(SaveOutageTest, NamesWithoutAStructureRowStoreZeroIdentifiers)
{
    // Species 3 and 5 are saved without group and RES; on species 2 the RES
    // name is the group's, which names no RES.
    const struct {
        int species;
        QString group, res;
        int groupId, resId;
    } cases[] = {
        {3, {}, {}, 0, 0},
        {5, {}, {}, 0, 0},
        {2, structure::kSouth, structure::kSouth, 2, 0},
        {2, structure::kSouth, structure::kRiver, 2, 3},
    };
    // Each case inserts a new outage, and its identifiers are read back by the id the save
    // returned.
    for (const auto& c : cases) {
        Undersupply r = record(c.species, QStringLiteral("S#"));
        r.ResGroupName = c.group;
        r.ResName = c.res;
        const SaveOutageResult result = SaveOutage(0, r, {}, module.get());
        ASSERT_TRUE(result.saved());
        const StoredOutage stored = database->read(result.id);
        EXPECT_EQ(stored.group, c.groupId) << c.species;
        EXPECT_EQ(stored.res, c.resId) << c.species;
        EXPECT_EQ(stored.species, c.species);
    }
}

TEST_P(SaveOutageTest, UpdateRewritesTheOutageAndLeavesItsMark)
{
    StoredOutage old;
    old.id = 5;
    old.group = 1;
    old.res = 1;
    old.off = at(2020, 1, 1);
    old.on = at(2020, 1, 2);
    old.podst = QStringLiteral("old#");
    old.mark = QStringLiteral("PC-A");
    database->insert(old);
    Undersupply r = record(1, QStringLiteral("new#"));
    // The update passes the same mark PC-A that the row holds, which is what lets it write.
    const SaveOutageResult result = SaveOutage(5, r, QStringLiteral("PC-A"), module.get());
    ASSERT_TRUE(result.saved());
    const StoredOutage stored = database->read(5);
    EXPECT_EQ(stored.podst, QStringLiteral("new#"));
    EXPECT_EQ(stored.species, 1);
    // A species 1 record built without a group name stores group 0 over the old group 1.
    EXPECT_EQ(stored.group, 0);
    EXPECT_EQ(stored.on, 0.0);  // cleared by the update
    EXPECT_EQ(stored.mark, QStringLiteral("PC-A"));
    // The update neither inserts nor duplicates: the table still holds the one row.
    EXPECT_EQ(database->count(), 1);
}

TEST_P(SaveOutageTest, AnUpdateWritesOnlyUnderItsOwnMarkAndSaysWhyNot)
{
    StoredOutage old;
    old.id = 5;
    old.podst = QStringLiteral("old#");
    old.mark = QStringLiteral("PC-B");
    database->insert(old);
    const Undersupply r = record(1, QStringLiteral("new#"));
    struct Case {
        const char* what;
        QString storedMark;
        int delProp;
        SaveStatus status;
    };
    const Case cases[] = {
        {"another workstation holds the mark", QStringLiteral("PC-B"), 0, SaveStatus::MarkLost},
        {"the mark was freed by force", QString(), 0, SaveStatus::MarkLost},
        {"the outage was deleted", QStringLiteral("PC-A"), 1, SaveStatus::Missing},
    };
    // Each case's UPDATE sets both the mark and DEL_PROP, so no case depends on the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty mark is written as SQL NULL, not as an empty string.
        database->db().exec(QStringLiteral("UPDATE KESTRUNS SET HWO_EDIT = %1, DEL_PROP = %2 WHERE ID_KESTRUNS = 5")
                                .arg(c.storedMark.isEmpty() ? QStringLiteral("NULL") : "'" + c.storedMark + "'")
                                .arg(c.delProp));
        EXPECT_EQ(SaveOutage(5, r, QStringLiteral("PC-A"), module.get()).status, c.status);
        EXPECT_EQ(database->read(5).podst, QStringLiteral("old#"));
        // A refused update leaves no transaction open on the module's connection.
        EXPECT_FALSE(module->ADatabase.inTransaction());
    }
    // A row identifier that does not exist is Missing, like a deleted outage.
    EXPECT_EQ(SaveOutage(77, r, QStringLiteral("PC-A"), module.get()).status, SaveStatus::Missing);
    EXPECT_EQ(database->count(), 1);
}

TEST_P(SaveOutageTest, TwoWorkstationsInsertingAtOnceBothKeepTheirOutage)
{
    // A second module is another workstation on the same database.
    auto second = database->newModule();
    int secondId = 0;
    SaveOutageOptions options;
    // The hook runs once this save has chosen its identifier and before it inserts; the other
    // workstation saves first and gets that same identifier. The secondId guard keeps it to one
    // insert when this save retries and the hook runs again.
    options.identifierTaken = [&](int newId) {
        // The other workstation takes the same identifier and inserts first.
        if (secondId != 0) return;
        const SaveOutageResult other = SaveOutage(0, record(0, QStringLiteral("second#")), {}, second.get());
        ASSERT_TRUE(other.saved());
        secondId = other.id;
        EXPECT_EQ(other.id, newId);
    };
    const SaveOutageResult result = SaveOutage(0, record(0, QStringLiteral("first#")), {}, module.get(), options);
    ASSERT_EQ(result.status, SaveStatus::Saved);
    EXPECT_EQ(secondId, 1);
    EXPECT_EQ(result.id, 11);  // the next identifier of this server's class
    EXPECT_EQ(database->read(1).podst, QStringLiteral("second#"));
    EXPECT_EQ(database->read(11).podst, QStringLiteral("first#"));
}

// Each time this save takes an identifier, the hook fills that identifier with another row, so
// every attempt clashes; after three attempts the save gives up with Failed and a detail.
TEST_P(SaveOutageTest, AnIdentifierTakenEveryTimeIsReportedAfterAFewTries)
{
    SaveOutageOptions options;
    options.insertAttempts = 3;
    int tries = 0;
    options.identifierTaken = [&](int newId) {
        ++tries;
        database->db().exec(
            QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, NAME_PODST) VALUES (%1, 'other')").arg(newId));
    };
    const SaveOutageResult result = SaveOutage(0, record(0, QStringLiteral("mine#")), {}, module.get(), options);
    EXPECT_EQ(result.status, SaveStatus::Failed);
    EXPECT_FALSE(result.detail.isEmpty());
    EXPECT_EQ(tries, 3);
    // Only the hook's rows were written; nothing of this save is stored.
    EXPECT_EQ(database->count(QStringLiteral("NAME_PODST = 'mine#'")), 0);
    EXPECT_FALSE(module->ADatabase.inTransaction());
}

TEST_P(SaveOutageTest, ALockedSqliteFileIsOneWaitNotAnIdentifierClash)
{
    if (GetParam() != Backend::Sqlite) GTEST_SKIP() << "PostgreSQL locks rows, not the database";
    // Lock=1 under [Timeouts] is appended before the module below is created, so the module is
    // built with that setting.
    QFile ini(QDir(database->folder()).filePath(QStringLiteral("sdku.ini")));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("[Timeouts]\nLock=1\n");
    ini.close();
    const std::unique_ptr<TFOracleBase> station = database->newModule();

    // Another workstation in the middle of a write holds the file.
    DbSession other;
    database->db().logOn(other);
    // The UPDATE runs on the second session and is not committed, so that session holds SQLite's
    // write lock until the rollback after the save.
    DbStatement hold(&other);
    hold.setSql(QStringLiteral("UPDATE KESTRUNS SET DEL_PROP = DEL_PROP"));
    hold.execute();

    SaveOutageOptions options;
    options.insertAttempts = 3;
    int identifiersTaken = 0;
    // A lock wait taken for an identifier clash would call the hook again on each retry, so more
    // than one call means the wait was repeated.
    options.identifierTaken = [&](int) { ++identifiersTaken; };
    const SaveOutageResult result = SaveOutage(0, record(0, QStringLiteral("mine#")), {}, station.get(), options);
    // The lock is released only once the save has returned, so the save ran entirely against the
    // held file.
    other.rollback();
    EXPECT_FALSE(result.saved());
    ASSERT_TRUE(result.failure.has_value());
    // The failure's SQL state is classified as a timeout, not as a clash.
    EXPECT_EQ(ClassifyDbFailure(result.failure->sqlState), DbFailureKind::Timeout);
    EXPECT_LE(identifiersTaken, 1) << "a wait for the file was taken for a clash and waited again";
    EXPECT_EQ(database->count(QStringLiteral("NAME_PODST = 'mine#'")), 0);

    // Once the file is free, the same save goes through.
    EXPECT_TRUE(SaveOutage(0, record(0, QStringLiteral("mine#")), {}, station.get()).saved());
}

TEST_P(SaveOutageTest, AWorkstationStartedDuringAnotherOnesWriteComesUpWritableAndSaves)
{
    if (GetParam() != Backend::Sqlite) GTEST_SKIP() << "PostgreSQL locks rows, not the database";
    QFile ini(QDir(database->folder()).filePath(QStringLiteral("sdku.ini")));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("[Timeouts]\nLock=1\n");
    ini.close();

    // Another workstation is in the middle of a long write while this one
    // starts: reading the state row must not wait for it (or the workstation
    // would come up read-only and stay so).
    sqlite3* other = nullptr;
    // A raw sqlite3 connection to the same file; BEGIN IMMEDIATE takes the write lock and keeps it
    // while the workstation starts.
    ASSERT_EQ(sqlite3_open(database->db().connectId().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; CREATE TABLE OTHER_WORK (X INTEGER);", nullptr, nullptr,
                           nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    const std::unique_ptr<TFOracleBase> station = database->newModule();
    // The workstation comes up writable even while another connection holds the write lock.
    EXPECT_TRUE(station->MainWritable);
    // Committing before the save means the save does not have to wait.
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(SaveOutage(0, record(0, QStringLiteral("late#")), {}, station.get()).saved());
    EXPECT_EQ(database->count(QStringLiteral("NAME_PODST = 'late#'")), 1);
}

TEST_P(SaveOutageTest, StoredGroupAndResSurviveNamesALookupCannotFind)
{
    // Another program stored a group name longer than the record's 15 characters.
    database->db().exec(
        QStringLiteral("UPDATE KESTRUN_GRRES SET NAME_GRRES = 'Северные электросети' WHERE ID_GRRES = 1"));
    StoredOutage old;
    old.id = 5;
    old.group = 1;
    old.res = 2;
    old.off = at(2024, 3, 10, 7, 0);
    old.podst = QStringLiteral("old#");
    old.mark = QStringLiteral("PC-A");
    database->insert(old);
    Undersupply r;
    QString mark;
    // Reading fills the record and the mark; the group name comes out cut to 15 characters.
    ASSERT_TRUE(ReadOutage(5, r, mark, module.get()));
    EXPECT_EQ(r.ResGroupName.str(), QStringLiteral("Северные электр"));
    r.PodstText = QStringLiteral("new#");
    // Saving the cut name again keeps group 1 and RES 2, because the identifiers stored for outage
    // 5 are kept.
    ASSERT_EQ(SaveOutage(5, r, QStringLiteral("PC-A"), module.get()).status, SaveStatus::Saved);
    EXPECT_EQ(database->read(5).podst, QStringLiteral("new#"));
    EXPECT_EQ(database->read(5).group, 1);
    EXPECT_EQ(database->read(5).res, 2);

    // Names the user gave that no row bears stop the save and are named.
    const struct {
        QString group, res;
        SaveStatus status;
        QString detail;
    } refused[] = {
        {r.ResGroupName, QStringLiteral("Нет такого"), SaveStatus::UnknownRes, QStringLiteral("Нет такого")},
        {QStringLiteral("Нет группы"), r.ResName, SaveStatus::UnknownGroup, QStringLiteral("Нет группы")},
    };
    // Each refused save also changes the text to "lost#"; the read after the loop shows none of
    // them wrote.
    for (const auto& c : refused) {
        Undersupply changed = r;
        changed.ResGroupName = c.group;
        changed.ResName = c.res;
        changed.PodstText = QStringLiteral("lost#");
        const SaveOutageResult result = SaveOutage(5, changed, QStringLiteral("PC-A"), module.get());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.detail, c.detail);
    }
    // The stored identifiers belong to outage 5 only: a new outage looks the
    // cut name up, finds nothing and is not written.
    EXPECT_EQ(SaveOutage(0, r, {}, module.get()).status, SaveStatus::UnknownGroup);
    // The text is still "new#": neither refusal nor the new outage's save changed the row.
    EXPECT_EQ(database->read(5).podst, QStringLiteral("new#"));
    EXPECT_EQ(database->count(), 1);
}

TEST_P(SaveOutageTest, NothingIsWrittenWhileTheServerTakesNoChanges)
{
    // The flag is cleared by hand; the save returns ServerReadOnly before anything is written.
    module->MainWritable = false;
    EXPECT_EQ(SaveOutage(0, record(0, QStringLiteral("x#")), {}, module.get()).status, SaveStatus::ServerReadOnly);
    EXPECT_EQ(database->count(), 0);
}

TEST_P(SaveOutageTest, FailuresAreNotSavesAndCarryTheirCause)
{
    // Reported to the caller only, never in the error dialog of the wrappers.
    module->ShowDbErrors = true;
    int reports = 0;
    // The handler counts every message that would reach the error dialog; it must stay at 0.
    SetOraMessageHandler([&](const QString&, const QString&, OraMessageKind) { ++reports; });
    // With REASON renamed, the insert statement fails, so the status is Failed.
    database->db().exec(QStringLiteral("ALTER TABLE KESTRUNS RENAME COLUMN REASON TO REASON_GONE"));
    SaveOutageResult result = SaveOutage(0, record(0, QStringLiteral("x#")), {}, module.get());
    EXPECT_EQ(result.status, SaveStatus::Failed);
    ASSERT_TRUE(result.failure);
    EXPECT_FALSE(result.unconfirmed);  // the statement itself failed: nothing can be stored
    // With the identifier column renamed, no identifier can be obtained, and the status is
    // NoIdentifier.
    database->db().exec(QStringLiteral("ALTER TABLE KESTRUNS RENAME COLUMN ID_KESTRUNS TO ID_GONE"));
    result = SaveOutage(0, record(0, QStringLiteral("x#")), {}, module.get());
    EXPECT_EQ(result.status, SaveStatus::NoIdentifier);
    EXPECT_TRUE(result.failure);
    // The handler is reset before the count is checked, so later tests do not feed it.
    SetOraMessageHandler({});
    EXPECT_EQ(reports, 0);
}

// An insert whose commit got no answer may be stored or not; the next save
// names its identifier and stores the outage only when it is not there.
TEST_P(SaveOutageTest, AnUnconfirmedInsertFoundStoredIsNotStoredTwice)
{
    Undersupply r = record(0, QStringLiteral("mine#"));
    r.ResGroupName = structure::kNorth;
    r.ResName = structure::kField;
    // DateOn and TimeOn take the same timestamp; only the date of one and the time of the other
    // are used.
    r.DateOn = r.TimeOn = at(2024, 3, 11, 8, 30);
    ASSERT_EQ(SaveOutage(0, r, {}, module.get()).id, 1);  // stored after all

    SaveOutageOptions options;
    // Row 1 holds exactly this outage, so the save returns identifier 1 without inserting, and the
    // count stays 1.
    options.unconfirmedId = 1;
    SaveOutageResult result = SaveOutage(0, r, {}, module.get(), options);
    EXPECT_TRUE(result.saved());
    EXPECT_EQ(result.id, 1);
    EXPECT_EQ(database->count(), 1);

    // Not there: nothing under the identifier, another outage under it, or a
    // deleted one.
    database->db().exec(QStringLiteral("UPDATE KESTRUNS SET DEL_PROP = 1 WHERE ID_KESTRUNS = 1"));
    // Identifier 1 is now deleted and 7 never existed, so both saves insert under new identifiers,
    // 11 and 21.
    for (int unconfirmed : {1, 7}) {
        options.unconfirmedId = unconfirmed;
        result = SaveOutage(0, r, {}, module.get(), options);
        EXPECT_TRUE(result.saved());
        EXPECT_NE(result.id, unconfirmed);
    }
    // The two saves above were given 11 and 21: this server's identifiers end in 1.
    options.unconfirmedId = 11;
    Undersupply other = r;
    other.PowerNotGiven = 12.06;
    // The record differs from row 11 only in its power (12.06 against 12.05), so row 11 is another
    // outage: the save inserts 31 and the table holds 1, 11, 21 and 31.
    result = SaveOutage(0, other, {}, module.get(), options);
    EXPECT_TRUE(result.saved());
    EXPECT_EQ(result.id, 31);
    EXPECT_EQ(database->count(), 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, SaveOutageTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
