#pragma once
// A statistics table as texts: its title, column captions, rows with the
// total row, summary line and the list of erroneous outages.  The window's
// grid, the .xls/.xlsx workbooks, the CSV file and the printout are all
// written from these texts, so they show the same figures.

#include "exchange/xls_writer.h"
#include "statistics/statistics_result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// "Все страницы" or the page's title.
QString StatisticsPageText(int species);
// The same for a request: the protection breakdown over all pages covers
// only the pages with a protection column.
QString StatisticsPageText(const StatisticsRequest& request);

// "Статистика отключений: <page>, по <breakdown>  (За dd.mm.yy 06:00 - dd.mm.yy 05:59)";
// repeated: the view of elements switched off three times or more.
QString StatisticsTitle(const StatisticsRequest& request, bool repeated = false);

QStringList StatisticsCaptions(const StatisticsRequest& request);
// One line per row, then the total row ("Итого").
QVector<QStringList> StatisticsRowTexts(const StatisticsResult& result, const QVector<StatisticsRow>& rows);
QVector<QStringList> StatisticsRowTexts(const StatisticsResult& result);

// "Количество отключений N, не включено N, суммарный недоотпуск X МВт·ч", and, when some
// outages were left out, how many have a switch-on before their switch-off.
QString StatisticsSummary(const StatisticsResult& result);

QStringList ReversedCaptions();
QVector<QStringList> ReversedRowTexts(const StatisticsResult& result);
// "Ошибки: включение раньше отключения (не учтены в таблице)"
QString ReversedHeading();

// Number texts: a whole count, hours and MW*h with two decimals, shares with
// one; the decimal separator is a comma whatever the process locale.
QString StatisticsNumber(double value, int decimals);

// The sheet: title, empty line, bold captions, rows, total, empty line,
// summary; then the erroneous outages under their own heading, if any.
XlsSheet BuildStatisticsSheet(const StatisticsResult& result, bool repeated = false);

// The same table as CSV (UTF-8, ";" between fields, as spreadsheets in
// Russian settings expect): title, captions, rows with total, summary.
QByteArray StatisticsCsv(const StatisticsResult& result, bool repeated = false);
