#pragma once
// What a person types into the date and time dialogs of the entry form, read
// the way it is meant, or refused with a message that names the expected
// form: a typed value is never replaced by another one.

#include "platform/day_date.h"

#include <QString>
#include <optional>

// A date typed as day, month and year: "13.12.2025", "13.12.25" or
// "1.2.25"; "," (the keypad's decimal key), "/" and "-" serve as "." too, and
// "13.12" means this year.  A two-digit year is placed within 50 years before
// and 49 after currentYear; a four-digit year must lie in that window as well,
// since the form's buttons show the year with two digits.  Whole days, or
// nothing for any other text and for impossible dates such as 31.02.25.
std::optional<DayDate> ReadTypedDate(const QString& text, int currentYear);

// The message that refuses a typed date.
QString DateRefusalText(const QString& typed, int currentYear);

// A time typed as hours and minutes: "7:05" or "07:05" ("." and "," serve as
// ":" too); hours 0 to 23, minutes two digits, 00 to 59.  The caption to
// show, "hh:mm" ("07:05"), or nothing for any other text.
std::optional<QString> ReadTypedTime(const QString& text);

// The message that refuses a typed time.
QString TimeRefusalText(const QString& typed);
