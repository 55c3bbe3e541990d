/*
 * Decides which rows fall on each printed sheet, without drawing. PlanGridSheet takes the fixed
 * rows and then data rows from startRow, adding heights until one would pass limit. PlanGridSheets
 * repeats this from each returned row. PlaceGridFooter uses the final used height.
 */
#include "exchange/grid_pagination.h"

namespace {
constexpr int kFooterGap = 40;
}

int PlanGridSheet(int rowCount, int fixedRows, int startRow, int top, int limit,
                  const std::function<int(int row)>& rowHeight, GridSheetPlan& sheet)
{
    sheet = {};
    if (startRow < 0 || startRow >= rowCount) return -1;
    int y = 0;
    bool dataRowPrinted = false;
    for (int r = 0; r < rowCount; ++r) {
        const bool fixed = r < fixedRows;
        if (!fixed && r < startRow) continue;
        const int h = rowHeight(r);
        // With top 200, limit 4700, a header of 100 and rows of 300: 14 data rows fit (y reaches
        // 4300), and the 15th would end at 4800, so its index is returned.
        if (top + y + h > limit) {
            if (fixed) return -1;
            if (dataRowPrinted) return r;
            sheet.rows.push_back(r);
            sheet.clipped = true;
            // Used counts at least to the limit, so PlaceGridFooter treats the sheet as full.
            sheet.used = std::max(y, limit - top);
            return r + 1 < rowCount ? r + 1 : -1;
        }
        sheet.rows.push_back(r);
        y += h;
        sheet.used = y;
        dataRowPrinted = dataRowPrinted || !fixed;
    }
    return -1;
}

QVector<GridSheetPlan> PlanGridSheets(int rowCount, int fixedRows, int top, int limit,
                                      const std::function<int(int row)>& rowHeight)
{
    QVector<GridSheetPlan> sheets;
    int next = 0;
    do {
        GridSheetPlan sheet;
        next = PlanGridSheet(rowCount, fixedRows, next, top, limit, rowHeight, sheet);
        sheets.push_back(sheet);
    } while (next != -1);
    return sheets;
}

FooterPlacement PlaceGridFooter(int top, int used, int footerHeight, int pageHeight)
{
    const int y = top + used + kFooterGap;
    // Used 0 (nothing printed) keeps the footer on the current sheet instead of starting a new
    // one.
    if (y + footerHeight <= pageHeight || used == 0) return {false, y};
    return {true, top};
}
