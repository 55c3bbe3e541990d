#pragma once
// What one history row says changed, for people: the columns of its CHANGES
// (a JSON object {"COLUMN": [old, new]}) with their values as texts, and the
// time of the change in local time.

#include <QString>

class QDateTime;
#include <vector>

struct HistoryColumnChange {
    QString column;
    QString oldText, newText;  // empty for NULL
};

// Values as texts: numbers in the program's general form with a decimal
// comma, dates 'YYYY-MM-DD HH:MM:SS' as DD.MM.YYYY HH:MM:SS.
// In the order the columns stand in the table when known (the register's
// columns first), else by name.  An unreadable CHANGES gives no columns.
std::vector<HistoryColumnChange> HistoryColumnChanges(const QString& changes);

// CHANGED_AT ('YYYY-MM-DD HH:MM:SS', UTC) as local time DD.MM.YYYY HH:MM:SS;
// and the reverse for a local time, for filters.
QString HistoryLocalTimeText(const QString& changedAtUtc);
QString HistoryUtcText(const QDateTime& local);
