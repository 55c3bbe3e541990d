#pragma once
// One register row: reading it from the selection's result into the working
// record, the grid cells it shows per species, the row tag, and the bottom
// line that sums the rows.

#include "editing/work_record.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class DbStatement;

// A grid row carries its record identifier plus this offset as its tag; an
// untagged row (tag 0) yields no record.
inline constexpr int RowTagOffset = 1000;

// Positions of the selection's columns in an open result, looked up once.
struct RegisterResultColumns {
    int id = -1, species = -1, groupName = -1, resName = -1, dateOff = -1, dateOn = -1;
    int podst = -1, rpTp = -1, fider = -1, region = -1, reason = -1, power = -1;

    static RegisterResultColumns locate(const DbStatement& result);
    bool complete() const;
};

// Clears the record ("clearrecord") and fills it from the current row: names
// cut to their capacities, DateOff the day alone, TimeOff/DateOn/TimeOn the
// whole values, texts in display form with their line lists from the stored
// text.  Returns the row's ID_KESTRUNS.
int ReadRegisterRow(const DbStatement& result, const RegisterResultColumns& columns, Undersupply& record);

// The five texts of a row as stored (each line followed by "#").
struct StoredRowTexts {
    QString podst, rpTp, fider, region, reason;
};
// ReadRegisterRow in two steps, for a reader of many rows that needs the line
// lists of the last row only: everything but the line lists (left empty), the
// stored texts into stored; then the line lists from them.
int ReadRegisterRowValues(const DbStatement& result, const RegisterResultColumns& columns, Undersupply& record,
                          StoredRowTexts& stored);
void SetRegisterRowLines(Undersupply& record, const StoredRowTexts& stored);

// The cells of a grid row for a species, column 0 "#" included: dates
// "dd.mm.yy", times "hh:nn" (zero leaves the cell empty), texts as held,
// undersupply in general floating form with 15 digits.
QStringList RegisterRowCells(const Undersupply& record, int species);

// The same cells as views, for filling a grid without a string per cell: the
// texts are viewed in the record, the dates, times and undersupply in the
// object's own buffer.  The views stay valid until the next fill or a change
// of the record.
class RegisterRowCellViews {
public:
    void fill(const Undersupply& record, int species);
    const std::vector<QStringView>& cells() const { return cells_; }

private:
    std::vector<char16_t> formatted_;  // room for every column formatted here
    std::vector<QStringView> cells_;
};

// "Количество отключений N, суммарный недоотпуск X мВт*час".
QString BottomLineText(int outageCount, double undersupplyTotal);
