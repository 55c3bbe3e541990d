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
        if (IsSkipped()) return;
        insertStatsFixture(*db);
    }
};

QString comparable(const QString& key, StatisticsBreakdown breakdown)
{
    const bool byText = breakdown == StatisticsBreakdown::Cause || breakdown == StatisticsBreakdown::Feeder;
    return byText && key != UnnamedKeyText() ? key.toUpper() : key;
}

void expectMatches(const StatisticsResult& result, const StatisticsRequest& request)
{
    QMap<QString, StatisticsRow> got;
    for (const StatisticsRow& row : result.rows) {
        if (row.outages == 0) continue;  // months without outages
        const QString key = comparable(row.key, request.breakdown);
        EXPECT_FALSE(got.contains(key)) << "key twice: " << key.toStdString();
        got.insert(key, row);
    }
    const std::vector<ExpectedRow> expected = expectedRows(request);
    EXPECT_EQ(got.size(), qsizetype(expected.size()));
    StatisticsRow total;
    for (const ExpectedRow& e : expected) {
        SCOPED_TRACE(e.key.toStdString());
        ASSERT_TRUE(got.contains(e.key));
        const StatisticsRow& row = got.value(e.key);
        EXPECT_EQ(row.outages, e.outages);
        EXPECT_EQ(row.stillOff, e.stillOff);
        EXPECT_EQ(row.timed, e.timed);
        EXPECT_NEAR(row.hours, e.hours, 1e-6);
        EXPECT_NEAR(row.undersupply, e.undersupply, 1e-9);
        total.add(row);
    }
    EXPECT_EQ(result.total.outages, total.outages);
    EXPECT_NEAR(result.total.undersupply, total.undersupply, 1e-9);
    std::vector<int> reversedIds;
    for (const ReversedOutage& o : result.reversed) reversedIds.push_back(int(o.id));
    EXPECT_EQ(reversedIds, expectedReversedIds(request));
}

TEST_P(StatisticsQueryTest, EveryBreakdownAndPageMatchesTheIndependentComputation)
{
    for (StatisticsBreakdown b : {StatisticsBreakdown::Group, StatisticsBreakdown::Res, StatisticsBreakdown::Month,
                                  StatisticsBreakdown::Cause, StatisticsBreakdown::Feeder})
        for (int species : {kAllSpecies, 0, 2, 5}) {
            SCOPED_TRACE(BreakdownWord(b).toStdString() + " page " + std::to_string(species));
            const StatisticsRequest request = fixtureYear(b, species);
            expectMatches(ReadStatistics(session, request), request);
        }
}

TEST_P(StatisticsQueryTest, HandCheckedTotalsOfTheYear)
{
    const StatisticsResult result = ReadStatistics(session, fixtureYear(StatisticsBreakdown::Res));
    EXPECT_EQ(result.total.outages, 7);
    EXPECT_EQ(result.total.stillOff, 2);
    EXPECT_EQ(result.total.timed, 5);
    EXPECT_NEAR(result.total.hours, 12.0, 1e-6);
    EXPECT_NEAR(result.total.meanHours(), 2.4, 1e-6);
    EXPECT_NEAR(result.total.undersupply, 7.5, 1e-9);
    ASSERT_EQ(result.reversed.size(), 1);
    EXPECT_EQ(result.reversed[0].id, 6);
    EXPECT_EQ(result.reversed[0].resName, QStringLiteral("Лесной"));
    // RES by name, the outages without a RES last.
    QStringList keys;
    for (const StatisticsRow& row : result.rows) keys << row.key;
    EXPECT_EQ(keys, (QStringList{QStringLiteral("Лесной"), QStringLiteral("Полевой"), QStringLiteral("Речной"),
                                 UnnamedKeyText()}));
    EXPECT_NEAR(result.outageShare(result.rows[0]), 200.0 / 7, 1e-9);
    EXPECT_NEAR(result.undersupplyShare(result.rows[0]), 3.5 / 7.5 * 100, 1e-9);
    EXPECT_TRUE(StatisticsSummary(result).contains(QStringLiteral("Количество отключений 7, не включено 2")));
    EXPECT_TRUE(StatisticsSummary(result).contains(QStringLiteral("суммарный недоотпуск 7,5 мВт*час")));
}

TEST_P(StatisticsQueryTest, MonthsFollowTheDispatchDayAndCoverTheWholeInterval)
{
    const StatisticsResult result = ReadStatistics(session, fixtureYear(StatisticsBreakdown::Month));
    ASSERT_EQ(result.rows.size(), 12);
    EXPECT_EQ(result.rows[0].key, QStringLiteral("Январь 2025"));
    EXPECT_EQ(result.rows[0].outages, 2);  // 1 February 03:00 counts for January
    EXPECT_EQ(result.rows[5].outages, 3);  // 1 July 05:30 counts for June
    EXPECT_EQ(result.rows[6].outages, 0);
    EXPECT_EQ(result.rows[11].key, QStringLiteral("Декабрь 2025"));
    EXPECT_EQ(result.rows[11].outages, 1);
}

TEST_P(StatisticsQueryTest, RepeatedFeedersFoldCaseAndBlanksAndIgnoreDeletedAndOutsideOutages)
{
    const StatisticsResult result = ReadStatistics(session, fixtureYear(StatisticsBreakdown::Feeder));
    const QVector<StatisticsRow> repeated = RepeatedFeeders(result);
    ASSERT_EQ(repeated.size(), 1);
    EXPECT_EQ(repeated[0].key.toUpper(), QStringLiteral("Ф-5"));
    EXPECT_EQ(repeated[0].outages, 3);
    bool foldedBlanks = false;
    for (const StatisticsRow& row : result.rows)
        foldedBlanks |= row.key == QStringLiteral("ВЛ Северная") && row.outages == 1;
    EXPECT_TRUE(foldedBlanks);
}

TEST_P(StatisticsQueryTest, EmptyIntervalGivesAZeroTotal)
{
    StatisticsRequest request = fixtureYear(StatisticsBreakdown::Cause);
    request.intervalStart = day_date::fromParts(2030, 1, 1);
    request.intervalEnd = day_date::fromParts(2030, 12, 31);
    const StatisticsResult result = ReadStatistics(session, request);
    EXPECT_TRUE(result.rows.isEmpty());
    EXPECT_EQ(result.total.outages, 0);
    const QVector<QStringList> texts = StatisticsRowTexts(result);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0],
              (QStringList{QStringLiteral("Итого"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
}

TEST(StatisticsStatementTest, UserValuesTravelAsBindVariables)
{
    StatisticsRequest request = fixtureYear(StatisticsBreakdown::Feeder, 3);
    for (DbServerKind server : {DbServerKind::Sqlite, DbServerKind::Postgres}) {
        const QString text = StatisticsStatementLines(request, server).join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral(":FIRST_MOMENT")));
        EXPECT_TRUE(text.contains(QStringLiteral(":SPECIES")));
        EXPECT_TRUE(text.contains(QStringLiteral("GROUP BY")));
        EXPECT_FALSE(text.contains(QStringLiteral("2025")));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StatisticsQueryTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
