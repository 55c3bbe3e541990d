#pragma once
// The figures of a statistics table: one row per key of the breakdown, the
// total, and the outages left out because their switch-on precedes their
// switch-off (errors to correct, listed apart and never summed).

#include "platform/day_date.h"
#include "statistics/statistics_request.h"

#include <QString>
#include <QVector>

struct StatisticsRow {
    QString key;             // what the row counts: group, RES, month, cause, element or protection as shown
    qint64 outages = 0;      // outages switched off in the interval
    qint64 stillOff = 0;     // of them, not switched back on
    qint64 timed = 0;        // of them, with both switch-off and switch-on
    double hours = 0;        // total duration of the timed ones, in hours
    double undersupply = 0;  // MW*h; a missing amount counts as nothing

    double meanHours() const { return timed > 0 ? hours / double(timed) : 0; }
    void add(const StatisticsRow& other);
};

struct ReversedOutage {
    qint64 id = 0;
    int species = 0;
    DayDate off = 0;
    DayDate on = 0;
    QString resName;
    QString place;   // substation or line, display form
    QString feeder;  // display form
};

struct StatisticsResult {
    StatisticsRequest request;
    QVector<StatisticsRow> rows;
    StatisticsRow total;
    QVector<ReversedOutage> reversed;

    // Share of the whole, in percent (0 when the whole is 0).
    double outageShare(const StatisticsRow& row) const;
    double undersupplyShare(const StatisticsRow& row) const;
};

// The text a name, cause or protection is compared by: "#" line separators
// read as blanks, runs of blanks folded into one, no blanks at the ends,
// letters upper-cased (Cyrillic included) and "Ё" read as "Е".
QString FoldedKeyText(const QString& stored);
// The same text as shown: separators as blanks, blanks folded, case kept.
QString ShownKeyText(const QString& stored);

// The key shown for outages that name no group, RES, cause, element or
// protection (one row for all of them).
QString UnnamedKeyText();

// Rows of the element breakdown whose element was switched off at least
// minimum times in the interval (unnamed elements left out), most outages
// first.
QVector<StatisticsRow> RepeatedElements(const StatisticsResult& elementResult, int minimum = 3);

// Russian month name and year for a "YYYY-MM" key: "Январь 2026".
QString MonthKeyText(const QString& yearMonth);
