/*
 * Turns a StatisticsResult into texts and lays those texts out twice: as an XlsSheet with typed
 * cells and as semicolon-separated CSV bytes. Both layouts share the title, caption, row, summary
 * and error-list builders, so they show the same strings. shownRows picks either all rows or only
 * the repeated elements, and the total row is summed from the rows actually shown. Figures go
 * through StatisticsNumber, so their text depends only on the value and the number of decimals.
 */
#include "statistics/statistics_sheet.h"

#include "editing/interval_rules.h"
#include "platform/format_settings.h"
#include "register/outage_kinds.h"

#include <QRegularExpression>
#include <cmath>

namespace {

QVector<XlsCell> cells(const QStringList& texts, bool bold = false)
{
    QVector<XlsCell> row;
    for (const QString& text : texts) row.push_back({text, bold});
    return row;
}

// A row of the table: the first column names the row, the others are
// figures ("12", "3,75") that the spreadsheet gets as numbers, so that its
// users can sum and chart them.
QVector<XlsCell> figureCells(const QStringList& texts, bool bold)
{
    // Only texts that read as a whole number or a comma decimal get a number. Column 0, the row's
    // name, is never converted, so a name like "10" stays text.
    static const QRegularExpression figure(QStringLiteral("^-?\\d+(,\\d+)?$"));
    QVector<XlsCell> row = cells(texts, bold);
    for (qsizetype c = 1; c < row.size(); ++c) {
        if (!figure.match(row[c].text).hasMatch()) continue;
        bool ok = false;
        const double value = QString(row[c].text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok) row[c].number = value;
    }
    return row;
}

QString csvField(const QString& text)
{
    // A field is quoted only when it holds a semicolon, a quote or a line feed, and inner quotes
    // are doubled: a"b;c is written as "a""b;c".
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString byText(StatisticsBreakdown breakdown)
{
    switch (breakdown) {
        case StatisticsBreakdown::Group:
            return QStringLiteral("по ЭС (группам РЭС)");
        case StatisticsBreakdown::Res:
            return QStringLiteral("по РЭС");
        case StatisticsBreakdown::Month:
            return QStringLiteral("по месяцам");
        case StatisticsBreakdown::Cause:
            return QStringLiteral("по причинам");
        case StatisticsBreakdown::Element:
            return QStringLiteral("по элементам сети");
        case StatisticsBreakdown::Protection:
            return QStringLiteral("по защитам");
    }
    return {};
}

QVector<StatisticsRow> shownRows(const StatisticsResult& result, bool repeated)
{
    // The repeated view keeps the element rows with at least three outages, the default minimum of
    // RepeatedElements, most outages first.
    return repeated ? RepeatedElements(result) : result.rows;
}

}  // namespace

QString StatisticsNumber(double value, int decimals)
{
    // Whole numbers of the last shown decimal, so that the text depends on
    // nothing but the value (no process locale, no printf).
    qint64 unit = 1;
    // unit is 10 to the power decimals. With decimals 2 it is 100, so 3.749 scales to 374.9 and
    // rounds to 375.
    for (int i = 0; i < decimals; ++i) unit *= 10;
    const double scaled = std::round(value * double(unit));
    // Infinities, NaN and values too large to fit a qint64 exactly fall back to formatGeneralFloat
    // with 15 digits.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9e15) return formatGeneralFloat(value, 15);
    const qint64 whole = qint64(scaled);
    // A value that rounds to zero, such as 0.004 with two decimals, prints as "0" with no sign and
    // no fraction.
    if (whole == 0) return QStringLiteral("0");
    const qint64 magnitude = whole < 0 ? -whole : whole;
    QString text = (whole < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / unit);
    // For 375 with unit 100 the whole part is 3 and the remainder 75 is padded to two digits.
    // Trailing zeros are chopped, so 3.5 gives "3", the separator and "5", and 2.0 gives just "2".
    // With decimals 0 the remainder is always 0 and is chopped away.
    QString fraction = QString::number(magnitude % unit).rightJustified(decimals, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    if (!fraction.isEmpty()) text += decimalSeparator() + fraction;
    return text;
}

QString StatisticsPageText(int species)
{
    return IsValidSpecies(species) ? PageTitle(species) : QStringLiteral("все страницы");
}

QString StatisticsPageText(const StatisticsRequest& request)
{
    // The protection breakdown over all pages gets its own wording. Any other request names its
    // page, or all pages.
    if (request.breakdown == StatisticsBreakdown::Protection && !IsValidSpecies(request.species))
        return QStringLiteral("страницы с защитой (трансформаторы, шины ПС)");
    return StatisticsPageText(request.species);
}

QString StatisticsTitle(const StatisticsRequest& request, bool repeated)
{
    // The repeated view's wording replaces the breakdown's; its "3" matches the default minimum of
    // RepeatedElements.
    const QString what = repeated ? QStringLiteral("повторные отключения (3 и более раз)") : byText(request.breakdown);
    return QStringLiteral("Статистика отключений: ") + StatisticsPageText(request) + QStringLiteral(", ") + what +
           QStringLiteral("  (") + IntervalStripText(request.intervalStart, request.intervalEnd) + QStringLiteral(")");
}

QStringList StatisticsCaptions(const StatisticsRequest& request)
{
    // The eight captions follow the order of the row texts built below. Only the first depends on
    // the breakdown and the page.
    return {BreakdownCaption(request.breakdown, request.species),
            QStringLiteral("Отключений"),
            QStringLiteral("Не включено"),
            QStringLiteral("Длительность, ч"),
            QStringLiteral("Средняя длительность, ч"),
            QStringLiteral("Недоотпуск, МВт·ч"),
            QStringLiteral("Доля отключений, %"),
            QStringLiteral("Доля недоотпуска, %")};
}

QVector<QStringList> StatisticsRowTexts(const StatisticsResult& result, const QVector<StatisticsRow>& rows)
{
    auto texts = [&](const StatisticsRow& row) {
        return QStringList{row.key,
                           QString::number(row.outages),
                           QString::number(row.stillOff),
                           StatisticsNumber(row.hours, 2),
                           StatisticsNumber(row.meanHours(), 2),
                           StatisticsNumber(row.undersupply, 3),
                           StatisticsNumber(result.outageShare(row), 1),
                           StatisticsNumber(result.undersupplyShare(row), 1)};
    };
    QVector<QStringList> lines;
    // The total is summed from the rows passed in, not taken from result.total. In the repeated
    // view Итого therefore covers only the shown rows, while the share columns still divide by the
    // whole result's total.
    StatisticsRow total;
    for (const StatisticsRow& row : rows) {
        lines.push_back(texts(row));
        total.add(row);
    }
    total.key = QStringLiteral("Итого");
    lines.push_back(texts(total));
    return lines;
}

QVector<QStringList> StatisticsRowTexts(const StatisticsResult& result)
{
    return StatisticsRowTexts(result, result.rows);
}

QString StatisticsSummary(const StatisticsResult& result)
{
    // Uses result.total, so the summary counts every outage of the result even when the table
    // shows only repeated elements.
    QString text = QStringLiteral("Количество отключений ") + QString::number(result.total.outages) +
                   QStringLiteral(", не включено ") + QString::number(result.total.stillOff) +
                   QStringLiteral(", суммарный недоотпуск ") + StatisticsNumber(result.total.undersupply, 3) +
                   QStringLiteral(" МВт·ч");
    if (!result.reversed.isEmpty())
        text += QStringLiteral("; не учтено записей с включением раньше отключения: ") +
                QString::number(result.reversed.size());
    return text;
}

QString ReversedHeading() { return QStringLiteral("Ошибки: включение раньше отключения (не учтены в таблице)"); }

QStringList ReversedCaptions()
{
    return {QStringLiteral("Номер записи"), QStringLiteral("Страница"), QStringLiteral("Отключение"),
            QStringLiteral("Включение"),    QStringLiteral("РЭС"),      QStringLiteral("Объект"),
            QStringLiteral("Фидер")};
}

QVector<QStringList> ReversedRowTexts(const StatisticsResult& result)
{
    QVector<QStringList> lines;
    for (const ReversedOutage& o : result.reversed)
        lines.push_back({QString::number(o.id), PageCaption(o.species).trimmed(),
                         day_date::formatShort(o.off) + QLatin1Char(' ') + day_date::formatTime(o.off),
                         day_date::formatShort(o.on) + QLatin1Char(' ') + day_date::formatTime(o.on), o.resName,
                         o.place, o.feeder});
    return lines;
}

XlsSheet BuildStatisticsSheet(const StatisticsResult& result, bool repeated)
{
    XlsSheet sheet;
    // &P and &N are the spreadsheet footer codes for the page number and the page count.
    sheet.pageFooter = QStringLiteral("Page &P of &N");
    sheet.rows.push_back(cells({StatisticsTitle(result.request, repeated)}));
    sheet.rows.push_back({});
    // captionRow and lastDataRow mark the span from the captions to the total row that is handed
    // to XlsColumnWidthsFromContent.
    const int captionRow = int(sheet.rows.size());
    sheet.rows.push_back(cells(StatisticsCaptions(result.request), true));
    const QVector<QStringList> lines = StatisticsRowTexts(result, shownRows(result, repeated));
    // Only the last line, the total, is bold.
    for (qsizetype i = 0; i < lines.size(); ++i) sheet.rows.push_back(figureCells(lines[i], i + 1 == lines.size()));
    const int lastDataRow = int(sheet.rows.size()) - 1;
    sheet.rows.push_back({});
    sheet.rows.push_back(cells({StatisticsSummary(result)}));
    if (!result.reversed.isEmpty()) {
        sheet.rows.push_back({});
        sheet.rows.push_back(cells({ReversedHeading()}, true));
        sheet.rows.push_back(cells(ReversedCaptions(), true));
        // The record number, the switch-off and the switch-on as typed cells.
        const QVector<QStringList> lines = ReversedRowTexts(result);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVector<XlsCell> row = cells(lines[i]);
            const ReversedOutage& o = result.reversed[i];
            // Columns 0, 2 and 3 keep their text but also carry the record id and the two DayDate
            // values as numbers, with the dates in date-time format. Index i matches
            // result.reversed because ReversedRowTexts builds one line per reversed outage, in
            // order.
            row[0].number = double(o.id);
            row[2].number = o.off;
            row[2].format = XlsNumberFormat::DateTime;
            row[3].number = o.on;
            row[3].format = XlsNumberFormat::DateTime;
            sheet.rows.push_back(row);
        }
    }
    sheet.columnWidths = XlsColumnWidthsFromContent(sheet.rows, captionRow, lastDataRow);
    return sheet;
}

QByteArray StatisticsCsv(const StatisticsResult& result, bool repeated)
{
    QStringList out;
    auto line = [&](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields) quoted << csvField(f);
        out << quoted.join(QLatin1Char(';'));
    };
    // Unlike the sheet, the CSV has no empty separating lines, and its figures stay as
    // comma-decimal texts.
    line({StatisticsTitle(result.request, repeated)});
    line(StatisticsCaptions(result.request));
    for (const QStringList& l : StatisticsRowTexts(result, shownRows(result, repeated))) line(l);
    line({StatisticsSummary(result)});
    if (!result.reversed.isEmpty()) {
        line({ReversedHeading()});
        line(ReversedCaptions());
        for (const QStringList& l : ReversedRowTexts(result)) line(l);
    }
    // Every line ends with CRLF, the last one included, and the text is encoded as UTF-8.
    return (out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}
