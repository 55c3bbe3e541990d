// Page breaks of a printed grid, on row heights given outright.

#include "exchange/grid_pagination.h"

#include <gtest/gtest.h>

namespace {

// The y at which each sheet's rows begin. The limits below are written as kTop plus the usable
// height.
constexpr int kTop = 200;

// Sheets as lists of rows, e.g. {{0,1,2},{0,3}}.
QVector<QVector<int>> sheetRows(const QVector<int>& heights, int limit)
{
    // Keeps only each planned sheet's row indices. Heights come from the vector by row index.
    QVector<QVector<int>> rows;
    for (const GridSheetPlan& sheet :
         PlanGridSheets(int(heights.size()), 1, kTop, limit, [&](int r) { return heights[r]; }))
        rows.push_back(sheet.rows);
    return rows;
}

TEST(GridPagination, BreaksFallExactlyAtTheLimit)
{
    struct Case {
        const char* what;
        QVector<int> heights;  // row 0 is the header
        int limit;
        QVector<QVector<int>> sheets;
    };
    // Traces with kTop + 200: 30+50+50+70 = 200 fits exactly, but 30+50+50+71 = 201 moves row 3 to
    // a new sheet under the header again. With 160 usable, 40+60+60 fills a sheet, and each later
    // sheet starts with the 40-pixel header.
    const std::vector<Case> cases = {
        {"one data row", {30, 50}, 1000, {{0, 1}}},
        {"rows end exactly at the limit", {30, 50, 50, 70}, kTop + 200, {{0, 1, 2, 3}}},
        {"last row one pixel beyond goes to the next sheet", {30, 50, 50, 71}, kTop + 200, {{0, 1, 2}, {0, 3}}},
        {"header repeated on every sheet", {40, 60, 60, 60, 60, 60}, kTop + 160, {{0, 1, 2}, {0, 3, 4}, {0, 5}}},
        {"header alone", {40}, 1000, {{0}}},
    };
    for (const Case& c : cases) EXPECT_EQ(sheetRows(c.heights, c.limit), c.sheets) << c.what;
}

TEST(GridPagination, RowTallerThanAnEmptySheetIsClippedOnASheetOfItsOwn)
{
    // 200 usable: row 2 (500) and row 4 (900) cannot fit even under the header alone. Each gets
    // its own sheet, marked clipped, with used capped at 200.
    const QVector<int> heights = {40, 60, 500, 60, 900};
    const auto sheets = PlanGridSheets(5, 1, kTop, kTop + 200, [&](int r) { return heights[r]; });
    ASSERT_EQ(sheets.size(), 4);
    EXPECT_EQ(sheets[0].rows, (QVector<int>{0, 1}));
    EXPECT_FALSE(sheets[0].clipped);
    EXPECT_EQ(sheets[1].rows, (QVector<int>{0, 2}));
    EXPECT_TRUE(sheets[1].clipped);
    EXPECT_EQ(sheets[1].used, 200);
    EXPECT_EQ(sheets[2].rows, (QVector<int>{0, 3}));
    EXPECT_EQ(sheets[3].rows, (QVector<int>{0, 4}));
    EXPECT_TRUE(sheets[3].clipped);
}

TEST(GridPagination, HeaderThatDoesNotFitEndsThePrinting)
{
    GridSheetPlan sheet;
    // A 60-pixel header does not fit in 50 usable pixels, so nothing is planned and -1 signals
    // that printing stops. A start index equal to the row count (3), or negative, also yields -1.
    const int next = PlanGridSheet(
        3, 1, 0, kTop, kTop + 50, [](int) { return 60; }, sheet);
    EXPECT_EQ(next, -1);
    EXPECT_TRUE(sheet.rows.isEmpty());
    EXPECT_EQ(PlanGridSheet(
                  3, 1, 3, kTop, 5000, [](int) { return 60; }, sheet),
              -1);
    EXPECT_EQ(PlanGridSheet(
                  3, 1, -1, kTop, 5000, [](int) { return 60; }, sheet),
              -1);
}

TEST(GridPagination, FooterBelowTheLastRowOrOnASheetOfItsOwn)
{
    // The footer goes 40 below the last row: 200 + 300 + 40.
    EXPECT_EQ(PlaceGridFooter(kTop, 300, 50, 1000).y, kTop + 300 + 40);
    EXPECT_FALSE(PlaceGridFooter(kTop, 300, 50, 1000).newSheet);
    // 200 + 710 + 40 + 50 = 1000 just fits. With 711, the total is 1001, so the footer moves to a
    // new sheet at its top.
    EXPECT_FALSE(PlaceGridFooter(kTop, 710, 50, 1000).newSheet);  // ends exactly at the page's end
    const FooterPlacement moved = PlaceGridFooter(kTop, 711, 50, 1000);
    EXPECT_TRUE(moved.newSheet);
    EXPECT_EQ(moved.y, kTop);
}

}  // namespace
