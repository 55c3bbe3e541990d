#pragma once
// Dates as the database pack stores and exchanges them: the text
// 'YYYY-MM-DD HH:MM:SS' (SQLite columns, PostgreSQL parameters and results),
// and Oracle's TO_DATE(text, mask) conversion for literals in statement texts.

#include "platform/day_date.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace sql_date_text {

// 'YYYY-MM-DD HH:MM:SS', to the nearest second.
QString fromDayDate(DayDate value);
// Accepts 'YYYY-MM-DD', optionally followed by ' ' or 'T' and HH:MM[:SS[.fff]];
// nullopt for anything else.
std::optional<DayDate> toDayDate(QStringView text);
std::optional<DayDate> toDayDate(QByteArrayView utf8);
// How the pack shows a date read as text: "DD.MM.YYYY", plus " hh:mm:ss"
// when the time of day is not midnight.
QString displayText(DayDate value);

// Oracle's TO_DATE: reads value by an Oracle format mask (DD, MM, YYYY, YY,
// RR, RRRR, HH, HH12, HH24, MI, SS; any other mask character is a separator,
// and any run of punctuation or blanks in the value matches a separator, as
// Oracle allows).  Missing trailing fields count as zero (time) or 1 (date).
// Result in the 'YYYY-MM-DD HH:MM:SS' form; nullopt when the value does not
// fit the mask or names an impossible date.
std::optional<QString> oracleToDate(const QString& value, const QString& mask);

}  // namespace sql_date_text
