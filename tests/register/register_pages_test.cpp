// The six register pages without a database: their layout and grid set-up,
// the cell drawing rule (fixed cells, selected rows, silver strips) with the
// rows growing to their wrapped text, and the double click.

#include "register/forms/register_pages.h"
#include "platform/ui/string_grid.h"
#include "register/register_columns.h"

#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Each test gets a fresh set of pages, shown at 1000 x 500, so that painting, grabbing and
// viewport geometry work on a real window.
class RegisterPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pages.resize(1000, 500);
        pages.show();
        // If the window is never exposed, the test stops here rather than reading pixels from a
        // window that was not drawn.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    }

    // Paints the grid now and returns what its rows show.
    static QImage paintedRows(StringGrid& grid)
    {
        // repaint() paints at once rather than scheduling a paint, so what painting changes has
        // happened before the grab and before the caller reads row heights.
        grid.viewport()->repaint();
        return grid.viewport()->grab().toImage();
    }

    RegisterPages pages;
};

// For every page this checks that the grid found by its object name is the one grid() returns. It
// also checks that column widths and headers follow RegisterColumns, that the grid holds the
// header row and one empty row, and the panels' sizes and names.
TEST_F(RegisterPagesTest, GridsAndPanelsAsSetUp)
{
    // The same panel widths that RegisterColumns' tests expect from GridPanelWidth.
    const int panelWidths[] = {790, 650, 760, 715, 715, 635};
    const int bottomHeights[] = {18, 18, 18, 25, 25, 25};
    for (int s = 0; s < 6; ++s) {
        const QString n = QString::number(s + 1);
        StringGrid* grid = pages.findChild<StringGrid*>(QStringLiteral("StringGrid") + n);
        ASSERT_EQ(grid, pages.grid(s));
        const auto& columns = RegisterColumns(s);
        ASSERT_EQ(grid->colCount(), static_cast<int>(columns.size()));
        for (int c = 0; c < grid->colCount(); ++c) {
            EXPECT_EQ(grid->colWidth(c), columns[c].width) << s << "/" << c;
            EXPECT_EQ(grid->cell(c, 0), columns[c].header);
        }
        EXPECT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(pages.gridPanel(s)->width(), panelWidths[s]);
        EXPECT_EQ(pages.gridPanel(s)->objectName(), QStringLiteral("PanelSh%1_1").arg(n));
        EXPECT_EQ(pages.bottomPanel(s)->height(), bottomHeights[s]);
        EXPECT_EQ(pages.bottomPanel(s)->objectName(), QStringLiteral("PanelSh%1Bottom").arg(n));
        const QLabel* oik = pages.bottomPanel(s)->findChild<QLabel*>(QStringLiteral("Label") + n);
        ASSERT_NE(oik, nullptr);
        EXPECT_EQ(oik->text(), QStringLiteral("ОИК  "));
        EXPECT_TRUE(oik->font().bold());
        EXPECT_TRUE(pages.titleLabel(s)->font().bold());
        EXPECT_EQ(pages.titleLabel(s)->objectName(), QStringLiteral("StaticText") + n);
    }
    // The title colours match TitleColour: dark red (128, 0, 0) for species 2 and dark green (0,
    // 128, 0) for species 0.
    EXPECT_EQ(pages.tabText(2), QStringLiteral(" Авар. откл. ВЛ 110 "));
    EXPECT_EQ(pages.titleLabel(2)->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    EXPECT_EQ(pages.titleLabel(0)->palette().color(QPalette::WindowText), QColor(0, 128, 0));
}

TEST_F(RegisterPagesTest, DrawingRuleColours)
{
    StringGrid* grid = pages.grid(0);
    grid->setRowCount(3);
    grid->setRowCells(1, {"#", "01.02.24"});
    grid->setRowCells(2, {"#", "02.02.24"});
    grid->selectRows(1, 1);
    const QImage image = paintedRows(*grid);

    // Model row 0 is the grid's row 1, because the grid's row 0 is drawn by the horizontal header.
    // Column 6 is left empty in both rows, so only the background shows there.
    const QRect selected = grid->visualRect(grid->gridModel().index(0, 6));
    const QRect plain = grid->visualRect(grid->gridModel().index(1, 6));
    const QRect fixedCell = grid->visualRect(grid->gridModel().index(1, 0));
    EXPECT_EQ(image.pixelColor(selected.right() - 2, selected.top() + 2), grid->palette().color(QPalette::Highlight));
    EXPECT_EQ(image.pixelColor(selected.right() - 2, selected.bottom() - 1),
              grid->palette().color(QPalette::Highlight));
    EXPECT_EQ(image.pixelColor(plain.right() - 2, plain.top() + 2), QColor(Qt::white));
    // Near its bottom an unselected cell shows a silver strip, while a selected row keeps the
    // highlight colour down to its bottom.
    EXPECT_EQ(image.pixelColor(plain.right() - 2, plain.bottom() - 1), QColor(192, 192, 192));
    EXPECT_EQ(image.pixelColor(fixedCell.right() - 2, fixedCell.top() + 2), grid->palette().color(QPalette::Button));
}

TEST_F(RegisterPagesTest, RowsGrowToTheirWrappedText)
{
    StringGrid* grid = pages.grid(0);
    const QString longText = QStringLiteral("Отключение фидера по причине падения дерева на провода линии");
    grid->setRowCount(4);
    grid->setRowCells(1, {"#", "01.02.24", "10:00", "Лесной", "ПС"});
    grid->setCell(7, 1, longText);
    paintedRows(*grid);
    // Lets any events posted while painting run before the row heights are read.
    QCoreApplication::processEvents();

    const QRect cell = grid->visualRect(grid->gridModel().index(0, 7));
    // The expected height is measured the same way the cell wraps: word wrap in the cell's width
    // with an unbounded height.
    const int wrapped =
        QFontMetrics(grid->font())
            .boundingRect(QRect(0, 0, cell.width(), 1000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, longText)
            .height();
    // Guards that the text is taller than a plain row, so that growth can be seen at all.
    ASSERT_GT(wrapped, 20);
    EXPECT_EQ(grid->rowHeight(1), wrapped + 20);
    EXPECT_EQ(grid->rowHeight(2), 20);
    paintedRows(*grid);
    EXPECT_EQ(grid->rowHeight(1), wrapped + 20) << "a grown row stays as it is";

    // The header row grows too: "Яч.№ " and "Фидер" stand on two lines.
    EXPECT_GE(grid->rowHeight(0), 2 * QFontMetrics(grid->font()).height() + 5);
    // The header row grows because column 5's header holds a line feed, and the header view
    // follows its height.
    EXPECT_EQ(grid->horizontalHeader()->height(), grid->rowHeight(0));
}

TEST_F(RegisterPagesTest, LastRowStaysInViewWhileRowsGrowAboveIt)
{
    // The end of the register is computed at the default row height; rows
    // that wrap grow when painted and must not push the selected last row out.
    StringGrid* grid = pages.grid(0);
    const QString longText = QStringLiteral("Отключение фидера по причине падения дерева на провода линии");
    // Row 0 is the header, so there are 60 records. setTopRow scrolls to where the last rows would
    // fill the view at the default height.
    grid->setRowCount(61);
    for (int r = 1; r <= 60; ++r) {
        grid->setRowCells(r, {"#", "01.02.24", "10:00", "Лесной", "ПС"});
        grid->setCell(7, r, longText);
    }
    grid->selectRows(60, 60);
    grid->setTopRow(61 - grid->visibleRowCount());
    grid->keepCurrentRowVisible();

    const QModelIndex last = grid->gridModel().index(59, 1);
    // Waits up to three seconds until the last row has grown and its cell (model row 59) still
    // lies inside the viewport.
    QTRY_VERIFY_WITH_TIMEOUT(grid->rowHeight(60) > 20 && grid->viewport()->rect().contains(grid->visualRect(last)), 3000);
    EXPECT_EQ(grid->currentRow(), 60);
}

// A double click on the empty row still emits the signal once, and no record is current, so the id
// is not positive.
TEST_F(RegisterPagesTest, DoubleClickOnTheEmptyRow)
{
    QSignalSpy spy(&pages, &RegisterPages::gridDoubleClicked);
    StringGrid* grid = pages.grid(0);
    const QRect empty = grid->visualRect(grid->gridModel().index(0, 3));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, empty.center());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_LE(pages.currentRecordId(), 0);
}

// A double click on the header also emits the signal once.
TEST_F(RegisterPagesTest, DoubleClickOnTheHeaderRowCountsToo)
{
    QSignalSpy spy(&pages, &RegisterPages::gridDoubleClicked);
    QHeaderView* header = pages.grid(0)->horizontalHeader();
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(4) + 10, 5));
    EXPECT_EQ(spy.count(), 1);
}

// With no records on page 3, both saved positions fall back to row 1, the first row below the
// header.
TEST_F(RegisterPagesTest, RememberGridPositionNeverGivesZero)
{
    pages.setCurrentGrid(3);
    pages.RememberGridPosition();
    EXPECT_EQ(pages.SavedRow, 1);
    EXPECT_EQ(pages.SavedTopRow, 1);
}

}  // namespace
