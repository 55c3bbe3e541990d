/*
 * Builds Qt Charts pictures from statistics results: a bar chart of one month figure per row, and
 * a pie of the outage shares of the rows. Every chart is allocated with new and handed to the
 * caller. SlicePalette gives both chart kinds their colours. RenderChart lays a chart out in the
 * device's points and draws it. Before drawing, it switches the chart to fixed print font sizes,
 * and these stay in effect afterwards.
 */
#include "statistics/forms/statistics_charts.h"

#include "statistics/statistics_sheet.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QLegend>
#include <QLocale>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

// Month rows are named "Январь 2026"; the axis shows "01.26" to stay narrow.
// "Январь 2026" as "янв" when the chart holds one year, "01.26" otherwise.
QString shortMonthLabel(const QString& key, int index, bool oneYear)
{
    // The long names, in calendar order, are matched against the first word of a row key; their
    // index selects the short name and the month number.
    static const QStringList names = {QStringLiteral("Январь"),  QStringLiteral("Февраль"), QStringLiteral("Март"),
                                      QStringLiteral("Апрель"),  QStringLiteral("Май"),     QStringLiteral("Июнь"),
                                      QStringLiteral("Июль"),    QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
                                      QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),  QStringLiteral("Декабрь")};
    static const QStringList shortNames = {QStringLiteral("янв"), QStringLiteral("фев"), QStringLiteral("мар"),
                                           QStringLiteral("апр"), QStringLiteral("май"), QStringLiteral("июн"),
                                           QStringLiteral("июл"), QStringLiteral("авг"), QStringLiteral("сен"),
                                           QStringLiteral("окт"), QStringLiteral("ноя"), QStringLiteral("дек")};
    // A key must be exactly two words. Anything else falls back to index + 1. Example: "Март 2026"
    // gives "мар" within one year and "03.26" otherwise.
    const QStringList parts = key.split(QLatin1Char(' '));
    const int month = parts.size() == 2 ? int(names.indexOf(parts[0])) : -1;
    if (month < 0) return QString::number(index + 1);
    if (oneYear) return shortNames[month];
    // The month is zero-padded to two digits, followed by the last two characters of the year
    // word.
    return QStringLiteral("%1.%2").arg(month + 1, 2, 10, QLatin1Char('0')).arg(parts[1].right(2));
}

// Compares the second word of every key. With no rows the result is true. A key without a second
// word leaves year empty, so the next row starts the comparison afresh.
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

// Numbers in the Russian form, fixed whatever the process locale.
void useRussianNumbers(QChart& chart)
{
    chart.setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // Localized numbers make the axis and bar labels follow the chart's locale rather than the C
    // format.
    chart.setLocalizeNumbers(true);
}

// A slice's name cut to what a legend line holds.
QString legendName(const QString& key)
{
    // Longer keys are cut to 37 characters, trimmed and ended with an ellipsis, so no legend name
    // exceeds 38 characters.
    constexpr int kLongest = 38;
    return key.size() <= kLongest ? key : key.left(kLongest - 1).trimmed() + QChar(0x2026);
}

void setFontSize(QFont& font, int size, bool bold = false)
{
    font.setPixelSize(size);
    font.setBold(bold);
}

// Chart texts in scene units: one unit is one point when rendered.
void setPrintFonts(QChart& chart)
{
    // Only the axes, series, bar sets and slices present at the call get the sizes: title 11 bold,
    // legend and axes 9, bar labels 8, slice labels 9. The call must therefore follow the chart's
    // construction.
    QFont title = chart.titleFont();
    setFontSize(title, 11, true);
    chart.setTitleFont(title);
    QFont legend = chart.legend()->font();
    setFontSize(legend, 9);
    chart.legend()->setFont(legend);
    for (QAbstractAxis* axis : chart.axes()) {
        QFont labels = axis->labelsFont();
        setFontSize(labels, 9);
        axis->setLabelsFont(labels);
        QFont axisTitle = axis->titleFont();
        setFontSize(axisTitle, 9);
        axis->setTitleFont(axisTitle);
    }
    for (QAbstractSeries* series : chart.series()) {
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
            for (QBarSet* set : bars->barSets()) {
                QFont labels = set->labelFont();
                setFontSize(labels, 8);
                set->setLabelFont(labels);
            }
        if (auto* pie = qobject_cast<QPieSeries*>(series))
            for (QPieSlice* slice : pie->slices()) {
                QFont labels = slice->labelFont();
                setFontSize(labels, 9);
                slice->setLabelFont(labels);
            }
    }
}

}  // namespace

