#pragma once
// The number and date conventions of the whole run, after Russian custom:
// decimal separator ',', date separator '.', time separator ':', long time
// "hh:mm:ss".  The short date format is a process-wide setting: start-up
// saves the one in force and sets "DD.MM.YYYY", exit restores the saved one.

#include <QChar>
#include <QString>
#include <optional>

QChar decimalSeparator();  // ','
QChar dateSeparator();     // '.'
QChar timeSeparator();     // ':'
QString longTimeFormat();  // "hh:mm:ss"

// The short date format in force ("dd.MM.yyyy" until start-up sets another).
QString shortDateFormat();
// Sets the short date format and returns the previous one.
QString setShortDateFormat(const QString& format);

// The general floating form: the shortest text with at most
// significantDigits significant digits, no trailing zeros, ',' as decimal
// separator; scientific form ("1,5E20", "1E-5") only when the decimal
// exponent exceeds the precision or the value is below 0.0001.
// 12.5 -> "12,5", 0 -> "0", 1/3 with 8 digits -> "0,33333333".
QString formatGeneralFloat(double value, int significantDigits);
// The same text written into out, which has room for kGeneralFloatChars
// characters; returns its length.  For callers that format many numbers.
inline constexpr int kGeneralFloatChars = 40;
qsizetype formatGeneralFloatTo(double value, int significantDigits, char16_t* out);

// Reads a typed number: blanks around it are ignored, ',' or '.' serves as
// decimal separator, an exponent is allowed.  Nothing for any other text,
// including infinities and NaN.
std::optional<double> parseFloatText(const QString& text);
