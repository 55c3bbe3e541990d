// The grids' designed face resolves to an installed free face of its width,
// and with it the headers and the usual cell contents fit their columns at
// the designed pixel widths: single words never break, and names a little
// wider than their column are drawn condensed on one line.

#include "platform/ui/designed_fonts.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/wrapped_text.h"
#include "register/forms/register_pages.h"
#include "register/register_columns.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRegularExpression>

namespace {

// Typical contents of a column that must stay on one line, by field.
QStringList oneLineContents(RegisterField field)
{
    switch (field) {
        case RegisterField::DateOff:
        case RegisterField::DateOn:
            return {QStringLiteral("28.12.26"), QStringLiteral("08.08.08")};
        case RegisterField::TimeOff:
        case RegisterField::TimeOn:
            return {QStringLiteral("23:59"), QStringLiteral("08:08")};
        case RegisterField::PowerNotGiven:
            return {QStringLiteral("1234,56"), QStringLiteral("0,008")};
        case RegisterField::ResName:
            return {QStringLiteral("Лесной"), QStringLiteral("Городской")};
        default:
            return {};
    }
}

int cellWidth(const StringGrid& grid, int col)
{
    return grid.colWidth(col) - 1;  // less the grid line
}

TEST(RegisterFonts, DesignedFaceIsAnInstalledSubstitute)
{
    RegisterPages pages;
    const QString family = QFontInfo(pages.grid(0)->font()).family();
    const FontSubstitute& sans = DesignedFontSubstitutes().front();
    ASSERT_EQ(sans.designed, QStringLiteral("MS Sans Serif"));
    EXPECT_TRUE(sans.replacements.contains(family)) << family.toStdString();
}

TEST(RegisterFonts, HeaderWordsAndUsualContentsFitTheirColumns)
{
    RegisterPages pages;
    for (int species = 0; species < 6; ++species) {
        const StringGrid& grid = *pages.grid(species);
        const QFontMetrics metrics(grid.font());
        const auto& columns = RegisterColumns(species);
        for (int col = 1; col < static_cast<int>(columns.size()); ++col) {
            const int room = cellWidth(grid, col);
            QStringList words =
                columns[col].header.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            words += oneLineContents(columns[col].field);
            for (const QString& word : words)
                EXPECT_LE(metrics.horizontalAdvance(word), room)
                    << "page " << species + 1 << " column " << col << ": " << word.toStdString();
        }
    }
}

TEST(RegisterFonts, LongNamesWrapWholeAndTheirRowShowsEveryLine)
{
    RegisterPages pages;
    pages.resize(1000, 500);
    pages.show();
    StringGrid& grid = *pages.grid(0);
    const QStringList names{QStringLiteral("Центральный"), QStringLiteral("Октябрьский"),
                            QStringLiteral("Пригородный")};
    grid.setRowCount(names.size() + 1);
    for (int r = 1; r <= names.size(); ++r)
        grid.setRowCells(r, {QStringLiteral("#"), QStringLiteral("28.12.26"), QStringLiteral("23:59"), names[r - 1],
                             QStringLiteral("ПС Заречная"), QStringLiteral("Яч.12 Ф-7")});
    grid.viewport()->repaint();
    grid.horizontalHeader()->repaint();
    QCoreApplication::processEvents();

    for (int r = 0; r <= names.size(); ++r) {
        for (int col = 1; col < grid.colCount(); ++col) {
            const QString text = grid.cell(col, r);
            if (text.isEmpty()) continue;
            const QRect room(0, 0, cellWidth(grid, col), 10000);
            const QRect taken =
                WrappedTextRect(grid.font(), &grid, room, r == 0 ? Qt::AlignHCenter : Qt::AlignLeft, text);
            EXPECT_LE(taken.width(), room.width()) << text.toStdString();
            EXPECT_LE(taken.height(), grid.rowHeight(r)) << "row " << r << ": " << text.toStdString();
        }
    }
    // A name wider than its column is drawn a little narrower, never cut
    // into pieces: each stays on one line and its row keeps its height.
    for (int r = 1; r <= names.size(); ++r) {
        const WrappedTextLines wrapped = WrapText(grid.font(), &grid, cellWidth(grid, 3), names[r - 1]);
        EXPECT_EQ(wrapped.lines, QStringList{names[r - 1]});
        EXPECT_LT(wrapped.condensing, 1.0) << names[r - 1].toStdString() << " is wider than its column";
        EXPECT_EQ(grid.rowHeight(r), StringGridModel::kDefaultRowHeight);
    }
}

}  // namespace
