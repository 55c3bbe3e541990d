#pragma once
// Fault distance of a 110 kV line outage: the five lines it occupies in the
// outage's REGION_OFF text, the form in which its numbers are stored, and the
// relative error of the computed distance.

#include "editing/work_record.h"

#include <QString>
#include <array>
#include <optional>

// What the fault-distance form shows: the phase, three masked number fields
// ("999,99", three digits, a comma, two digits) and the error text.
struct FaultDistanceFields {
    QString phase;
    QString length = QStringLiteral("000,00");
    QString computed = QStringLiteral("000,00");
    QString actual = QStringLiteral("000,00");
    QString errorText;
};

// The masked field's blank positions as zeros: "  5,5 " gives "005,50".
QString FillFieldBlanks(const QString& fieldText);

// A field's text as stored: trimmed, then leading and then trailing "0"s
// removed; the comma stays ("042,50" -> "42,5", "000,00" -> ",").
QString StoredNumberForm(const QString& fieldText);

// The value of a distance line: what follows the first two blanks after the
// label (the whole line when it has no such blanks).
QString FaultLineValue(const QString& line);

// A stored number back in the field's form, three digits, a comma and two
// digits: "Общ.длина:  42,5" gives "042,50", "Действит.:  12," gives "012,00".
// Without a comma the value counts as the fraction.
QString ReadStoredNumber(const QString& line);

// The five distance lines of a stored REGION_OFF text.  Like SplitTextLines,
// except that line 5 is whatever follows the fourth "#" even when no "#"
// ends it: the distance lines are stored without a final "#", and the general
// rule would drop the stored error, which a save without recomputing would
// then overwrite with an empty one.
TextLines FaultLocationLinesOf(const QString& regionText);

// The form's fields from the five distance lines; a blank line gives the
// empty phase, "000,00" or the empty error text.
FaultDistanceFields FaultFieldsFromLines(const TextLines& lines);

// The five lines to store, each a label, two blanks and the value, cut to 35
// characters; the error text gets " %" after it.
std::array<QString, kTextLineCount> FaultLocationLines(const FaultDistanceFields& fields);

// The REGION_OFF text: the five lines joined by "#", no "#" at the end.  Five
// empty lines (clearing the distance) give "####".
QString JoinFaultLocationLines(const std::array<QString, kTextLineCount>& lines);

// The relative error |computed - actual| * 100 / length, cut toward zero to two
// decimals and written in the shortest form with a comma ("0,7", "33,33").
// Nothing when a field is zero or unreadable.
std::optional<QString> ComputeFaultError(const QString& length, const QString& computed, const QString& actual);

// The message shown when a value for the computation is missing.
QString FaultMissingInputText();

// The message that refuses a phase typed with a "#": the lines are stored
// joined by "#", so one inside the phase would shift every line after it.
// Nothing when the phase can be stored.
std::optional<QString> FaultPhaseError(const QString& phase);
