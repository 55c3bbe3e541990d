#pragma once
// The pictures of a statistics table, drawn with Qt Charts: undersupply and
// number of outages per month as bars, and the shares of the breakdown's rows
// (groups, RES, causes, ...) as a pie.  The same charts are shown in the
// window and rendered onto paper or PDF.  Numbers are written the Russian way
// (decimal comma, blank between thousands) whatever the process locale.

#include "statistics/statistics_result.h"

#include <QColor>
#include <QVector>

class QChart;
class QPainter;
class QRectF;

// Bars of one month figure; monthly is a result broken down by month.
enum class MonthlyFigure { Undersupply, Outages };
QChart* BuildMonthlyChart(const StatisticsResult& monthly, MonthlyFigure figure);

// At most kPieSlices slices: with more rows the largest kPieSlices - 1 get a
// slice each and the others one slice "прочие".  Each slice has its own
// clearly different colour and its legend entry (name, share, count).
inline constexpr int kPieSlices = 8;
// "Доли отключений: <caption of the breakdown>".
QString ShareChartTitle(const StatisticsRequest& request);
QChart* BuildShareChart(const StatisticsResult& result, const QVector<StatisticsRow>& rows, const QString& title);

// The qualitative palette of the slices, in order; "прочие" is grey.
const QVector<QColor>& SlicePalette();
QColor OthersSliceColor();

// Draws chart into target on painter's device (a printer, a PDF writer or an
// image): the chart is laid out in the device's points, so that its texts
// come out at their point sizes (titles 11 pt, the rest 9 pt) whatever the
// sheet's size.
void RenderChart(QChart& chart, QPainter& painter, const QRectF& target);
