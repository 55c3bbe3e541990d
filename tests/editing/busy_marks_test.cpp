// The single-outage operations on both servers: reading one outage with its
// busy mark, writing and reading the mark, and deletion by marking.

#include "editing/busy_marks.h"
#include "editing/editing_fixture.h"

#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace {

// Runs once per backend from allBackends(). Each test seeds KESTRUNS rows through database and
// calls the busy-mark functions with module, so the direct table reads and the functions under
// test see the same rows.
class BusyMarks : public EditingDatabaseTest {
protected:
    // Builds a live row whose text fields are shaped to exercise the '#'-separated line split done
    // by ReadOutage. delProp is not set, and a row built here reads back with delProp 0. An empty
    // mark stands for a free outage.
    StoredOutage sample(int id, const QString& mark = {})
    {
        StoredOutage outage;
        outage.id = id;
        outage.group = 1;
        outage.res = 2;
        outage.species = 0;
        outage.off = at(2024, 3, 10, 7, 5);
        outage.on = at(2024, 3, 11, 9, 10);
        outage.podst = QStringLiteral("ПС Южная#Т-1#");
        // Six '#'-ended parts: the read test expects RpTpLines[4] to hold "5#6#", the rest of the
        // value, rather than only "5".
        outage.rpTp = QStringLiteral("1#2#3#4#5#6#");
        outage.fider = QStringLiteral("Ф-7");
        // Forty 'r' before one '#': the read test expects only 35 of them in RegionLines[0].
        outage.region = QString(40, QLatin1Char('r')) + QLatin1Char('#');
        // An empty part follows "A": the read test expects "A" and then an empty second line.
        outage.reason = QStringLiteral("A##B#");
        outage.power = 12.5;
        outage.mark = mark;
        return outage;
    }
};

TEST_P(BusyMarks, ReadOutageFillsTheRecordAndTheMark)
{
    database->insert(sample(7, QStringLiteral("PC-B")));
    Undersupply record;
    // Set before the read and expected unchanged at the end, so ReadOutage fills only the fields
    // it reads from the row.
    record.SenderName = QStringLiteral("Иванов");
    QString mark;
    ASSERT_TRUE(ReadOutage(7, record, mark, module.get()));
    EXPECT_EQ(mark, QStringLiteral("PC-B"));
    EXPECT_EQ(record.Species, 0);
    // sample() stores group 1 and res 2, and they come back as the names structure::kNorth and
    // structure::kField.
    EXPECT_EQ(record.ResGroupName.str(), structure::kNorth);
    EXPECT_EQ(record.ResName.str(), structure::kField);
    // Both fields of a pair hold the whole stored value.
    EXPECT_EQ(record.DateOff, at(2024, 3, 10, 7, 5));
    EXPECT_EQ(record.TimeOff, at(2024, 3, 10, 7, 5));
    EXPECT_EQ(record.DateOn, at(2024, 3, 11, 9, 10));
    EXPECT_EQ(record.PodstText, QStringLiteral("ПС Южная#Т-1#"));
    EXPECT_EQ(record.PodstLines[1].str(), QStringLiteral("Т-1"));
    EXPECT_EQ(record.RpTpLines[4].str(), QStringLiteral("5#6#"));
    EXPECT_EQ(record.RegionLines[0].str(), QString(35, QLatin1Char('r')));
    EXPECT_EQ(record.ReasonLines[0].str(), QStringLiteral("A"));
    EXPECT_TRUE(record.ReasonLines[1].isEmpty());  // the empty second line stops the split
    EXPECT_TRUE(record.FiderLines[0].isEmpty());   // no "#": no line list
    EXPECT_DOUBLE_EQ(record.PowerNotGiven, 12.5);
    EXPECT_EQ(record.SenderName.str(), QStringLiteral("Иванов"));
}

TEST_P(BusyMarks, AnOutageWithoutALiveRowReadsAsEmptyAndFree)
{
    StoredOutage deleted = sample(8, QStringLiteral("PC-B"));
    deleted.delProp = 1;
    database->insert(deleted);
    // Outage 8 has a row marked deleted, and -1000 and 99 have no row. Each must still read as
    // success, with the record emptied and the mark cleared.
    for (int id : {8, -1000, 99}) {
        Undersupply record;
        // Stale values are put in first, so that clearing them can be seen.
        record.PodstText = QStringLiteral("old#");
        record.PowerNotGiven = 3;
        QString mark = QStringLiteral("old");
        ASSERT_TRUE(ReadOutage(id, record, mark, module.get())) << id;
        EXPECT_TRUE(mark.isEmpty()) << id;
        EXPECT_TRUE(record.PodstText.isEmpty()) << id;
        EXPECT_EQ(record.PowerNotGiven, 0.0) << id;
        EXPECT_EQ(record.DateOff, 0.0) << id;
        EXPECT_EQ(ReadBusyMark(id, module.get()), QString()) << id;
    }
}

TEST_P(BusyMarks, AFailedReadLeavesTheRecordAsItWas)
{
    database->insert(sample(7, QStringLiteral("PC-B")));
    // Renaming the mark column makes the read's statement fail on every backend, which drives
    // ReadOutage down its failure path.
    database->db().exec(QStringLiteral("ALTER TABLE KESTRUNS RENAME COLUMN HWO_EDIT TO HWO_GONE"));
    Undersupply record;
    record.PodstText = QStringLiteral("kept#");
    QString mark = QStringLiteral("kept");
    // On false the record and the mark keep their earlier contents, and ReadBusyMark reports the
    // failure as an empty mark.
    EXPECT_FALSE(ReadOutage(7, record, mark, module.get()));
    EXPECT_EQ(record.PodstText, QStringLiteral("kept#"));
    EXPECT_EQ(mark, QStringLiteral("kept"));
    EXPECT_EQ(ReadBusyMark(7, module.get()), QString());
}

