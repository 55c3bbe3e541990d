/*
 * Converts the fault-distance form's values to and from the five "#"-joined lines of an outage's
 * REGION_OFF text, and computes the relative error. Reading goes through FaultLocationLinesOf,
 * then FaultFieldsFromLines with ReadStoredNumber. Writing goes through FaultLocationLines with
 * StoredNumberForm, then JoinFaultLocationLines. Each stored line is a label ending in two blanks
 * followed by the value, and FaultLineValue finds the value by those blanks.
 */
#include "exchange/fault_distance.h"

#include "platform/format_settings.h"

#include <charconv>
#include <cmath>

namespace {

// Each label ends with the two blanks that FaultLineValue splits on, so no label may contain two
// blanks of its own.
const QString kLabels[kTextLineCount] = {
    QStringLiteral("Фаза:  "),      QStringLiteral("Общ.длина:  "), QStringLiteral("Расчетное:  "),
    QStringLiteral("Действит.:  "), QStringLiteral("Погрешн.:  "),
};

QString digitsOf(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') digits += c;
    return digits;
}

bool isBlank(const QString& line) { return line.trimmed().isEmpty(); }

// A field's number in extended precision; nothing when it is unreadable.
std::optional<long double> fieldValue(const QString& fieldText)
{
    // Blanks become zeros, and only the first comma becomes a point; any other character,
    // including a second comma, makes the field unreadable. "  5,5 " reads as 5.5.
    QString text = FillFieldBlanks(fieldText).trimmed();
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0) text[comma] = u'.';
    if (text.isEmpty() || text == QStringLiteral(".")) return std::nullopt;
    for (QChar c : text)
        if (!(c.isDigit() || c == u'.')) return std::nullopt;
    // from_chars reads '.' whatever the process locale says (strtold would
    // expect ',' on a Russian desktop and stop at the '.').
    const QByteArray latin = text.toLatin1();
    long double value = 0;
    const char* end = latin.constData() + latin.size();
    const auto read = std::from_chars(latin.constData(), end, value);
    // A second point stops from_chars before the end, so "1.2.3" is refused rather than read as
    // 1.2.
    if (read.ec != std::errc() || read.ptr != end) return std::nullopt;
    return value;
}

}  // namespace

QString FillFieldBlanks(const QString& fieldText)
{
    QString filled = fieldText;
    filled.replace(u' ', u'0');
    return filled;
}

QString StoredNumberForm(const QString& fieldText)
{
    QString text = fieldText.trimmed();
    qsizetype start = 0;
    while (start < text.size() && text[start] == u'0') ++start;
    text = text.mid(start);
    while (!text.isEmpty() && text.back() == u'0') text.chop(1);
    return text;
}

QString FaultLineValue(const QString& line)
{
    const qsizetype blanks = line.indexOf(QStringLiteral("  "));
    return blanks < 0 ? line : line.mid(blanks + 2);
}

QString ReadStoredNumber(const QString& line)
{
    const QString value = FaultLineValue(line);
    const qsizetype comma = value.indexOf(u',');
    QString whole = comma < 0 ? QString() : digitsOf(value.left(comma));
    // At most two fraction digits are kept, and the whole part is not cut: "1234,567" gives
    // "1234,56".
    QString fraction = digitsOf(comma < 0 ? value : value.mid(comma + 1)).left(2);
    whole = whole.rightJustified(3, u'0');
    fraction = fraction.leftJustified(2, u'0');
    return whole + u',' + fraction;
}

TextLines FaultLocationLinesOf(const QString& regionText)
{
    TextLines lines;
    QString rest = regionText;
    for (int i = 0; i < kTextLineCount; ++i) {
        const qsizetype cut = rest.indexOf(u'#');
        // The split stops at a text that starts with "#" (an empty line) or runs out of "#" before
        // the fifth line; the lines not reached stay empty. "####" therefore gives five empty
        // lines.
        if (cut == 0 || (cut < 0 && i < kTextLineCount - 1)) break;
        if (i == kTextLineCount - 1) {
            lines[i] = rest;
            break;
        }
        lines[i] = rest.left(cut);
        rest = rest.mid(cut + 1);
    }
    return lines;
}

FaultDistanceFields FaultFieldsFromLines(const TextLines& lines)
{
    FaultDistanceFields fields;
    if (!isBlank(lines[0])) fields.phase = FaultLineValue(lines[0]);
    QString* numbers[] = {&fields.length, &fields.computed, &fields.actual};
    for (int i = 0; i < 3; ++i)
        if (!isBlank(lines[i + 1])) *numbers[i] = ReadStoredNumber(lines[i + 1]);
    if (!isBlank(lines[4])) {
        fields.errorText = FaultLineValue(lines[4]);
        // Drops the last two characters, which FaultLocationLines writes as " %".
        fields.errorText.chop(2);  // the " %"
    }
    return fields;
}

std::array<QString, kTextLineCount> FaultLocationLines(const FaultDistanceFields& fields)
{
    const QString values[kTextLineCount] = {
        fields.phase,
        StoredNumberForm(fields.length),
        StoredNumberForm(fields.computed),
        StoredNumberForm(fields.actual),
        fields.errorText + QStringLiteral(" %"),
    };
    std::array<QString, kTextLineCount> lines;
    // An empty error still stores its label and " %", which FaultFieldsFromLines strips again on
    // reading.
    for (int i = 0; i < kTextLineCount; ++i) lines[i] = (kLabels[i] + values[i]).left(kTextLineCapacity);
    return lines;
}

QString JoinFaultLocationLines(const std::array<QString, kTextLineCount>& lines)
{
    QStringList parts(lines.begin(), lines.end());
    return parts.join(u'#');
}

std::optional<QString> ComputeFaultError(const QString& length, const QString& computed, const QString& actual)
{
    const auto l = fieldValue(length);
    const auto p = fieldValue(computed);
    const auto f = fieldValue(actual);
    // A zero length would divide by zero; a zero computed or actual distance is treated as a
    // missing value as well.
    if (!l || !p || !f || *l == 0 || *p == 0 || *f == 0) return std::nullopt;
    long double error = std::fabs(*p - *f) * 100 / *l;
    // Cuts toward zero rather than rounding: length 150, computed 12 and actual 11 give 1 * 100 /
    // 150 = 0.666..., which is cut to 0.66, not 0.67.
    error = std::trunc(error * 100) / 100;
    return formatGeneralFloat(static_cast<double>(error), 15);
}

QString FaultMissingInputText() { return QStringLiteral("Вы не задали все значения для расчета пограшности."); }

std::optional<QString> FaultPhaseError(const QString& phase)
{
    if (!phase.contains(u'#')) return std::nullopt;
    return QStringLiteral("Фаза не может содержать символ «#».\nЗапись не сохранена.");
}
