// The statistics computed by the database, on SQLite and PostgreSQL, against
// the independent computation of the fixture and a few hand-checked figures.
#include "statistics/statistics_query.h"
#include "statistics/statistics_sheet.h"
#include "statistics_fixture.h"

#include <gtest/gtest.h>
#include <QMap>

namespace {

class StatisticsQueryTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skipped backend must not be touched, so the fixture is inserted only when the base
        // setup went ahead.
        if (IsSkipped()) return;
        insertStatsFixture(*db);
    }
};

// Both loop tests walk this array, so a breakdown added here is checked against the independent
// computation and against the sum of the pages.
constexpr StatisticsBreakdown kBreakdowns[] = {
    StatisticsBreakdown::Group, StatisticsBreakdown::Res,     StatisticsBreakdown::Month,
    StatisticsBreakdown::Cause, StatisticsBreakdown::Element, StatisticsBreakdown::Protection,
};

// The unnamed-key text stays as it is and every other key is folded. Keys that differ only in case
// or spelling therefore meet the keys of expectedRows, which must come in the same form.
QString comparable(const QString& key) { return key == UnnamedKeyText() ? key : foldedText(key); }

// Finds a row by exact key with a linear search. It returns nullptr when there is none, and
// otherwise a pointer into result.rows that is valid only while result lives.
const StatisticsRow* rowNamed(const StatisticsResult& result, const QString& key)
{
    for (const StatisticsRow& row : result.rows)
        if (row.key == key) return &row;
    return nullptr;
}

// Indexes the database's rows by comparable key and checks them against the fixture's rows for the
// same request. It then checks that the database's total equals the sum of the matched rows, and
// that the reversed outages match in order.
void expectMatches(const StatisticsResult& result, const StatisticsRequest& request)
{
    QMap<QString, StatisticsRow> got;
    for (const StatisticsRow& row : result.rows) {
        if (row.outages == 0) continue;  // months without outages
        const QString key = comparable(row.key);
        // Two rows that fold to one key would be a merge failure; the later one would replace the
        // earlier in the map.
        EXPECT_FALSE(got.contains(key)) << "key twice: " << key.toStdString();
        got.insert(key, row);
    }
    const std::vector<ExpectedRow> expected = expectedRows(request);
    // Equal sizes together with every expected key found means no extra and no missing rows.
    EXPECT_EQ(got.size(), qsizetype(expected.size()));
    StatisticsRow total;
    for (const ExpectedRow& e : expected) {
        SCOPED_TRACE(e.key.toStdString());
        // A fatal failure here returns from expectMatches only, so the caller's loop goes on to
        // the next request.
        ASSERT_TRUE(got.contains(e.key));
        const StatisticsRow& row = got.value(e.key);
        EXPECT_EQ(row.outages, e.outages);
        EXPECT_EQ(row.stillOff, e.stillOff);
        EXPECT_EQ(row.timed, e.timed);
        // Hours are compared to 1e-6 and undersupply to 1e-9; the same tolerances are used in the
        // other tests.
        EXPECT_NEAR(row.hours, e.hours, 1e-6);
        EXPECT_NEAR(row.undersupply, e.undersupply, 1e-9);
        total.add(row);
    }
    EXPECT_EQ(result.total.outages, total.outages);
    EXPECT_NEAR(result.total.undersupply, total.undersupply, 1e-9);
    // The ids are compared as a vector, so the order of result.reversed must match the order from
    // expectedReversedIds.
    std::vector<int> reversedIds;
    for (const ReversedOutage& o : result.reversed) reversedIds.push_back(int(o.id));
    EXPECT_EQ(reversedIds, expectedReversedIds(request));
}

// Six breakdowns times seven page values (kAllSpecies and pages 0 to 5) gives 42 requests, each
// traced by breakdown word and page.
TEST_P(StatisticsQueryTest, EveryBreakdownAndPageMatchesTheIndependentComputation)
{
    for (StatisticsBreakdown b : kBreakdowns)
        for (int species : {kAllSpecies, 0, 1, 2, 3, 4, 5}) {
            SCOPED_TRACE(BreakdownWord(b).toStdString() + " page " + std::to_string(species));
            const StatisticsRequest request = fixtureYear(b, species);
            expectMatches(ReadStatistics(session, request), request);
        }
}

