/*
 * Moves an outage between the working record and the entry form's plain values. Helpers turn
 * stored texts (lines each ended by "#") into form lines and back, and field texts into amounts
 * and day dates. EditRecord chains them from form to record, stopping at the first unreadable date
 * or time, and RecordEditRegister writes the record back into the form without any check.
 */
#include "editing/transfer_rules.h"

#include "platform/format_settings.h"

#include <cmath>

QStringList FillLinesFromText(const QString& text)
{
    QStringList lines;
    // Splitting «A##B#» yields «A», «», «B», «»; the empty pieces are skipped, so a doubled or
    // final "#" adds no line.
    for (const QString& piece : text.split(QLatin1Char('#')))
        if (!piece.isEmpty()) lines.append(piece);
    return lines;
}

QStringList PlainTextLines(const QString& plainText)
{
    if (plainText.isEmpty()) return {};
    QStringList lines = plainText.split(QLatin1Char('\n'));
    // Only one trailing empty piece is dropped: «A\nB\n» gives «A», «B», while «A\n\n» keeps «A»,
    // «».
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QString JoinTextLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1Char('#');
    }
    return text;
}

TextLines LineListOf(const QStringList& lines)
{
    TextLines list;
    // Lines past the fifth are dropped, each assignment into a BoundedString keeps at most 35
    // characters, and unfilled slots stay empty.
    for (int i = 0; i < kTextLineCount && i < lines.size(); ++i) list[i] = lines[i];
    return list;
}

std::optional<double> ParseAmountText(const QString& fieldText)
{
    // Blanks in the sense of the original trimming: every character up to
    // the space.
    qsizetype first = 0, last = fieldText.size();
    while (first < last && fieldText.at(first).unicode() <= 0x20) ++first;
    while (last > first && fieldText.at(last - 1).unicode() <= 0x20) --last;
    QString text = fieldText.mid(first, last - first);
    if (text.isEmpty()) return 0.0;
    // Inner blanks are read as zeros, so «12, 5» becomes «12,05».
    text.replace(QLatin1Char(' '), QLatin1Char('0'));
    if (text.contains(QLatin1Char('.'))) return std::nullopt;  // "," is the one decimal separator
    return parseFloatText(text);
}

QString FormatAmountText(double value)
{
    // Seven significant digits first, then two decimals; what rounds to
    // zero shows as «0,00», never «-0,00».
    double rounded = QString::number(value, 'g', 7).toDouble();
    if (std::fabs(rounded) < 0.005) rounded = 0;
    QString text = QString::number(rounded, 'f', 2);
    text.replace(QLatin1Char('.'), decimalSeparator());
    return text;
}

std::optional<DayDate> ReadDateCaption(const QString& caption, int currentYear)
{
    if (caption.trimmed().isEmpty()) return 0.0;
    return day_date::parseDate(caption, currentYear);
}

std::optional<DayDate> ReadTimeCaption(const QString& caption)
{
    if (caption.trimmed().isEmpty()) return 0.0;
    return day_date::parseTime(caption);
}

std::optional<QString> RequestTimeCaption(DayDate time, const QString& dateCaption)
{
    // Example: time 0 with date caption «13.12.25» gives «00:00»; time 0 with an empty date
    // caption gives nothing.
    if (time != 0) return day_date::formatTime(time);
    if (!dateCaption.isEmpty()) return QStringLiteral("00:00");
    return std::nullopt;
}

EditRecordOutcome EditRecord(const EntryFormValues& form, Undersupply& record, const QString& groupFallback,
                             int currentYear, bool keepUnchangedTexts)
{
    // Reads one date or time; on failure the field becomes zero and the
    // command stops there.
    auto take = [](const std::optional<DayDate>& value, DayDate& field) {
        // The field is written even on failure, so a bad caption leaves 0 in the record rather
        // than its old value.
        field = value.value_or(0);
        return value.has_value();
    };
    auto stop = [](const QString& message) { return EditRecordOutcome{message, true}; };

    if (!take(ReadDateCaption(form.dateOff, currentYear), record.DateOff)) return stop(kDateOffError);
    if (!take(ReadTimeCaption(form.timeOff), record.TimeOff)) return stop(kTimeOffError);
    record.ResGroupName = form.groupText.isEmpty() ? groupFallback : form.groupText;
    record.ResName = form.edit1;

    // Member pointers pairing each text with its line list; the rows must stay in EntryText order,
    // since takeText indexes them by that enum.
    const struct {
        QString Undersupply::*text;
        TextLines Undersupply::*lines;
    } kTexts[] = {
        {&Undersupply::PodstText, &Undersupply::PodstLines},   {&Undersupply::RpTpText, &Undersupply::RpTpLines},
        {&Undersupply::FiderText, &Undersupply::FiderLines},   {&Undersupply::RegionText, &Undersupply::RegionLines},
        {&Undersupply::ReasonText, &Undersupply::ReasonLines},
    };
    auto takeText = [&](int index) {
        QString& text = record.*kTexts[index].text;
        // A stored text whose lines the user did not change is kept exactly: «A##B#» shows as «A»,
        // «B» and would otherwise be rewritten as «A#B#». The line list below is rebuilt either
        // way.
        if (!keepUnchangedTexts || FillLinesFromText(text) != form.lines[index])
            text = JoinTextLines(form.lines[index]);
        record.*kTexts[index].lines = LineListOf(form.lines[index]);
    };
    // Only the first four texts are taken here; the reason text waits until both switch-on fields
    // are read, so a bad switch-on date or time leaves it untouched.
    for (int i = kPodstText; i <= kRegionText; ++i) takeText(i);

    if (!take(ReadDateCaption(form.dateOn, currentYear), record.DateOn)) return stop(kDateOnError);
    if (!take(ReadTimeCaption(form.timeOn), record.TimeOn)) return stop(kTimeOnError);
    takeText(kReasonText);

    const std::optional<double> amount = ParseAmountText(form.amountText);
    record.PowerNotGiven = amount.value_or(0);
    // Unlike a date or time, a bad amount does not set stopped; every other field has already been
    // taken by now.
    if (!amount) return EditRecordOutcome{kAmountError, false};
    return {};
}

void RecordEditRegister(const Undersupply& record, EntryFormValues& form)
{
    form.dateOff = day_date::formatShort(record.DateOff);
    form.timeOff = day_date::formatTime(record.TimeOff);
    form.edit1 = record.Species == 2 ? record.ResGroupName.str() : record.ResName.str();
    form.lines[kPodstText] = FillLinesFromText(record.PodstText);
    form.lines[kRpTpText] = FillLinesFromText(record.RpTpText);
    form.lines[kFiderText] = FillLinesFromText(record.FiderText);
    form.lines[kRegionText] = FillLinesFromText(record.RegionText);
    form.dateOn = day_date::formatShort(record.DateOn);
    form.timeOn = day_date::formatTime(record.TimeOn);
    form.lines[kReasonText] = FillLinesFromText(record.ReasonText);
    form.amountText = FormatAmountText(record.PowerNotGiven);
}