TEST_P(BusyMarks, MarkIsWrittenBoundAndFreedAsNull)
{
    database->insert(sample(7));
    // The quote and the "--" would change the statement if the mark were pasted into the SQL text,
    // so reading each back unchanged shows it is bound. The Cyrillic one checks non-ASCII text.
    for (const QString& mark : {QStringLiteral("PC-A"), QStringLiteral("O'Brien; --"), QStringLiteral("Пульт-3")}) {
        SetBusyMark(7, mark, module.get());
        EXPECT_EQ(ReadBusyMark(7, module.get()), mark);
    }
    // An empty QString frees the mark by storing NULL; the count shows row 7 as the only NULL row.
    SetBusyMark(7, QString(), module.get());
    EXPECT_EQ(ReadBusyMark(7, module.get()), QString());
    EXPECT_EQ(database->count(QStringLiteral("HWO_EDIT IS NULL")), 1);
    // A mark written for an identifier without a row changes nothing.
    SetBusyMark(-1000, QStringLiteral("PC-A"), module.get());
    EXPECT_EQ(database->count(QStringLiteral("HWO_EDIT IS NULL")), 1);
}

TEST_P(BusyMarks, DeletionOnlyMarksTheRow)
{
    database->insert(sample(7, QStringLiteral("PC-B")));
    database->insert(sample(9));
    // DeleteOutage sets delProp to 1 on row 7 only, and both rows remain in the table.
    EXPECT_TRUE(DeleteOutage(7, module.get()));
    EXPECT_EQ(database->read(7).delProp, 1);
    EXPECT_EQ(database->read(9).delProp, 0);
    EXPECT_EQ(database->count(), 2);
    // A deleted outage has no mark any more: its holder's save will be refused.
    EXPECT_EQ(ReadBusyMark(7, module.get()), QString());
}

TEST_P(BusyMarks, TakingOverwritesOnlyAFreeMarkOrOurOwn)
{
    database->insert(sample(7));
    StoredOutage deleted = sample(8);
    deleted.delProp = 1;
    database->insert(deleted);

    // PC-A takes a free mark, then takes it again as its own holder. PC-B is refused with Busy and
    // told the holder, and the stored mark stays PC-A.
    EXPECT_EQ(TakeBusyMark(7, QStringLiteral("PC-A"), module.get()).result, MarkTake::Taken);
    EXPECT_EQ(TakeBusyMark(7, QStringLiteral("PC-A"), module.get()).result, MarkTake::Taken);  // ours again
    const BusyMarkTake other = TakeBusyMark(7, QStringLiteral("PC-B"), module.get());
    EXPECT_EQ(other.result, MarkTake::Busy);
    EXPECT_EQ(other.holder, QStringLiteral("PC-A"));
    EXPECT_EQ(database->read(7).mark, QStringLiteral("PC-A"));
    // A deleted row (8), an absent positive id (99) and a negative id all give Missing, and row
    // 8's mark is left empty.
    for (int id : {8, 99, -1000})
        EXPECT_EQ(TakeBusyMark(id, QStringLiteral("PC-A"), module.get()).result, MarkTake::Missing) << id;
    EXPECT_EQ(database->read(8).mark, QString());

    // Freeing our own mark leaves another workstation's alone.
    EXPECT_FALSE(FreeOwnBusyMark(7, QStringLiteral("PC-B"), module.get()));
    EXPECT_EQ(database->read(7).mark, QStringLiteral("PC-A"));
    EXPECT_TRUE(FreeOwnBusyMark(7, QStringLiteral("PC-A"), module.get()));
    EXPECT_EQ(database->read(7).mark, QString());

    // With the main server not writable, the take reports Failed and the freed mark stays empty.
    module->MainWritable = false;
    EXPECT_EQ(TakeBusyMark(7, QStringLiteral("PC-A"), module.get()).result, MarkTake::Failed);
    EXPECT_EQ(database->read(7).mark, QString());
}

TEST_P(BusyMarks, TwoWorkstationsTakingOneOutageAtOnceHaveExactlyOneWinner)
{
    database->insert(sample(7));
    auto first = database->newModule();
    // One module per thread, so the two racers share no module.
    auto second = database->newModule();
    const QString names[] = {QStringLiteral("PC-A"), QStringLiteral("PC-B")};
    TFOracleBase* modules[] = {first.get(), second.get()};
    // Twenty rounds give the race several chances to interleave. Each round starts from a NULL
    // mark written straight to the table.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        database->db().exec(QStringLiteral("UPDATE KESTRUNS SET HWO_EDIT = NULL WHERE ID_KESTRUNS = 7"));
        BusyMarkTake takes[2];
        // The latch releases both threads only once both have arrived, so the two takes start
        // together.
        std::latch start(2);
        std::thread racers[2];
        for (int i = 0; i < 2; ++i) {
            racers[i] = std::thread([&, i] {
                start.arrive_and_wait();
                takes[i] = TakeBusyMark(7, names[i], modules[i]);
            });
        }
        for (std::thread& racer : racers) racer.join();
        // If thread 0 did not win, thread 1 is taken as the winner. The asserts below then check
        // that it really won and that thread 0 was refused as Busy, naming it.
        const int winner = takes[0].result == MarkTake::Taken ? 0 : 1;
        const int loser = 1 - winner;
        ASSERT_EQ(takes[winner].result, MarkTake::Taken);
        ASSERT_EQ(takes[loser].result, MarkTake::Busy);
        EXPECT_EQ(takes[loser].holder, names[winner]);
        EXPECT_EQ(database->read(7).mark, names[winner]);
    }
}

// Runs each test once per backend in allBackends(), with the case named by backendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, BusyMarks, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
