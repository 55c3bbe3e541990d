#include "platform/format_settings.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

QMutex& formatMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& shortDateFormatValue()
{
    static QString value = QStringLiteral("dd.MM.yyyy");
    return value;
}

}  // namespace

QChar decimalSeparator() { return QLatin1Char(','); }
QChar dateSeparator() { return QLatin1Char('.'); }
QChar timeSeparator() { return QLatin1Char(':'); }
QString longTimeFormat() { return QStringLiteral("hh:mm:ss"); }

QString shortDateFormat()
{
    QMutexLocker lock(&formatMutex());
    return shortDateFormatValue();
}

QString setShortDateFormat(const QString& format)
{
    QMutexLocker lock(&formatMutex());
    QString previous = shortDateFormatValue();
    shortDateFormatValue() = format;
    return previous;
}

QString formatGeneralFloat(double value, int significantDigits)
{
    char16_t text[kGeneralFloatChars];
    const qsizetype length = formatGeneralFloatTo(value, significantDigits, text);
    return QString(reinterpret_cast<const QChar*>(text), length);
}

qsizetype formatGeneralFloatTo(double value, int significantDigits, char16_t* out)
{
    qsizetype n = 0;
    const auto put = [&](char c) { out[n++] = char16_t(c); };
    const auto putText = [&](const char* text) {
        while (*text) put(*text++);
    };
    if (std::isnan(value)) {
        putText("NAN");
        return n;
    }
    if (std::isinf(value)) {
        putText(value < 0 ? "-INF" : "INF");
        return n;
    }
    const int precision = significantDigits < 1 ? 1 : (significantDigits > 17 ? 17 : significantDigits);
    if (value == 0) {
        put('0');
        return n;
    }

    // to_chars rounds to the requested number of significant digits and tells
    // the decimal exponent: "d.ddddde+XX".  Unlike printf it ignores the
    // process locale, which under a Russian desktop would write "d,dddd".
    //
    // The shortest form that reads back as the value is much quicker to make.
    // With at most 15 significant digits it is also the rounded form: a double
    // lies far closer to it than half a unit of the 15th digit.
    char buffer[64];
    const char* end =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
    const char* ePos = std::find(static_cast<const char*>(buffer), end, 'e');
    const auto shortestDigits =
        std::count_if(static_cast<const char*>(buffer), ePos, [](char c) { return c >= '0' && c <= '9'; });
    if (precision > 15 || shortestDigits > precision) {
        end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                            precision - 1)
                  .ptr;
        ePos = std::find(static_cast<const char*>(buffer), end, 'e');
    }
    char digits[24];
    int digitCount = 0;
    for (const char* p = buffer; p < ePos; ++p)
        if (*p >= '0' && *p <= '9') digits[digitCount++] = *p;
    while (digitCount > 1 && digits[digitCount - 1] == '0') --digitCount;
    // exponent counts the digits before the decimal point: value = 0.digits * 10^exponent
    int exponent = 0;
    const char* exponentText = ePos + 1;
    if (exponentText < end && *exponentText == '+') ++exponentText;
    std::from_chars(exponentText, end, exponent);
    exponent += 1;

    const char16_t separator = decimalSeparator().unicode();
    const auto putDigits = [&](int from, int to) {
        for (int i = from; i < to; ++i) put(digits[i]);
    };
    if (value < 0) put('-');
    if (exponent > precision || exponent < -3) {
        putDigits(0, 1);
        if (digitCount > 1) {
            out[n++] = separator;
            putDigits(1, digitCount);
        }
        put('E');
        char exponentDigits[16];
        const char* exponentEnd =
            std::to_chars(exponentDigits, exponentDigits + sizeof exponentDigits, exponent - 1).ptr;
        for (const char* p = exponentDigits; p < exponentEnd; ++p) put(*p);
    } else if (exponent <= 0) {
        put('0');
        out[n++] = separator;
        for (int i = 0; i < -exponent; ++i) put('0');
        putDigits(0, digitCount);
    } else if (exponent >= digitCount) {
        putDigits(0, digitCount);
        for (int i = digitCount; i < exponent; ++i) put('0');
    } else {
        putDigits(0, exponent);
        out[n++] = separator;
        putDigits(exponent, digitCount);
    }
    return n;
}

std::optional<double> parseFloatText(const QString& text)
{
    QString normalized = text.trimmed();
    if (normalized.isEmpty()) return std::nullopt;
    // Only digits, one sign, one separator and an exponent may appear; this
    // keeps out "inf", "nan" and hexadecimal forms.
    for (QChar c : normalized) {
        const char ch = c.toLatin1();
        const bool allowed =
            (ch >= '0' && ch <= '9') || ch == ',' || ch == '.' || ch == '+' || ch == '-' || ch == 'e' || ch == 'E';
        if (!allowed) return std::nullopt;
    }
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}
