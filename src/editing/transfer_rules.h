#pragma once
// The rules by which an outage moves between the working record and the entry
// form, free of any window: texts in stored form against lines, the amount
// field's text against the number, the date and time captions against day
// dates, and the two register commands "edit-record" (form to record) and
// "record-edit" (record to form) over a plain copy of the form's values.

#include "editing/work_record.h"
#include "platform/day_date.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The lines a text in stored form shows as: cut at every "#"; empty pieces are
// dropped, a non-empty rest after the last "#" is a line too.
// «A##B#» gives «A», «B»; «AB» gives «AB».
QStringList FillLinesFromText(const QString& text);

// The lines of a multi-line edit's plain text (line breaks as "\n"): none for
// an empty text, and a final line break starts no further line.
QStringList PlainTextLines(const QString& plainText);

// Lines in stored form: every line followed by "#"; «A», «», «B» give «A##B#».
QString JoinTextLines(const QStringList& lines);

// The line list of a text: its first five lines cut to 35 characters, missing
// lines empty.
TextLines LineListOf(const QStringList& lines);

// The amount field's text (its blanks included): blanks around it removed,
// every other blank read as "0", then read as a decimal number with ",".
// 0 for an empty result, nothing when the result is not a number:
// «  12, 5» reads 12.05; «     ,  » (the empty field) is not a number.
std::optional<double> ParseAmountText(const QString& fieldText);

// The amount in fixed notation with two decimals and "," (at most seven
// significant digits): 12.5 gives «12,50», 0 gives «0,00».
QString FormatAmountText(double value);

// A date caption read as day, month, year ("."-separated, a two-digit year
// within 50 years before and 49 after currentYear): whole days, 0 for an empty
// caption, nothing when it is no date.
std::optional<DayDate> ReadDateCaption(const QString& caption, int currentYear);
// A time caption read as hours and minutes: the fraction of a day, 0 for an
// empty caption, nothing when hour > 23, minute > 59 or not a time.
std::optional<DayDate> ReadTimeCaption(const QString& caption);

// The time caption that "record-edit" of the request set writes: the time when
// set; "00:00" when only the date caption is set; nothing (the caption stays as
// it was) when both are empty.
std::optional<QString> RequestTimeCaption(DayDate time, const QString& dateCaption);

// The five multi-line texts, in form order.
enum EntryText { kPodstText = 0, kRpTpText, kFiderText, kRegionText, kReasonText, kEntryTextCount };

// What "edit-record" reads from the entry form and "record-edit" writes into it.
struct EntryFormValues {
    QString dateOff;                                 // caption of Button1
    QString timeOff;                                 // caption of Button2
    QString dateOn;                                  // caption of Button3
    QString timeOn;                                  // caption of Button4
    QString groupText;                               // text of ComboBox1
    QString edit1;                                   // Edit1: the RES (the group on species 2)
    std::array<QStringList, kEntryTextCount> lines;  // RichEdit1 .. RichEdit5
    QString amountText;                              // MaskEdit1 with its blanks
};

// Messages of "edit-record".
inline const QString kDateOffError = QStringLiteral("Ошибка установки даты отключения");
inline const QString kTimeOffError = QStringLiteral("Ошибка установки времени отключения");
inline const QString kDateOnError = QStringLiteral("Ошибка установки даты включения");
inline const QString kTimeOnError = QStringLiteral("Ошибка установки времени включения");
inline const QString kAmountError = QStringLiteral("Ошибка установки недоотпуска");

struct EditRecordOutcome {
    QString message;       // the message to show, empty when all went well
    bool stopped = false;  // a date or time could not be read: the fields after it were not taken
};

// "edit-record": the form into the record, field by field in the designed
// order.  An unreadable date or time zeroes its own field and ends the command
// at once; an unreadable amount zeroes the amount.  The group is the text of
// ComboBox1, or groupFallback when that is empty.  With keepUnchangedTexts
// (a stored outage being changed) a text whose lines the user left as they
// were shown keeps its stored form, whatever its length and its "#"s.
EditRecordOutcome EditRecord(const EntryFormValues& form, Undersupply& record, const QString& groupFallback,
                             int currentYear, bool keepUnchangedTexts = false);

// "record-edit" of the register set: the record into the form.  Edit1 gets the
// group on species 2, the RES otherwise.  (The caller keeps ResGroupName as
// LoadedGroupName.)
void RecordEditRegister(const Undersupply& record, EntryFormValues& form);
