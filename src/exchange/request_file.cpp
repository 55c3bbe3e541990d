/*
 * Reads mailed request files of "key: value" lines into an Undersupply record. ImportRequestFile
 * checks the size of the opened file and reads it. ApplyRequestBytes decodes the bytes and splits
 * them with RequestFileLines. ApplyRequestLine finds the key among the static keyRules table and
 * calls that rule's Setter. The first failing line stops the import, and the lines applied before
 * it stay in the record.
 */
#include "exchange/request_file.h"

#include "platform/format_settings.h"
#include "platform/text_codec.h"

#include <QFile>
#include <functional>
#include <optional>

namespace {

constexpr char16_t kEndOfFileMark = 26;
constexpr char16_t kLastSkippedCode = 32;

// Decimal integer as the original reader took it: leading blanks allowed,
// an optional sign, digits, nothing after them, within 32 bits.
std::optional<std::int32_t> parseInteger(const QString& value)
{
    // Qt's toLongLong overlooks surrounding whitespace, so this reader checks blanks itself: " 12"
    // gives 12 because leading spaces are skipped here, while "12 " and "\t12" are refused by the
    // isSpace checks below.
    qsizetype i = 0;
    while (i < value.size() && value[i] == u' ') ++i;
    const QString rest = value.mid(i);
    bool ok = false;
    const qlonglong number = rest.toLongLong(&ok, 10);
    if (!ok || rest.isEmpty() || rest.front().isSpace() || rest.back().isSpace() || number < INT32_MIN ||
        number > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

// An empty (or blank) value means "no date"; anything else must be a date.
std::optional<DayDate> parseOptionalDate(const QString& value)
{
    const QString trimmed = value.trimmed();
    // A blank value stores 0.0 as "no date", so "dt_otkl: " succeeds and clears the field rather
    // than failing.
    if (trimmed.isEmpty()) return 0.0;
    return day_date::parseDate(trimmed);
}

std::optional<DayDate> parseOptionalTime(const QString& value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) return 0.0;
    return day_date::parseTime(trimmed);
}

using Setter = std::function<bool(const QString& value, Undersupply& record)>;

// One known key: its name as compared against the text before ": ", and the Setter that converts
// and stores the value; a Setter returns false without touching the record.
struct KeyRule {
    const char16_t* key;
    Setter set;
    bool storedText = false;  // goes whole into one of the outage's text columns
};

Setter text(QString Undersupply::*field)
{
    return [field](const QString& value, Undersupply& r) {
        r.*field = value;
        return true;
    };
}

template <int N>
Setter boundedText(BoundedString<N> Undersupply::*field)
{
    return [field](const QString& value, Undersupply& r) {
        r.*field = value;
        return true;
    };
}

Setter date(DayDate Undersupply::*field, std::optional<DayDate> (*parse)(const QString&))
{
    return [field, parse](const QString& value, Undersupply& r) {
        const auto parsed = parse(value);
        if (parsed) r.*field = *parsed;
        return parsed.has_value();
    };
}

// The fourteen keys in the order the reader compares them.
const std::vector<KeyRule>& keyRules()
{
    // Built once on first use and shared by every later line.
    static const std::vector<KeyRule> rules = {
        {u"family", boundedText(&Undersupply::SenderName)},
        {u"species",
         [](const QString& value, Undersupply& r) {
             const auto species = parseInteger(value);
             if (species) r.Species = *species;
             return species.has_value();
         }},
        {u"gr_res", boundedText(&Undersupply::ResGroupName)},
        {u"res", boundedText(&Undersupply::ResName)},
        {u"dt_otkl", date(&Undersupply::DateOff, parseOptionalDate)},
        {u"vr_otkl", date(&Undersupply::TimeOff, parseOptionalTime)},
        {u"dt_vkl", date(&Undersupply::DateOn, parseOptionalDate)},
        {u"vr_vkl", date(&Undersupply::TimeOn, parseOptionalTime)},
        {u"nedootp",
         [](const QString& value, Undersupply& r) {
             // The form's amount field has no sign: a negative amount would
             // be shown, and saved, as a positive one.
             const auto amount = parseFloatText(value);
             // Conversion failure and a negative amount both leave PowerNotGiven as it was.
             if (!amount || *amount < 0) return false;
             r.PowerNotGiven = *amount;
             return true;
         }},
        {u"ps", text(&Undersupply::PodstText), true},
        {u"rp", text(&Undersupply::RpTpText), true},
        {u"fd", text(&Undersupply::FiderText), true},
        {u"rn", text(&Undersupply::RegionText), true},
        {u"prich", text(&Undersupply::ReasonText), true},
    };
    return rules;
}

}  // namespace

QString RequestFileErrorText() { return QStringLiteral("Ошибка чтения файла заявки"); }

QStringList RequestFileLines(const QString& text)
{
    QStringList lines;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        while (i < n && text[i].unicode() <= kLastSkippedCode && text[i].unicode() != kEndOfFileMark) ++i;
        if (i >= n || text[i].unicode() == kEndOfFileMark) break;
        // Only CR or LF ends a line; tabs and trailing spaces stay in it.
        qsizetype end = i;
        while (end < n && text[end] != u'\r' && text[end] != u'\n') ++end;
        lines << text.mid(i, end - i);
        i = end;
    }
    return lines;
}

