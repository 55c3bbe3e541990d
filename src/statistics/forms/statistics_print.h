#pragma once
// The statistics on paper or in a PDF: the table (landscape, title above,
// header row repeated on every sheet, summary below), the erroneous outages,
// a sheet with the monthly bar charts and one with the share pie.

#include "statistics/statistics_result.h"

#include <QString>
#include <QVector>

class QPrinter;
class StringGrid;

// Fills grid with captions and row texts (grid row 0 = captions) and sets
// column widths that fit the texts.
void FillStatisticsGrid(StringGrid& grid, const QStringList& captions, const QVector<QStringList>& rows);

// Prints on printer (its job is started and always closed again).  monthly is
// the same interval broken down by month, for the bar charts.  False with
// *error on a failure.
bool PrintStatistics(QPrinter& printer, const StatisticsResult& result, const StatisticsResult& monthly, bool repeated,
                     QString* error = nullptr);

// The same into a PDF file, which appears under its name only when complete.
bool WriteStatisticsPdf(const QString& path, const StatisticsResult& result, const StatisticsResult& monthly,
                        bool repeated, QString* error = nullptr);
