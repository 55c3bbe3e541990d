#pragma once
// Printing a string grid as a table onto an open print job (a QPainter that
// is active on a printer or PDF writer), sheet after sheet: the title above
// the table on the first sheet, the header row repeated on every sheet, the
// rows word-wrapped in their cells, the footer after the last row.
// Coordinates are the device's pixels from the top left corner of the
// printable page; the grid's widths are screen pixels turned into device
// pixels by scale.

#include <QString>

class QPainter;
class StringGrid;

// The layout of the program's printed tables: printer pixels chosen for
// printers of a few hundred dots per inch; a fixed resolution keeps the sheet
// the same on every device.
namespace print_layout {
inline constexpr int kResolution = 600;
inline constexpr int kLeft = 200;
inline constexpr int kTop = 200;
inline constexpr int kSideMargins = 400;
inline constexpr int kBottomMargin = 100;
}  // namespace print_layout

// The error of PrintStringGrid when no print job is open.
QString PrintOutsideJobText();

// The cell inset on paper: the integer nearest to 2 * scale (ties to even).
int GridPrintPad(double scale);

// Height a row needs on paper in the canvas's current font: one line of text
// plus three insets, or the tallest word-wrapped cell of the row (all
// columns, also those not printed) plus two insets.
int GridRowPrintHeight(QPainter& canvas, const StringGrid& grid, int row, double scale);

// Prints one sheet: the fixed rows, then the rows from startRow on that end
// at or above limit.  Sets the canvas to the grid's font at 10 points.
// Returns the first row that did not fit, or -1 when the grid is finished or
// the header itself does not fit; used receives the height printed.
int PrintGridPage(const StringGrid& grid, int startRow, int left, int& used, int fromCol, QPainter& canvas, int limit,
                  int top, double scale);

// Prints the whole grid on the job canvas is open on, starting new sheets as
// needed.  False with *error set when no job is open (nothing is printed) or
// the device refused a new sheet.
bool PrintStringGrid(QPainter& canvas, const StringGrid& grid, int left, int top, double scale, int bottomMargin,
                     const QString& title, const QString& footer, int fromCol, QString* error = nullptr);
