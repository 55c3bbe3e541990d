#pragma once
// How the rows of a grid fall onto printed sheets.  Every sheet repeats the
// fixed (header) rows at its top and then takes the following rows while
// they end at or above the limit; a row is never split.  Row heights come
// from a function so that the drawing code measures each row only when it
// reaches it.

#include <QVector>
#include <functional>

struct GridSheetPlan {
    QVector<int> rows;     // rows on this sheet in print order, fixed rows first
    int used = 0;          // height taken on the sheet, from the table's top
    bool clipped = false;  // the last row is taller than the sheet's room and is cut at the limit
};

// Lays out one sheet starting with row startRow and returns the first row
// that did not fit, or -1 when the grid is finished or even the fixed rows do
// not fit.  A row that does not fit on a sheet holding only the fixed rows
// would never fit anywhere: it goes onto this sheet, cut at the limit, so
// that printing always ends.
int PlanGridSheet(int rowCount, int fixedRows, int startRow, int top, int limit,
                  const std::function<int(int row)>& rowHeight, GridSheetPlan& sheet);

// All sheets of a grid.
QVector<GridSheetPlan> PlanGridSheets(int rowCount, int fixedRows, int top, int limit,
                                      const std::function<int(int row)>& rowHeight);

// Where the footer line goes after the last row: 40 pixels below it, or at
// the table's top on a sheet of its own when it would run past pageHeight.
struct FooterPlacement {
    bool newSheet = false;
    int y = 0;
};
FooterPlacement PlaceGridFooter(int top, int used, int footerHeight, int pageHeight);
