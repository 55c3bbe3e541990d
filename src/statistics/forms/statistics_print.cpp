/*
 * Lays out the statistics for a QPrinter. FillStatisticsGrid loads captions and row texts into a
 * StringGrid and sizes its columns with the grid's own fonts. PrintStatistics prints that table,
 * then the reversed outages if there are any, then a sheet with the two monthly bar charts and a
 * sheet with the share pie, starting a new page before each part after the first. The first
 * failure stops the sequence and aborts the job, and the painter, once begun, is ended on both
 * paths. WriteStatisticsPdf runs the same printing through WritePdfFile.
 */
#include "statistics/forms/statistics_print.h"

#include "exchange/forms/grid_printing.h"
#include "exchange/forms/pdf_file.h"
#include "platform/ui/string_grid.h"
#include "statistics/forms/statistics_charts.h"
#include "statistics/statistics_sheet.h"

#include <QChart>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <memory>

namespace {

using namespace print_layout;

// The narrowest width at which the caption wraps onto at most two lines at
// its blanks.
int captionWidth(const QFontMetrics& metrics, const QString& caption)
{
    // Starts from the unbroken caption, so a caption without blanks keeps its full width.
    int best = metrics.horizontalAdvance(caption);
    for (qsizetype blank = caption.indexOf(QLatin1Char(' ')); blank >= 0;
         blank = caption.indexOf(QLatin1Char(' '), blank + 1)) {
        // A break at this blank needs the wider of its two halves, and the smallest of these over
        // all blanks wins; e.g. halves of 40 and 70 px need 70.
        best = std::min(best, std::max(metrics.horizontalAdvance(caption.left(blank)),
                                       metrics.horizontalAdvance(caption.mid(blank + 1))));
    }
    return best;
}

int gridWidth(const StringGrid& grid)
{
    int width = 0;
    for (int c = 0; c < grid.colCount(); ++c) width += grid.colWidth(c);
    // At least 1, so the scale in printGrid never divides by zero for a grid without columns.
    return std::max(1, width);
}

bool printGrid(QPainter& canvas, const StringGrid& grid, const QString& title, const QString& footer, QString* error)
{
    // Stretches the grid's total column width to the sheet's width less the side margins; e.g. a
    // 2000 px grid on a 3200 px sheet with 200 px of margins gets scale (3200 - 200) / 2000 = 1.5.
    const double scale = double(canvas.device()->width() - kSideMargins) / gridWidth(grid);
    return PrintStringGrid(canvas, grid, kLeft, kTop, scale, kBottomMargin, title, footer, 0, error);
}

QRectF chartArea(const QPainter& canvas)
{
    return QRectF(kLeft, kTop, canvas.device()->width() - kSideMargins,
                  canvas.device()->height() - kTop - kBottomMargin);
}

// The two monthly charts one above the other, each the sheet's full width,
// so that every month's name and figure has room at a readable size.
void printMonthlyCharts(QPainter& canvas, const StatisticsResult& monthly)
{
    const QRectF page = chartArea(canvas);
    // Each monthly chart gets half of the printable height.
    const double half = page.height() / 2;
    std::unique_ptr<QChart> undersupply(BuildMonthlyChart(monthly, MonthlyFigure::Undersupply));
    std::unique_ptr<QChart> outages(BuildMonthlyChart(monthly, MonthlyFigure::Outages));
    RenderChart(*undersupply, canvas, QRectF(page.left(), page.top(), page.width(), half));
    RenderChart(*outages, canvas, QRectF(page.left(), page.top() + half, page.width(), half));
}

void printShareChart(QPainter& canvas, const StatisticsResult& result, bool repeated)
{
    const QRectF page = chartArea(canvas);
    // In the repeated view the pie holds only the rows from RepeatedElements, the same rows the
    // printed table shows.
    const QVector<StatisticsRow> rows = repeated ? RepeatedElements(result) : result.rows;
    std::unique_ptr<QChart> shares(BuildShareChart(result, rows, ShareChartTitle(result.request)));
    // The pie takes the upper three quarters of the printable height.
    RenderChart(*shares, canvas, QRectF(page.left(), page.top(), page.width(), page.height() * 0.75));
}

}  // namespace