QChart* BuildMonthlyChart(const StatisticsResult& monthly, MonthlyFigure figure)
{
    // One bar set holds one value per row, in row order. The category labels follow the same
    // order, so bar i sits under label i.
    const bool undersupply = figure == MonthlyFigure::Undersupply;
    auto* chart = new QChart;
    useRussianNumbers(*chart);
    chart->setTitle(undersupply ? QStringLiteral("Недоотпуск по месяцам, МВт·ч")
                                : QStringLiteral("Количество отключений по месяцам"));
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);

    auto* set = new QBarSet(undersupply ? QStringLiteral("Недоотпуск") : QStringLiteral("Отключений"));
    // Undersupply uses palette entry 2 and counts use entry 0, so the two monthly charts differ in
    // colour.
    set->setColor(undersupply ? SlicePalette().at(2) : SlicePalette().at(0));
    set->setLabelColor(Qt::black);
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
    series->setBarWidth(0.7);
    // Value labels are shown only for up to 24 bars.
    series->setLabelsVisible(monthly.rows.size() <= 24);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    // Labels over the bars as short as the figures allow: the whole units of
    // the highest bar (and one decimal below 100), so that they do not run
    // into their neighbours.
    const int digits = maximum >= 1 ? int(std::floor(std::log10(maximum))) + 1 : 1;
    // The precision counts significant digits. Examples: undersupply maximum 345.6 gives digits 3,
    // so 345.6 prints "346"; maximum 45.6 gives precision 3, so it prints "45,6"; a count maximum
    // of 7 gives precision 1.
    series->setLabelsPrecision(undersupply ? (maximum >= 100 ? digits : digits + 1) : std::max(digits, 1));
    // Labels of many months or of five-digit figures turn upright instead of
    // running into each other.
    if (monthly.rows.size() > 12 || digits >= 5) series->setLabelsAngle(-90);
    // The series is added to the chart before the axes are attached to it, as Qt Charts requires.
    chart->addSeries(series);

    auto* axisX = new QBarCategoryAxis;
    axisX->append(categories);
    // Labels of many months stand upright instead of being cut short.
    if (categories.size() > 12 || !oneYear) axisX->setLabelsAngle(-90);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    // Room above the highest bar for its label.
    axisY->setRange(0, maximum > 0 ? maximum * 1.2 : 1);
    // Nice numbers may raise the upper end. Example: a count maximum of 3 becomes 3.6, which
    // rounds up to a small whole value.
    axisY->applyNiceNumbers();
    // Count axes ending at 5 or less are widened to 0–5 with 6 ticks, so every tick falls on a
    // whole number.
    if (!undersupply && axisY->max() <= 5) {
        axisY->setRange(0, std::max(5.0, axisY->max()));
        axisY->setTickCount(6);
    }
    // Only undersupply axes below 10 show one decimal; counts always show whole numbers.
    const bool fractions = undersupply && axisY->max() < 10;
    axisY->setLabelFormat(fractions ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
    axisY->setTitleText(undersupply ? QStringLiteral("МВт·ч") : QStringLiteral("отключений"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    return chart;
}

QString ShareChartTitle(const StatisticsRequest& request)
{
    return QStringLiteral("Доли отключений: ") + BreakdownCaption(request.breakdown, request.species);
}

const QVector<QColor>& SlicePalette()
{
    // Tableau 10: clearly different hues of similar weight, readable on paper
    // and by most colour-blind readers.
    static const QVector<QColor> colours = {
        QColor(0x4E, 0x79, 0xA7), QColor(0xF2, 0x8E, 0x2B), QColor(0xE1, 0x57, 0x59), QColor(0x76, 0xB7, 0xB2),
        QColor(0x59, 0xA1, 0x4F), QColor(0xED, 0xC9, 0x48), QColor(0xB0, 0x7A, 0xA1), QColor(0x9C, 0x75, 0x5F),
    };
    return colours;
}

QColor OthersSliceColor() { return QColor(0xBA, 0xB0, 0xAC); }

// Rows without outages are dropped. The stable sort by falling count keeps rows with equal counts
// in their input order.
QChart* BuildShareChart(const StatisticsResult& result, const QVector<StatisticsRow>& rows, const QString& title)
{
    auto* chart = new QChart;
    useRussianNumbers(*chart);
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setShowToolTips(true);

    QVector<StatisticsRow> sorted;
    for (const StatisticsRow& row : rows)
        if (row.outages > 0) sorted.push_back(row);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const StatisticsRow& a, const StatisticsRow& b) { return a.outages > b.outages; });
    // Example: with 12 rows, 7 keep their own slice and 5 are summed into "прочие"; with 8 rows or
    // fewer every row keeps its slice.
    const qsizetype ownSlices = sorted.size() <= kPieSlices ? sorted.size() : kPieSlices - 1;
    StatisticsRow others;
    others.key = QStringLiteral("прочие");
    for (qsizetype i = ownSlices; i < sorted.size(); ++i) others.add(sorted[i]);
    sorted.resize(ownSlices);
    // The summed row is added only when rows were merged, because every sorted row has at least
    // one outage.
    if (others.outages > 0) sorted.push_back(others);

    const QLocale russian(QLocale::Russian, QLocale::Russia);
    auto* series = new QPieSeries;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const StatisticsRow& row = sorted[i];
        auto* slice =
            new QPieSlice(legendName(row.key) + QStringLiteral(": ") + StatisticsNumber(result.outageShare(row), 1) +
                              QStringLiteral(" % (") + russian.toString(row.outages) + QLatin1Char(')'),
                          double(row.outages));
        // The merged row, when present, is always the last slice.
        const bool isOthers = others.outages > 0 && i + 1 == sorted.size();
        // At most 8 own slices meet an 8-colour palette, so the modulo never repeats a colour
        // within one pie.
        slice->setColor(isOthers ? OthersSliceColor() : SlicePalette().at(i % SlicePalette().size()));
        slice->setBorderColor(Qt::white);
        series->append(slice);
    }
    series->setPieSize(0.8);
    chart->addSeries(series);
    return chart;
}

