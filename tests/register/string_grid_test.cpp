// The string grid: its model (checked by Qt's model tester while it changes),
// cells, tags, heights, bulk filling, selection, scrolling and double clicks.

#include "platform/ui/string_grid.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

namespace {

TEST(StringGrid, ModelStaysConsistentThroughChanges)
{
    StringGrid grid;
    // The tester is attached before any change, so every later resize, cell write, row clear and
    // bulk update has its model signals checked; in Fatal mode the first inconsistency ends the
    // test.
    QAbstractItemModelTester tester(&grid.gridModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    grid.setColCount(5);
    grid.setRowCount(10);
    grid.setCell(2, 3, QStringLiteral("x"));
    // Row 0 is the header row, so this text is read back later as the model's horizontal header
    // data and not as a model row.
    grid.setCell(1, 0, QStringLiteral("Заголовок"));
    grid.setRowTag(3, 1007);
    // Shrinking the rows and then the columns after a tag is set removes rows and columns that
    // still hold tags and texts, with the tester watching.
    grid.setRowCount(4);
    grid.setColCount(3);
    grid.gridModel().clearRow(3);

    grid.beginBulkUpdate();
    grid.setRowCount(2);
    // Inside the bulk update the grid grows one row at a time, as a row-by-row reader fills it;
    // each row r gets three cells and the tag r + 1000.
    for (int r = 1; r <= 100; ++r) {
        grid.setRowCount(r + 2);
        grid.setRowCells(r, {QStringLiteral("#"), QString::number(r), QStringLiteral("z")});
        grid.setRowTag(r, r + 1000);
    }
    grid.endBulkUpdate();

    // The model has one row fewer than the grid because grid row 0 is served as header data; so
    // grid row 50 is model row 49, with text "50" and tag 1050 under Qt::UserRole.
    EXPECT_EQ(grid.gridModel().rowCount(), grid.rowCount() - 1);
    EXPECT_EQ(grid.gridModel().columnCount(), 3);
    EXPECT_EQ(grid.gridModel().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Заголовок"));
    EXPECT_EQ(grid.gridModel().data(grid.gridModel().index(49, 1)).toString(), QStringLiteral("50"));
    EXPECT_EQ(grid.gridModel().data(grid.gridModel().index(49, 1), Qt::UserRole).toInt(), 1050);
    EXPECT_FALSE(grid.gridModel().flags(grid.gridModel().index(0, 0)).testFlag(Qt::ItemIsEditable));
}

TEST(StringGrid, TextsSurviveRewritesShrinkingAndColumnChanges)
{
    // Cell texts share one buffer that is rebuilt when most of it is unused:
    // every text must read back as last written through all of it.
    StringGrid grid;
    grid.setColCount(4);
    grid.setRowCount(301);
    auto text = [](int col, int row, int round) {
        return QStringLiteral("строка %1 столбец %2 круг %3").arg(row).arg(col).arg(round);
    };
    // Twenty rounds of 301 × 4 writes overwrite every text many times, so the shared buffer has to
    // be rebuilt while older texts are still being read back.
    for (int round = 0; round < 20; ++round)
        for (int r = 0; r < 301; ++r)
            for (int c = 0; c < 4; ++c) grid.setCell(c, r, text(c, r, round));
    // An empty text written over a filled cell must read back empty and not as the previous text.
    grid.setCell(2, 7, QString());
    EXPECT_EQ(grid.cell(3, 300), text(3, 300, 19));
    EXPECT_EQ(grid.cell(2, 7), QString());

    // After cutting to 10 rows and 3 columns and then growing to 12 rows, the kept cells hold
    // their round 19 texts, and the regrown rows 10 and 11 read empty.
    grid.setRowCount(10);
    grid.setColCount(3);
    grid.setRowCount(12);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(grid.cell(c, r), r == 7 && c == 2 ? QString() : text(c, r, 19));
    EXPECT_EQ(grid.cell(0, 11), QString());
    EXPECT_EQ(grid.cell(3, 5), QString());
    // Adding column 3 back does not bring back the texts it held before the cut.
    grid.setColCount(4);
    EXPECT_EQ(grid.cell(3, 5), QString());
    EXPECT_EQ(grid.cell(1, 9), text(1, 9, 19));
}

TEST(StringGrid, CellsTagsAndBounds)
{
    StringGrid grid;
    EXPECT_EQ(grid.rowCount(), 2);  // the header row and one row
    // Asking for zero rows still leaves the header row and one row.
    grid.setRowCount(0);
    EXPECT_EQ(grid.rowCount(), 2);
    grid.setColCount(4);
    grid.setRowCount(3);
    grid.setCell(3, 2, QStringLiteral("последняя"));
    // Writes outside the grid, such as column 4 of a 4-column grid or row 3 of a 3-row grid, are
    // dropped, and reads outside it, negative indexes included, return an empty string.
    grid.setCell(4, 2, QStringLiteral("вне сетки"));
    grid.setCell(0, 3, QStringLiteral("вне сетки"));
    EXPECT_EQ(grid.cell(3, 2), QStringLiteral("последняя"));
    EXPECT_EQ(grid.cell(4, 2), QString());
    EXPECT_EQ(grid.cell(-1, 0), QString());
    EXPECT_EQ(grid.rowTag(2), 0);
    grid.setRowTag(2, 1042);
    EXPECT_EQ(grid.rowTag(2), 1042);
    // clearRow empties the tag as well as the cells of the row.
    grid.gridModel().clearRow(2);
    EXPECT_EQ(grid.rowTag(2), 0);
    EXPECT_EQ(grid.cell(3, 2), QString());
    grid.setColWidth(2, 77);
    EXPECT_EQ(grid.colWidth(2), 77);
    // Every row starts at the default height of 20, the header row included.
    EXPECT_EQ(grid.rowHeight(0), 20);
    EXPECT_EQ(grid.rowHeight(2), 20);
}

TEST(StringGrid, ShrinkingForgetsHeightsOfTheRowsCut)
{
    StringGrid grid;
    grid.setRowCount(5);
    grid.setRowHeight(1, 44);
    grid.setRowHeight(3, 55);
    // Grid row 3 is model row 2 in the vertical header, so section 2 has the height 55.
    EXPECT_EQ(grid.verticalHeader()->sectionSize(2), 55);

    grid.beginBulkUpdate();
    // Shrinking to 2 rows drops the heights of rows 2 to 4, so when they are regrown they get the
    // default 20, while row 1 keeps 44.
    grid.setRowCount(2);
    grid.setRowCount(5);
    grid.endBulkUpdate();

    EXPECT_EQ(grid.rowHeight(1), 44);
    EXPECT_EQ(grid.rowHeight(3), 20);
    EXPECT_EQ(grid.verticalHeader()->sectionSize(0), 44);
    EXPECT_EQ(grid.verticalHeader()->sectionSize(2), 20);
}

TEST(StringGrid, WidthsOfColumnsAddedInABulkUpdateAreKept)
{
    StringGrid grid;
    grid.setColCount(2);
    grid.beginBulkUpdate();
    grid.setColCount(5);
    grid.setColWidth(1, 90);
    grid.setColWidth(4, 130);
    // A width set during a bulk update can be read back at once and still reaches the header after
    // endBulkUpdate.
    EXPECT_EQ(grid.colWidth(4), 130);
    grid.endBulkUpdate();

    EXPECT_EQ(grid.colWidth(1), 90);
    EXPECT_EQ(grid.colWidth(4), 130);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(4), 130);
}

TEST(StringGrid, SelectionOfWholeRows)
{
    StringGrid grid;
    grid.setColCount(4);
    grid.setRowCount(8);
    // The two rows may be given in either order: (5, 3) selects rows 3 to 5, and the current row
    // is 3.
    grid.selectRows(5, 3);
    EXPECT_EQ(grid.selectionTop(), 3);
    EXPECT_EQ(grid.selectionBottom(), 5);
    EXPECT_EQ(grid.currentRow(), 3);
    EXPECT_TRUE(grid.rowSelected(4));
    EXPECT_FALSE(grid.rowSelected(6));
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(3, QModelIndex()));  // model row of grid row 4

    grid.selectRows(30, 30);  // beyond the last row: the last row
    EXPECT_EQ(grid.currentRow(), 7);
    EXPECT_EQ(grid.selectionTop(), 7);

    // A bulk refill keeps the selection inside the rows that remain.
    grid.beginBulkUpdate();
    // Cutting the grid to 4 rows moves the selection from row 7 to row 3, the last row that
    // remains.
    grid.setRowCount(4);
    grid.endBulkUpdate();
    EXPECT_EQ(grid.selectionTop(), 3);
    EXPECT_EQ(grid.currentRow(), 3);
}

TEST(StringGrid, TopRowAndRowsThatFit)
{
    StringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(101);
    // The height is the 20-pixel header plus ten rows of 20 plus the frame, with 5 pixels to
    // spare, which is too little for an eleventh row, so exactly 10 rows fit.
    grid.resize(300, 20 + 10 * 20 + 2 * grid.frameWidth() + 5);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    EXPECT_EQ(grid.topRow(), 1);
    EXPECT_EQ(grid.visibleRowCount(), 10);
    grid.setTopRow(40);
    EXPECT_EQ(grid.topRow(), 40);
    // From top row 40, the 205 pixels below the header hold row 40 (20), row 41 (60) and six more
    // rows of 20, which is 200 pixels, so 8 rows fit.
    grid.setRowHeight(41, 60);
    EXPECT_EQ(grid.visibleRowCount(), 8);
    grid.setTopRow(1000);  // clamped: the last rows fill the view
    EXPECT_GT(grid.topRow(), 85);
    EXPECT_EQ(grid.topRow() + grid.visibleRowCount() - 1, 100);
}

TEST(StringGrid, DoubleClickAnywhere)
{
    StringGrid grid;
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Each double click in the viewport emits gridDoubleClicked, whether or not it lands on a row.
    QSignalSpy spy(&grid, &StringGrid::gridDoubleClicked);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(10, 5));     // on the row
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(200, 150));  // below the rows
    EXPECT_EQ(spy.count(), 2);
}

TEST(StringGrid, FiftyThousandRowsInOneBulkUpdate)
{
    StringGrid grid;
    grid.setColCount(12);
    grid.resize(800, 600);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.beginBulkUpdate();
    for (int r = 1; r <= 50000; ++r) {
        grid.setRowCount(r + 1);
        grid.setRowCells(r, QStringList(12, QStringLiteral("текст")));
    }
    grid.endBulkUpdate();
    // Scrolling and selecting near the end of 50,000 rows must reach the last row; the short wait
    // lets the view handle pending events before the checks.
    grid.setTopRow(49990);
    grid.selectRows(50000, 50000);
    QTest::qWait(1);
    EXPECT_EQ(grid.gridModel().rowCount(), 50000);
    EXPECT_EQ(grid.currentRow(), 50000);
    EXPECT_EQ(grid.topRow() + grid.visibleRowCount() - 1, 50000);
}

}  // namespace
