#include "statistics/forms/statistics_charts.h"

#include "statistics/statistics_sheet.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <algorithm>

namespace {

// Month rows are named "Январь 2026"; the axis shows "01.26" to stay narrow.
// "Январь 2026" as "янв" when the chart holds one year, "01.26" otherwise.
QString shortMonthLabel(const QString& key, int index, bool oneYear)
{
    static const QStringList names = {QStringLiteral("Январь"),  QStringLiteral("Февраль"), QStringLiteral("Март"),
                                      QStringLiteral("Апрель"),  QStringLiteral("Май"),     QStringLiteral("Июнь"),
                                      QStringLiteral("Июль"),    QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
                                      QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),  QStringLiteral("Декабрь")};
    static const QStringList shortNames = {QStringLiteral("янв"), QStringLiteral("фев"), QStringLiteral("мар"),
                                           QStringLiteral("апр"), QStringLiteral("май"), QStringLiteral("июн"),
                                           QStringLiteral("июл"), QStringLiteral("авг"), QStringLiteral("сен"),
                                           QStringLiteral("окт"), QStringLiteral("ноя"), QStringLiteral("дек")};
    const QStringList parts = key.split(QLatin1Char(' '));
    const int month = parts.size() == 2 ? int(names.indexOf(parts[0])) : -1;
    if (month < 0) return QString::number(index + 1);
    if (oneYear) return shortNames[month];
    return QStringLiteral("%1.%2").arg(month + 1, 2, 10, QLatin1Char('0')).arg(parts[1].right(2));
}

bool monthsOfOneYear(const StatisticsResult& monthly)
{
    QString year;
    for (const StatisticsRow& row : monthly.rows) {
        const QString rowYear = row.key.section(QLatin1Char(' '), 1);
        if (!year.isEmpty() && rowYear != year) return false;
        year = rowYear;
    }
    return true;
}

}  // namespace

QChart* BuildMonthlyChart(const StatisticsResult& monthly, MonthlyFigure figure)
{
    const bool undersupply = figure == MonthlyFigure::Undersupply;
    auto* chart = new QChart;
    chart->setTitle(undersupply ? QStringLiteral("Недоотпуск по месяцам, МВт*ч")
                                : QStringLiteral("Количество отключений по месяцам"));
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);

    auto* set = new QBarSet(undersupply ? QStringLiteral("Недоотпуск") : QStringLiteral("Отключений"));
    set->setColor(undersupply ? QColor(192, 80, 77) : QColor(79, 129, 189));
    QStringList categories;
    const bool oneYear = monthsOfOneYear(monthly);
    double maximum = 0;
    for (qsizetype i = 0; i < monthly.rows.size(); ++i) {
        const StatisticsRow& row = monthly.rows[i];
        const double value = undersupply ? row.undersupply : double(row.outages);
        *set << value;
        maximum = std::max(maximum, value);
        categories << shortMonthLabel(row.key, int(i), oneYear);
    }
    auto* series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(monthly.rows.size() <= 24);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsPrecision(undersupply ? 5 : 9);
    chart->addSeries(series);

    auto* axisX = new QBarCategoryAxis;
    axisX->append(categories);
    // Labels of many months stand upright instead of being cut short.
    if (categories.size() > 12 || !oneYear) axisX->setLabelsAngle(-90);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    axisY->setRange(0, maximum > 0 ? maximum * 1.15 : 1);
    axisY->setLabelFormat(undersupply ? QStringLiteral("%.1f") : QStringLiteral("%d"));
    axisY->applyNiceNumbers();
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    return chart;
}

QChart* BuildShareChart(const StatisticsResult& result, const QVector<StatisticsRow>& rows, const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignRight);

    QVector<StatisticsRow> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const StatisticsRow& a, const StatisticsRow& b) { return a.outages > b.outages; });
    auto* series = new QPieSeries;
    StatisticsRow others;
    others.key = QStringLiteral("прочие");
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (sorted[i].outages == 0) continue;
        if (i < kPieSlices)
            series->append(sorted[i].key + QStringLiteral(": ") + StatisticsNumber(result.outageShare(sorted[i]), 1) +
                               QStringLiteral(" %"),
                           double(sorted[i].outages));
        else
            others.add(sorted[i]);
    }
    if (others.outages > 0)
        series->append(
            others.key + QStringLiteral(": ") + StatisticsNumber(result.outageShare(others), 1) + QStringLiteral(" %"),
            double(others.outages));
    series->setPieSize(0.75);
    chart->addSeries(series);
    return chart;
}

void RenderChart(QChart& chart, QPainter& painter, const QRectF& target)
{
    // A chart lays itself out in scene coordinates; it is laid out at a screen
    // size of the target's proportions and scaled onto the device.
    QGraphicsScene scene;
    const bool owned = chart.scene() == nullptr;
    if (owned) scene.addItem(&chart);
    const double width = 1000;
    const double height = width * target.height() / std::max(1.0, target.width());
    chart.setGeometry(QRectF(0, 0, width, height));
    QGraphicsScene* chartScene = chart.scene();
    chartScene->setSceneRect(chart.geometry());
    chartScene->render(&painter, target, chart.geometry());
    if (owned) scene.removeItem(&chart);
}
