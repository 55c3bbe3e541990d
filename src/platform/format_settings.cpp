#include "platform/format_settings.h"

#include <QMutex>
#include <QMutexLocker>
#include <charconv>
#include <cmath>
#include <string>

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
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const int precision = significantDigits < 1 ? 1 : (significantDigits > 17 ? 17 : significantDigits);
    if (value == 0) return QStringLiteral("0");

    // to_chars rounds to the requested number of significant digits and tells
    // the decimal exponent: "d.ddddde+XX".  Unlike printf it ignores the
    // process locale, which under a Russian desktop would write "d,dddd".
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, precision - 1);
    const std::string text(buffer, written.ptr);
    const auto ePos = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i)
        if (text[i] >= '0' && text[i] <= '9') digits += text[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // exponent counts the digits before the decimal point: value = 0.digits * 10^exponent
    int exponent = 0;
    const char* exponentText = text.c_str() + ePos + 1;
    if (*exponentText == '+') ++exponentText;
    std::from_chars(exponentText, text.c_str() + text.size(), exponent);
    exponent += 1;

    QString result = value < 0 ? QStringLiteral("-") : QString();
    const QString digitText = QString::fromLatin1(digits.c_str());
    if (exponent > precision || exponent < -3) {
        result += digitText.left(1);
        if (digitText.size() > 1) result += decimalSeparator() + digitText.mid(1);
        result += QLatin1Char('E') + QString::number(exponent - 1);
    } else if (exponent <= 0) {
        result += QLatin1Char('0') + QString(decimalSeparator()) + QString(-exponent, QLatin1Char('0')) + digitText;
    } else if (exponent >= digitText.size()) {
        result += digitText + QString(exponent - digitText.size(), QLatin1Char('0'));
    } else {
        result += digitText.left(exponent) + decimalSeparator() + digitText.mid(exponent);
    }
    return result;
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