TEST_P(StatisticsQueryTest, AllPagesAreTheSumOfTheSixPages)
{
    for (StatisticsBreakdown b : kBreakdowns) {
        SCOPED_TRACE(BreakdownWord(b).toStdString());
        // With no page argument, fixtureYear requests all pages at once; this is the figure the
        // six page totals must add up to.
        const StatisticsResult all = ReadStatistics(session, fixtureYear(b));
        StatisticsRow sum;
        QMap<QString, qint64> outagesByKey;
        for (int species = 0; species < 6; ++species) {
            const StatisticsResult page = ReadStatistics(session, fixtureYear(b, species));
            sum.add(page.total);
            // Outages are summed per folded key across the six pages, so a key present on several
            // pages adds up here.
            for (const StatisticsRow& row : page.rows) outagesByKey[foldedText(row.key)] += row.outages;
        }
        EXPECT_EQ(all.total.outages, sum.outages);
        EXPECT_EQ(all.total.stillOff, sum.stillOff);
        EXPECT_NEAR(all.total.hours, sum.hours, 1e-6);
        EXPECT_NEAR(all.total.undersupply, sum.undersupply, 1e-9);
        // Rows named alike on one page and on all: RES named alike and
        // elements are told apart only where both appear.
        if (b != StatisticsBreakdown::Element && b != StatisticsBreakdown::Res)
            for (const StatisticsRow& row : all.rows)
                EXPECT_EQ(row.outages, outagesByKey.value(foldedText(row.key))) << row.key.toStdString();
    }
}

// These are fixed figures for the RES breakdown of the fixture year, independent of expectedRows.
TEST_P(StatisticsQueryTest, HandCheckedTotalsOfTheYear)
{
    const StatisticsResult result = ReadStatistics(session, fixtureYear(StatisticsBreakdown::Res));
    EXPECT_EQ(result.total.outages, 15);  // not the outages of species 7 and of none
    EXPECT_EQ(result.total.stillOff, 4);
    EXPECT_EQ(result.total.timed, 11);
    EXPECT_NEAR(result.total.hours, 21.5, 1e-6);
    // The mean divides hours by the timed outages only: 21.5 / 11 ≈ 1.955 hours, not 21.5 / 15.
    EXPECT_NEAR(result.total.meanHours(), 21.5 / 11, 1e-6);
    EXPECT_NEAR(result.total.undersupply, 17.25, 1e-9);
    ASSERT_EQ(result.reversed.size(), 1);
    EXPECT_EQ(result.reversed[0].id, 6);
    EXPECT_EQ(result.reversed[0].resName, QStringLiteral("Лесной"));
    // RES by name, two RES named alike told apart by identifier; no RES, an
    // unknown RES and a RES without a name in one row, last.
    QStringList keys;
    for (const StatisticsRow& row : result.rows) keys << row.key;
    // Names are sorted. The two RES whose names differ only in case carry their identifiers, and
    // the unnamed row comes last.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("Лесной (№ 10)"), QStringLiteral("ЛЕСНОЙ (№ 50)"),
                                 QStringLiteral("Полевой"), QStringLiteral("Речной"), UnnamedKeyText()}));
    // Row 4 is the unnamed row, which collects three outages.
    EXPECT_EQ(result.rows[4].outages, 3);  // ids 11, 18, 20
    // outageShare is a percent: 700 / 15 ≈ 46.67 means the first row holds 7 of the 15 outages.
    EXPECT_NEAR(result.outageShare(result.rows[0]), 700.0 / 15, 1e-9);
    // 10 of the 17.25 MWh undersupply gives ≈ 57.97 percent for the first row.
    EXPECT_NEAR(result.undersupplyShare(result.rows[0]), 10.0 / 17.25 * 100, 1e-9);
    EXPECT_TRUE(StatisticsSummary(result).contains(QStringLiteral("Количество отключений 15, не включено 4")));
    // The summary writes the undersupply with a decimal comma, 17,25, not 17.25.
    EXPECT_TRUE(StatisticsSummary(result).contains(QStringLiteral("суммарный недоотпуск 17,25 МВт·ч")));
}

TEST_P(StatisticsQueryTest, EachPageIsReadInItsOwnColumns)
{
    // The line pages keep the cause in FIDER; "ё" reads as "е".
    const StatisticsResult lines35 = ReadStatistics(session, fixtureYear(StatisticsBreakdown::Cause, 1));
    // The size is asserted before rows[0] is indexed, so an empty result stops the test instead of
    // reading out of range.
    ASSERT_EQ(lines35.rows.size(), 1);
    EXPECT_EQ(lines35.rows[0].key, QStringLiteral("Гроза, обрыв провода"));
    const StatisticsResult lines110 = ReadStatistics(session, fixtureYear(StatisticsBreakdown::Cause, 2));
    ASSERT_EQ(lines110.rows.size(), 1);
    // The key is compared after foldedText, so any case or ё/е spelling of the stored cause
    // passes.
    EXPECT_EQ(foldedText(lines110.rows[0].key), QStringLiteral("ГОЛОЛЕД НА ПРОВОДАХ"));
    // The transformer page keeps the protection in FIDER and the cause in REASON.
    const StatisticsResult protection = ReadStatistics(session, fixtureYear(StatisticsBreakdown::Protection, 3));
    ASSERT_EQ(protection.rows.size(), 1);
    EXPECT_EQ(protection.rows[0].key, QStringLiteral("Газовая защита"));
    EXPECT_EQ(protection.rows[0].outages, 2);
    const StatisticsResult causes = ReadStatistics(session, fixtureYear(StatisticsBreakdown::Cause, 3));
    ASSERT_EQ(causes.rows.size(), 1);
    EXPECT_EQ(causes.rows[0].key, QStringLiteral("Витковое замыкание"));
    // Elements name their place: the line with its RES or group, the transformer with its RES.
    const StatisticsResult elements = ReadStatistics(session, fixtureYear(StatisticsBreakdown::Element));
    for (const char* name : {"Лесной, ВЛ 35 Лесная-1", "Южные ЭС, ВЛ 110 Северная", "Лесной, ПС Лесная Т-1",
                             "ПС Лесная, Ф-5", "Лесной, ПС Заречная, Ф-5", "Полевой, ПС Полевая, ф-5"})
        EXPECT_NE(rowNamed(elements, QString::fromUtf8(name)), nullptr) << name;
    ASSERT_NE(rowNamed(elements, QStringLiteral("Лесной, ПС Лесная Т-1")), nullptr);
    EXPECT_EQ(rowNamed(elements, QStringLiteral("Лесной, ПС Лесная Т-1"))->outages, 2);
}

