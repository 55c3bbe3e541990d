#pragma once
// One register row: reading it from the selection's result into the working
// record, the grid cells it shows per species, the row tag, and the bottom
// line that sums the rows.

#include "editing/work_record.h"

#include <QString>
#include <QStringList>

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

// The cells of a grid row for a species, column 0 "#" included: dates
// "dd.mm.yy", times "hh:nn" (zero leaves the cell empty), texts as held,
// undersupply in general floating form with 15 digits.
QStringList RegisterRowCells(const Undersupply& record, int species);

// "Количество отключений N, суммарный недоотпуск X мВт*час".
QString BottomLineText(int outageCount, double undersupplyTotal);
