/*
 * Turns one history row's CHANGES JSON into old and new texts per column, and converts change
 * times between stored UTC text and shown local text. valueText formats each JSON value.
 * columnOrder ranks columns by the copied-table descriptions, so the output follows table order.
 * The time functions use the same two format strings as valueText.
 */
#include "db/history_changes.h"

#include "db/mirror_tables.h"
#include "platform/format_settings.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>

namespace {

const QString kStoredFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kShownFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

// Null or missing gives empty text, numbers use 15 significant digits, and booleans give "1" or
// "0". Strings shaped exactly like a stored date are re-shown day-first; anything else is returned
// unchanged.
QString valueText(const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined()) return {};
    if (value.isDouble()) {
        const double number = value.toDouble();
        return formatGeneralFloat(number, 15);
    }
    if (value.isBool()) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    const QString text = value.toString();
    static const QRegularExpression storedDate(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    if (storedDate.match(text).hasMatch()) {
        const QDateTime time = QDateTime::fromString(text, kStoredFormat);
        // A string of the right shape that is not a real time, such as month 13, fails to parse
        // and is returned unchanged.
        if (time.isValid()) return time.toString(kShownFormat);
    }
    return text;
}

// Where a column stands: its place in the first copied table that has it.
int columnOrder(const QString& column)
{
    // Each table gets a block of 100 ranks; column 3 of the second table ranks 103. Unknown
    // columns rank 1 << 20, after all known ones, and are then sorted by name.
    int base = 0;
    for (const MirrorTable& table : mirror_tables::all()) {
        const int index = table.columnIndex(column);
        if (index >= 0) return base + index;
        base += 100;
    }
    return 1 << 20;
}

}  // namespace

std::vector<HistoryColumnChange> HistoryColumnChanges(const QString& changes)
{
    std::vector<HistoryColumnChange> out;
    // Text that is not a JSON object gives an empty object, and so no columns.
    const QJsonObject object = QJsonDocument::fromJson(changes.toUtf8()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonArray pair = it.value().toArray();
        // Only an array with nulls in both places is skipped. A value that is not an array reads
        // as undefined and gives two empty texts.
        if (pair.at(0).isNull() && pair.at(1).isNull()) continue;  // an empty column of a first version
        out.push_back({it.key(), valueText(pair.at(0)), valueText(pair.at(1))});
    }
    std::stable_sort(out.begin(), out.end(), [](const HistoryColumnChange& a, const HistoryColumnChange& b) {
        const int left = columnOrder(a.column), right = columnOrder(b.column);
        return left != right ? left < right : a.column < b.column;
    });
    return out;
}

QString HistoryLocalTimeText(const QString& changedAtUtc)
{
    QDateTime time = QDateTime::fromString(changedAtUtc, kStoredFormat);
    // Text not in the stored form is returned as given.
    if (!time.isValid()) return changedAtUtc;
    // The parsed time is marked as UTC before conversion. For example, 21:30 UTC becomes 00:30 of
    // the next day on a UTC+3 machine.
    time.setTimeZone(QTimeZone::utc());
    return time.toLocalTime().toString(kShownFormat);
}

// The reverse conversion gives filter bounds in the same text form as the query's time column, so
// they compare correctly as strings.
QString HistoryUtcText(const QDateTime& local) { return local.toUTC().toString(kStoredFormat); }
