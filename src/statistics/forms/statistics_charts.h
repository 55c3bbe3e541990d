#pragma once
// The pictures of a statistics table, drawn with Qt Charts: undersupply and
// number of outages per month as bars, and the shares of the breakdown's rows
// (groups, RES, causes, ...) as a pie.  The same charts are shown in the
// window and rendered onto paper or PDF.

#include "statistics/statistics_result.h"

#include <QVector>

class QChart;
class QPainter;
class QRectF;

// Bars of one month figure; monthly is a result broken down by month.
enum class MonthlyFigure { Undersupply, Outages };
QChart* BuildMonthlyChart(const StatisticsResult& monthly, MonthlyFigure figure);

// Pie of the rows' shares of the outages; the largest kPieSlices rows get a
// slice each, the others one slice "прочие".
inline constexpr int kPieSlices = 10;
QChart* BuildShareChart(const StatisticsResult& result, const QVector<StatisticsRow>& rows, const QString& title);

// Draws chart into target on painter's device (a printer, a PDF writer or an
// image) at the chart's own layout for a sheet of that size.
void RenderChart(QChart& chart, QPainter& painter, const QRectF& target);