void FillStatisticsGrid(StringGrid& grid, const QStringList& captions, const QVector<QStringList>& rows)
{
    grid.beginBulkUpdate();
    grid.setColCount(int(captions.size()));
    // Keeps at least one data row below the captions, even when rows is empty.
    grid.setRowCount(std::max(2, int(rows.size()) + 1));
    grid.setRowCells(0, captions);
    for (qsizetype r = 0; r < rows.size(); ++r) grid.setRowCells(int(r) + 1, rows[r]);
    // Measured in the grid's own font, so that a site whose fonts differ from
    // the ones the window was drawn with still sees whole captions and figures.
    const QFontMetrics metrics = grid.fontMetrics();
    const QFontMetrics captionMetrics = grid.horizontalHeader()->fontMetrics();
    // Column limits are counted in widths of the digit zero, taken as at least 1 px.
    const int character = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    for (int c = 0; c < grid.colCount(); ++c) {
        int width = captionWidth(captionMetrics, captions.value(c));
        for (const QStringList& row : rows) width = std::max(width, metrics.horizontalAdvance(row.value(c)));
        // Clamps the width to 6 to 40 digits for the first column and 6 to 20 for the others, then
        // adds 16 px of padding; e.g. with 8 px digits a 500 px text in column 1 gets 160 + 16 =
        // 176 px.
        grid.setColWidth(c, std::clamp(width, 6 * character, (c == 0 ? 40 : 20) * character) + 16);
    }
    // The caption row is two caption lines high, which fits the two-line wrap that captionWidth
    // measures.
    grid.setRowHeight(0, 2 * captionMetrics.lineSpacing() + 8);
    grid.endBulkUpdate();
}

bool PrintStatistics(QPrinter& printer, const StatisticsResult& result, const StatisticsResult& monthly, bool repeated,
                     QString* error)
{
    // Orientation, document name and resolution are set before the painter begins on the printer.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("Статистика отключений"));
    printer.setResolution(kResolution);
    StringGrid table;
    // The printed table is built in its own grid from the result, apart from the window's grids.
    FillStatisticsGrid(table, StatisticsCaptions(result.request),
                       StatisticsRowTexts(result, repeated ? RepeatedElements(result) : result.rows));
    QPainter canvas;
    if (!canvas.begin(&printer)) {
        if (error) *error = QStringLiteral("Не удалось начать печать.");
        return false;
    }
    bool printed =
        printGrid(canvas, table, StatisticsTitle(result.request, repeated), StatisticsSummary(result), error);
    // The sheet of erroneous outages is printed only when the result has reversed outages.
    if (printed && !result.reversed.isEmpty()) {
        StringGrid errors;
        FillStatisticsGrid(errors, ReversedCaptions(), ReversedRowTexts(result));
        printed = printer.newPage() && printGrid(canvas, errors, ReversedHeading(), QString(), error);
    }
    if (printed) {
        printed = printer.newPage();
        if (printed) printMonthlyCharts(canvas, monthly);
    }
    if (printed) {
        printed = printer.newPage();
        if (printed) printShareChart(canvas, result, repeated);
    }
    // The printer's message is used only when no earlier step has already filled error.
    if (!printed) {
        if (error && error->isEmpty()) *error = QStringLiteral("Принтер не принял новый лист.");
        printer.abort();
    }
    canvas.end();
    return printed;
}

bool WriteStatisticsPdf(const QString& path, const StatisticsResult& result, const StatisticsResult& monthly,
                        bool repeated, QString* error)
{
    return WritePdfFile(
        path,
        [&](QPrinter& printer, QString* printError) {
            // Hands PrintStatistics the printer and error slot that WritePdfFile supplies.
            return PrintStatistics(printer, result, monthly, repeated, printError);
        },
        error);
}