TEST_P(StatisticsQueryTest, MonthsFollowTheDispatchDayAndCoverTheWholeInterval)
{
    const StatisticsResult result = ReadStatistics(session, fixtureYear(StatisticsBreakdown::Month));
    // A whole-year interval gives all 12 months, including those without outages.
    ASSERT_EQ(result.rows.size(), 12);
    EXPECT_EQ(result.rows[0].key, QStringLiteral("Январь 2025"));
    EXPECT_EQ(result.rows[0].outages, 2);  // 1 February 03:00 counts for January
    EXPECT_EQ(result.rows[5].outages, 3);  // 1 July 05:30 counts for June
    // July has a row even though no outage falls in it.
    EXPECT_EQ(result.rows[6].outages, 0);
    EXPECT_EQ(result.rows[11].key, QStringLiteral("Декабрь 2025"));
    EXPECT_EQ(result.rows[11].outages, 1);
}

TEST_P(StatisticsQueryTest, RepeatedOutagesAreOfOneElementNotOfOneFeederName)
{
    // "Ф-5" was switched off seven times on the pages, at four substations of
    // four RES; only the feeder at "ПС Лесная" of RES 10 three times.
    for (int species : {kAllSpecies, 0}) {
        const StatisticsResult result = ReadStatistics(session, fixtureYear(StatisticsBreakdown::Element, species));
        // Only the feeder at one substation of RES 10 qualifies. The other feeders named alike
        // belong to other elements and are not merged with it by name.
        const QVector<StatisticsRow> repeated = RepeatedElements(result);
        ASSERT_EQ(repeated.size(), 1);
        EXPECT_EQ(repeated[0].key, QStringLiteral("Лесной, ПС Лесная, Ф-5 (№ 10)"));
        EXPECT_EQ(repeated[0].outages, 3);
        // The RES 50 name differs only in case from RES 10, and it keeps its own row with its
        // identifier suffix.
        ASSERT_NE(rowNamed(result, QStringLiteral("ЛЕСНОЙ, ПС Лесная, Ф-5 (№ 50)")), nullptr);
    }
}

TEST_P(StatisticsQueryTest, EmptyIntervalGivesAZeroTotal)
{
    StatisticsRequest request = fixtureYear(StatisticsBreakdown::Cause);
    // The 2030 interval has no fixture outages at all.
    request.intervalStart = day_date::fromParts(2030, 1, 1);
    request.intervalEnd = day_date::fromParts(2030, 12, 31);
    const StatisticsResult result = ReadStatistics(session, request);
    EXPECT_TRUE(result.rows.isEmpty());
    EXPECT_EQ(result.total.outages, 0);
    // Even with no rows, the table texts hold the total row: its label followed by seven zeros.
    const QVector<QStringList> texts = StatisticsRowTexts(result);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0],
              (QStringList{QStringLiteral("Итого"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
}

// A plain test with no backend: it only builds the statement text for both server kinds and never
// runs it.
TEST(StatisticsStatementTest, UserValuesTravelAsBindVariables)
{
    StatisticsRequest request = fixtureYear(StatisticsBreakdown::Element, 3);
    for (DbServerKind server : {DbServerKind::Sqlite, DbServerKind::Postgres}) {
        const QString text = StatisticsStatementLines(request, server).join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral(":FIRST_MOMENT")));
        EXPECT_TRUE(text.contains(QStringLiteral(":SPECIES")));
        EXPECT_TRUE(text.contains(QStringLiteral("GROUP BY")));
        // The fixture's year must not appear in the text, so the interval reaches the server only
        // through the bound variables.
        EXPECT_FALSE(text.contains(QStringLiteral("2025")));
    }
}

// One instance per entry of allBackends, named by backendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, StatisticsQueryTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
