/*
 * Arithmetic on statistics rows and the text rules that rows are keyed and named by. ShownKeyText
 * cleans a stored text for display, FoldedShownText turns that display form into the form texts
 * are compared by, and FoldedKeyText chains the two; RepeatedElements and MonthKeyText shape a
 * finished result for its views.
 */
#include "statistics/statistics_result.h"

#include "statistics/text_folding.h"

#include <algorithm>

void StatisticsRow::add(const StatisticsRow& other)
{
    outages += other.outages;
    stillOff += other.stillOff;
    timed += other.timed;
    hours += other.hours;
    undersupply += other.undersupply;
}

// Example: a row of 3 outages in a total of 12 gives 25; when the total has no outages every share
// is 0 instead of a division by zero.
double StatisticsResult::outageShare(const StatisticsRow& row) const
{
    return total.outages > 0 ? 100.0 * double(row.outages) / double(total.outages) : 0;
}

double StatisticsResult::undersupplyShare(const StatisticsRow& row) const
{
    return total.undersupply != 0 ? 100.0 * row.undersupply / total.undersupply : 0;
}

QString ShownKeyText(const QString& stored)
{
    // One pass: "#" and every blank (as QString::simplified knows them) end a
    // word; words are joined by one space.
    QString text(stored.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(text.data());
    qsizetype length = 0;
    bool blank = false;
    // Example: "  ПС#Луч  2 " gives "ПС Луч 2". Leading blanks add nothing because length is still
    // 0, and a trailing blank only sets the flag.
    for (const QChar c : stored) {
        if (c == QLatin1Char('#') || c.isSpace()) {
            blank = true;
            continue;
        }
        if (blank && length > 0) to[length++] = u' ';
        blank = false;
        to[length++] = c.unicode();
    }
    text.truncate(length);
    return text;
}

QString FoldedShownText(const QString& shown)
{
    QString text = UpperFolded(shown);
    text.replace(QChar(0x0401), QChar(0x0415));  // Ё as Е
    return text;
}

QString FoldedKeyText(const QString& stored) { return FoldedShownText(ShownKeyText(stored)); }

QString UnnamedKeyText() { return QStringLiteral("(не указано)"); }

QVector<StatisticsRow> RepeatedElements(const StatisticsResult& elementResult, int minimum)
{
    QVector<StatisticsRow> rows;
    for (const StatisticsRow& row : elementResult.rows)
        if (row.outages >= minimum && row.key != UnnamedKeyText()) rows.push_back(row);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const StatisticsRow& a, const StatisticsRow& b) { return a.outages > b.outages; });
    return rows;
}

QString MonthKeyText(const QString& yearMonth)
{
    static const char* const names[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                        "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    // Example: "2026-03" gives "Март 2026", while "2026-3" (wrong size) or "2026-13" is returned
    // unchanged.
    const int month = yearMonth.mid(5, 2).toInt();
    if (yearMonth.size() != 7 || month < 1 || month > 12) return yearMonth;
    return QString::fromUtf8(names[month - 1]) + QLatin1Char(' ') + yearMonth.left(4);
}