// A chart not yet in any scene is placed in a local scene for the call. A chart shown in a view
// keeps its own scene.
void RenderChart(QChart& chart, QPainter& painter, const QRectF& target)
{
    // A chart lays itself out in scene coordinates: at one unit per point of
    // the target its fonts, given in scene units, print at their sizes.
    QGraphicsScene scene;
    const bool owned = chart.scene() == nullptr;
    if (owned) scene.addItem(&chart);
    // The print sizes stay on the chart after rendering, including a chart shown on screen.
    setPrintFonts(chart);
    // The lower bound of 1 dpi keeps the division from being by zero.
    const double dpi = std::max(1, painter.device()->logicalDpiX());
    // The width is in points, at least 100. Example: 1654 device pixels at 200 dpi give 595.4
    // points; the height keeps the target's proportions.
    const double width = std::max(100.0, target.width() * 72.0 / dpi);
    const double height = width * target.height() / std::max(1.0, target.width());
    chart.setGeometry(QRectF(0, 0, width, height));
    QGraphicsScene* chartScene = chart.scene();
    // Setting the scene rectangle to the chart's geometry makes render map exactly the chart onto
    // target.
    chartScene->setSceneRect(chart.geometry());
    chartScene->render(&painter, target, chart.geometry());
    // The chart is taken out again before the local scene is destroyed, since a destroyed scene
    // deletes the items it holds.
    if (owned) scene.removeItem(&chart);
}
