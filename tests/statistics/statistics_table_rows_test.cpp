// Grouped rows merged into table rows: which spelling names an element when
// the server returned it in several.

#include "statistics/statistics_table_rows.h"

#include <gtest/gtest.h>

namespace {

// One grouped row as the server might return it: substation spelling, feeder spelling, outage
// count, and the identifier of its first outage.
struct Grouped {
    const char* name;
    const char* feeder;
    qint64 outages;
    qint64 firstId;
};

struct SpellingCase {
    const char* what;
    std::vector<Grouped> grouped;
    const char* expected;
};

TEST(StatisticsTableRows, TheSpellingOfMostOutagesNamesTheElement)
{
    // Third case: "ПС  Лесная#" shows as "ПС Лесная", so that spelling has 2 + 1 = 3 outages. It
    // beats "пс лесная" with 2, even though that one has the lowest first id, 1.
    const SpellingCase cases[] = {
        {"most outages", {{"ПС Лесная", "Ф-5", 1, 10}, {"пс лесная", "ф-5", 2, 20}}, "Северный, пс лесная, ф-5"},
        {"a tie goes to the one entered first",
         {{"ПС Берёзовая", "Ф-1", 2, 30}, {"ПС БЕРЕЗОВАЯ", "Ф-1", 2, 7}},
         "Северный, ПС БЕРЕЗОВАЯ, Ф-1"},
        {"stored apart but shown alike: counted together",
         {{"ПС  Лесная#", "Ф-5", 2, 10}, {"ПС Лесная", "Ф-5", 1, 5}, {"пс лесная", "ф-5", 2, 1}},
         "Северный, ПС Лесная, Ф-5"},
    };
    for (const SpellingCase& c : cases) {
        StatisticsRequest request;
        request.species = 0;
        request.breakdown = StatisticsBreakdown::Element;
        // RES "7" is mapped to the name "Северный", which leads every expected key.
        StatisticsTableRows rows(request, {{QStringLiteral("7"), QStringLiteral("Северный")}}, {});
        qint64 outages = 0;
        for (const Grouped& g : c.grouped) {
            StatisticsRow figures;
            figures.outages = g.outages;
            rows.add(0, QStringLiteral("7"), QString::fromUtf8(g.name), QString::fromUtf8(g.feeder), figures,
                     g.firstId);
            // The expected count sums every grouped row, so merging the spellings must lose no
            // outages: 3, 4 and 5 for the three cases.
            outages += g.outages;
        }
        const QVector<StatisticsRow> table = rows.takeRows();
        ASSERT_EQ(table.size(), 1) << c.what;
        EXPECT_EQ(table[0].key, QString::fromUtf8(c.expected)) << c.what;
        EXPECT_EQ(table[0].outages, outages) << c.what;
    }
}

}  // namespace