QString RequestTextTooLongText(const QString& key)
{
    return QStringLiteral(
               "В файле заявки текст «%1» длиннее %2 символов: в ведомость он не поместится, "
               "файл не прочитан до конца.")
        .arg(key)
        .arg(kRequestTextLimit);
}

QString RequestFileTooLargeText(const QString& path)
{
    return QStringLiteral("Файл заявки %1 больше 1 МБ. Заявка так велика быть не может; файл не прочитан.").arg(path);
}

bool ApplyRequestLine(const QString& line, Undersupply& record, QString* problem)
{
    const qsizetype split = line.indexOf(QStringLiteral(": "));
    // Lines without the separator, comments for example, are accepted and ignored.
    if (split < 0) return true;
    const QString key = line.left(split);
    const QString value = line.mid(split + 2);
    for (const KeyRule& rule : keyRules()) {
        if (key != QStringView(rule.key)) continue;
        // Characters, as the database counts them, not UTF-16 units.
        if (rule.storedText && value.size() > kRequestTextLimit && value.toUcs4().size() > kRequestTextLimit) {
            if (problem) *problem = RequestTextTooLongText(key);
            return false;
        }
        // Only text rules can fail on length; the other rules fail only through their Setter.
        if (!rule.set(value, record)) return false;
    }
    return true;
}

bool ApplyRequestBytes(const QByteArray& bytes, Undersupply& record, QString* problem)
{
    for (const QString& line : RequestFileLines(decodeExternalText(bytes)))
        if (!ApplyRequestLine(line, record, problem)) return false;
    return true;
}

bool ImportRequestFile(const QString& path, Undersupply& record, QString* error)
{
    QFile file(path);
    QString problem;
    bool ok = file.open(QIODevice::ReadOnly);
    if (ok) {
        // The size of the file opened (not of the name, which may change),
        // and never more than the limit read: a huge file is refused unread.
        const QByteArray bytes = file.size() > kRequestFileLimit ? QByteArray() : file.read(kRequestFileLimit + 1);
        if (file.size() > kRequestFileLimit || bytes.size() > kRequestFileLimit) {
            problem = RequestFileTooLargeText(path);
            ok = false;
        } else {
            // A read error gives the generic message because problem stays empty.
            ok = file.error() == QFileDevice::NoError && ApplyRequestBytes(bytes, record, &problem);
        }
    }
    if (!ok && error) *error = problem.isEmpty() ? RequestFileErrorText() : problem;
    return ok;
}
