/*
 * Checks typed date and time text for its shape: separators are unified, parts are counted and
 * digit lengths checked, then dates go to day_date::parseDate for the calendar check and times are
 * rebuilt as a padded caption. The refusal texts quote what was typed above a hint naming the
 * accepted form.
 */
#include "editing/typed_date_time.h"

#include <QStringList>

namespace {

bool allDigits(const QString& text)
{
    // An empty part is refused, so «13..25» or «13.12.» fails.
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString quoted(const QString& typed) { return QStringLiteral("«") + typed + QStringLiteral("»"); }

}  // namespace

std::optional<DayDate> ReadTypedDate(const QString& text, int currentYear)
{
    QString normalized = text.trimmed();
    for (QChar separator : {QLatin1Char(','), QLatin1Char('/'), QLatin1Char('-')})
        normalized.replace(separator, QLatin1Char('.'));
    const QStringList parts = normalized.split(QLatin1Char('.'));
    // Two parts take the current year, e.g. «1/2» becomes «1.2»; a lone number or more than three
    // parts is refused.
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    for (const QString& part : parts)
        if (!allDigits(part)) return std::nullopt;
    if (parts[0].size() > 2 || parts[1].size() > 2) return std::nullopt;
    if (parts.size() == 3) {
        const QString& year = parts[2];
        if (year.size() != 2 && year.size() != 4) return std::nullopt;
        // With currentYear 2025 the four-digit window runs from 1975 to 2074.
        if (year.size() == 4 && (year.toInt() < currentYear - 50 || year.toInt() > currentYear + 49))
            return std::nullopt;
    }
    return day_date::parseDate(normalized, currentYear);
}

QString DateRefusalText(const QString& typed, int currentYear)
{
    const QString hint = QStringLiteral(
                             "Введите дату в виде ДД.ММ.ГГГГ или ДД.ММ.ГГ, например 13.12.2025 "
                             "(год от %1 до %2).")
                             .arg(currentYear - 50)
                             .arg(currentYear + 49);
    const QString shown = typed.trimmed();
    if (shown.isEmpty()) return hint;
    return QStringLiteral("Дата %1 не распознана.\n").arg(quoted(shown)) + hint;
}

std::optional<QString> ReadTypedTime(const QString& text)
{
    QString normalized = text.trimmed();
    normalized.replace(QLatin1Char('.'), QLatin1Char(':')).replace(QLatin1Char(','), QLatin1Char(':'));
    const QStringList parts = normalized.split(QLatin1Char(':'));
    if (parts.size() != 2) return std::nullopt;
    const QString& hours = parts[0];
    const QString& minutes = parts[1];
    // Minutes need exactly two digits, so «7:5» is refused rather than read as 7:05 or 7:50.
    if (!allDigits(hours) || hours.size() > 2 || !allDigits(minutes) || minutes.size() != 2) return std::nullopt;
    if (hours.toInt() > 23 || minutes.toInt() > 59) return std::nullopt;
    // «7.05» arrives here as «7:05» and leaves as «07:05».
    return hours.rightJustified(2, QLatin1Char('0')) + QLatin1Char(':') + minutes;
}

QString TimeRefusalText(const QString& typed)
{
    const QString hint = QStringLiteral("Введите время в виде ЧЧ:ММ, например 07:05.");
    const QString shown = typed.trimmed();
    // A lone ":" gets just the hint, as an empty entry does.
    if (shown.isEmpty() || shown == QStringLiteral(":")) return hint;
    return QStringLiteral("Время %1 не распознано.\n").arg(quoted(shown)) + hint;
}
