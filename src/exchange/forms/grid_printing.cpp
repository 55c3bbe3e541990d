/*
 * Draws a string grid onto an active paged painter, sheet by sheet. PrintStringGrid checks the job
 * and writes the title. It then calls PrintGridPage once per sheet. Each call lets PlanGridSheet
 * choose the header row plus the rows from startRow on, measuring rows only as needed through
 * GridRowPrintHeight, and drawRow frames and wraps every cell from fromCol on. The row
 * PrintGridPage returns starts the next sheet, and the height it leaves in used places the footer
 * through PlaceGridFooter.
 */
#include "exchange/forms/grid_printing.h"

#include "exchange/grid_pagination.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/wrapped_text.h"

#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>
#include <limits>

namespace {

// Row 0 and column 0 get the thicker pen; kFixedRows also tells PlanGridSheet which rows repeat at
// the top of every sheet.
constexpr int kFixedRows = 1;
constexpr int kFixedColumns = 1;
constexpr int kPrintPointSize = 10;
constexpr int kFixedPenWidth = 4;
constexpr int kPenWidth = 2;

int nearest(double value)
{
    // Under the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));  // the default rounding mode: ties to even
}

// Grid widths are screen pixels: a 120-pixel column at scale 4.2 prints 504 device pixels wide.
int printedWidth(const StringGrid& grid, int col, double scale) { return nearest(grid.colWidth(col) * scale); }

// x starts at 0 with fromCol, so skipped columns take no room and left is where fromCol's left
// edge lands; text is inset by pad only on the top and left.
void drawRow(QPainter& canvas, const StringGrid& grid, int row, int left, int y, int h, int fromCol, double scale)
{
    const int pad = GridPrintPad(scale);
    int x = 0;
    for (int c = fromCol; c < grid.colCount(); ++c) {
        const int w = printedWidth(grid, c, scale);
        const QRect cell(left + x, y, w, h);
        const bool fixed = row < kFixedRows || c < kFixedColumns;
        canvas.setPen(QPen(Qt::black, fixed ? kFixedPenWidth : kPenWidth));
        canvas.drawRect(cell);
        DrawWrappedText(canvas, cell.adjusted(pad, pad, 0, 0), Qt::AlignLeft, grid.cell(c, row));
        x += w;
    }
}

}  // namespace

QString PrintOutsideJobText()
{
    return QStringLiteral("function PrintStringGrid must be called between Printer.BeginDoc and Printer.EndDoc");
}

int GridPrintPad(double scale) { return nearest(2 * scale); }

int GridRowPrintHeight(QPainter& canvas, const StringGrid& grid, int row, double scale)
{
    const int pad = GridPrintPad(scale);
    // The text ":)" only measures one line's height; a row whose cells are all empty gets this
    // height.
    int h = canvas.boundingRect(QRect(), Qt::TextSingleLine, QStringLiteral(":)")).height() + 3 * pad;
    for (int c = 0; c < grid.colCount(); ++c) {
        const QString text = grid.cell(c, row);
        if (text.isEmpty()) continue;
        // The max keeps the wrapping width positive when a column prints narrower than the pad.
        const int w = std::max(1, printedWidth(grid, c, scale) - pad);
        // The room's height is effectively unbounded, so the measured rectangle is the full height
        // of the wrapped text.
        const QRect room(0, 0, w, std::numeric_limits<int>::max() / 4);
        h = std::max(h, WrappedTextRect(canvas.font(), canvas.device(), room, Qt::AlignLeft, text).height() + 2 * pad);
    }
    return h;
}

int PrintGridPage(const StringGrid& grid, int startRow, int left, int& used, int fromCol, QPainter& canvas, int limit,
                  int top, double scale)
{
    // An out-of-range start returns before the canvas is touched, which ends PrintStringGrid's
    // sheet loop.
    if (startRow < 0 || startRow >= grid.rowCount()) return -1;
    canvas.setBrush(Qt::NoBrush);
    // The font set here stays on the canvas after return; the row measurements below use it, and
    // so does the footer in PrintStringGrid.
    QFont font = grid.font();
    font.setPointSize(kPrintPointSize);
    canvas.setFont(font);

    // PlanGridSheet asks for heights while planning and the drawing loop asks again; the cache
    // lives for one sheet, so the header is measured anew on each.
    QHash<int, int> heights;  // each row measured once
    const auto height = [&](int row) {
        auto it = heights.find(row);
        if (it == heights.end()) it = heights.insert(row, GridRowPrintHeight(canvas, grid, row, scale));
        return it.value();
    };
    GridSheetPlan sheet;
    const int next = PlanGridSheet(grid.rowCount(), kFixedRows, startRow, top, limit, height, sheet);
    int y = 0;
    for (int i = 0; i < sheet.rows.size(); ++i) {
        const int row = sheet.rows[i];
        const int h = height(row);
        const bool clip = sheet.clipped && i == sheet.rows.size() - 1;
        // The clip runs from the device's top down to limit, so the cut row draws nothing below
        // the sheet's room.
        if (clip) canvas.setClipRect(QRect(0, 0, std::numeric_limits<int>::max() / 4, limit + 1));
        drawRow(canvas, grid, row, left, top + y, h, fromCol, scale);
        // Clipping is switched off again so later drawing, such as the footer, is not cut.
        if (clip) canvas.setClipping(false);
        y += h;
    }
    // When the header itself did not fit, the plan is empty and used keeps the previous sheet's
    // height.
    if (!sheet.rows.isEmpty()) used = sheet.used;
    return next;
}

bool PrintStringGrid(QPainter& canvas, const StringGrid& grid, int left, int top, double scale, int bottomMargin,
                     const QString& title, const QString& footer, int fromCol, QString* error)
{
    // Only a paged device can start new sheets; on any other device the cast gives null and
    // nothing is drawn.
    auto* device = dynamic_cast<QPagedPaintDevice*>(canvas.device());
    if (!canvas.isActive() || device == nullptr) {
        if (error) *error = PrintOutsideJobText();
        return false;
    }
    const auto newSheet = [&] {
        if (device->newPage()) return true;
        if (error) *error = QStringLiteral("Принтер не начал новый лист.");
        return false;
    };

    QFont titleFont(QStringLiteral("MS Sans Serif"));
    titleFont.setPointSize(kPrintPointSize);
    canvas.setFont(titleFont);
    const int titleHeight = canvas.fontMetrics().height();
    canvas.setPen(Qt::black);
    // The baseline puts the title's top edge two title-line heights above the table's top.
    canvas.drawText(left, top - 2 * titleHeight + canvas.fontMetrics().ascent(), title);

    // For example, a device 4800 high with bottomMargin 100 gives limit 4700.
    const int pageHeight = canvas.device()->height();
    int used = 0;
    int startRow = 0;
    while (true) {
        const int next =
            PrintGridPage(grid, startRow, left, used, fromCol, canvas, pageHeight - bottomMargin, top, scale);
        // -1 also comes when the header does not fit, so the loop cannot keep starting empty
        // sheets.
        if (next == -1) break;
        if (!newSheet()) return false;
        startRow = next;
    }

    // The footer in the font the grid pages set.
    const FooterPlacement place = PlaceGridFooter(top, used, canvas.fontMetrics().height(), pageHeight);
    if (place.newSheet && !newSheet()) return false;
    canvas.setPen(Qt::black);
    canvas.drawText(left, place.y + canvas.fontMetrics().ascent(), footer);
    return true;
}
