#pragma once
// A masked field of two digit groups around a fixed separator, the form of
// the program's number and time fields: the amount not supplied (up to five
// whole digits, a fixed comma, two decimals; "_____,__" when empty), the
// distances of the fault-distance form (three digits, a comma, two decimals;
// "000,00" when empty) and the time of day (one or two hour digits, ":", two
// minute digits).
//
// What is typed reads as the number a person means, wherever a click left
// the cursor:
// - digits typed before the separator go into the whole part at the cursor;
//   it stays right-aligned against the separator, as on a calculator; a
//   whole part that only shows the zeros the program put there is replaced
//   by the first digit typed into it;
// - a field without a value (empty, or only the zeros the program put in)
//   starts a new number in the whole part, wherever a click left the cursor;
// - digits typed after the separator overwrite its positions from the left;
//   a click behind the last of them types after it;
// - the separator key (the separator, or "." and "," for a decimal comma, the
//   keypad's decimal key among them) splits the digits at the cursor: those
//   before it become the whole part, right-aligned, those after it the part
//   after the separator (zeros at the end of decimals give way when they
//   have no room).  So "12,5" typed into the decimals of a field holding
//   digits reads 12,5, and so does "12.5";
// - a digit or a separator that has no room is dropped, never moved to
//   another position where it would mean another number (only a time runs
//   on from a full hour into the minutes: "0705" is 07:05).
// An empty position counts as 0 only in the text read after this
// alignment, so "12" reads 12,00 and ",5" reads 0,50.
//
// The state is a plain value: the widget that shows it only forwards keys.
// Cursor positions are positions in displayText().

#include <QString>

struct DigitFieldShape {
    int wholeDigits = 0;          // positions before the separator
    int requiredWholeDigits = 0;  // of them, how many a complete field fills
    QChar separator;
    QString separatorKeys;  // the characters that type the separator
    int partDigits = 0;     // positions after the separator
    int requiredPartDigits = 0;
    QChar padding;  // what an empty position shows: '_' (read as a blank) or '0'
    // A number: once entered, a whole part of zeros shows one "0" and the
    // empty decimals show zeros ("12" becomes 12,00).  A time keeps
    // missing minutes visible and fills the hour with zeros instead ("7:05"
    // becomes 07:05).
    bool isNumber = true;
};

namespace digit_fields {
// The entry form's amount not supplied, "Недоотп.".
inline const DigitFieldShape kAmount{5, 0, QLatin1Char(','), QStringLiteral(",."), 2, 0, QLatin1Char('_'), true};
// A distance of the fault-distance form, in km.
inline const DigitFieldShape kDistance{3, 0, QLatin1Char(','), QStringLiteral(",."), 2, 0, QLatin1Char('0'), true};
// The time dialog's hours and minutes.
inline const DigitFieldShape kTimeOfDay{2, 1, QLatin1Char(':'), QStringLiteral(":.,"), 2, 2, QLatin1Char('_'), false};
}  // namespace digit_fields

class DigitMask {
public:
    explicit DigitMask(const DigitFieldShape& shape);

    const DigitFieldShape& shape() const { return shape_; }

    // The text as shown: empty positions as the shape's padding.
    QString displayText() const;
    // The text the program reads and stores: the field as it shows once it is
    // left (see finishEntry), empty positions shown as "_" read as " ".
    QString fieldText() const;
    int length() const { return wholeWidth() + 1 + shape_.partDigits; }

    // Puts a text in: the digits before its first separator (or separator
    // key) form the whole part, the digits after it the part after the
    // separator; other characters are ignored; the field then shows the
    // finished entry.  A whole part longer than the field widens the field
    // rather than lose a digit (a stored amount of 123456,8 shows whole).
    void setFieldText(const QString& text);
    void clear();  // no digit at all

    // The field shows what it will store: a number gets its whole part
    // without leading zeros (one "0" when it has none else) and zeros in the
    // empty decimals; a time gets a two-digit hour.  A field without any
    // digit stays empty.  Done when the field is left.
    void finishEntry();

    bool hasDigits() const { return !whole_.isEmpty() || !part_.isEmpty(); }
    // Every required position holds a digit.
    bool isComplete() const;

    // Editing at a cursor position; each returns the new cursor position.
    // A digit or a separator key; any other character is ignored.
    int type(int pos, QChar c);
    // type() for every character of text, as typed or pasted.
    int typeText(int pos, const QString& text);
    int typeSeparator(int pos);
    bool isSeparatorKey(QChar c) const;
    // Removes the digits shown in [from, to).
    int erase(int from, int to);
    // Removes the digit before pos; right after the separator, the last
    // digit of the whole part.
    int backspace(int pos);
    // Removes the digit after pos; right before the separator, the first
    // digit after it.
    int deleteForward(int pos);

private:
    enum class Group { Whole, Part };
    struct Spot {
        Group group;
        int index;  // digit index within the group
    };
    int wholeWidth() const;
    Spot locate(int pos) const;
    int positionOf(Spot spot) const;
    QString text(QChar blank) const;
    void forgetSeparatorWhenEmpty();

    DigitFieldShape shape_;
    QString whole_;  // the whole part's digits, right-aligned when shown
    QString part_;   // the digits after the separator, from the left
    // The whole part holds zeros the program put in, which the first digit
    // typed there replaces.
    bool wholeIsPlaceholder_ = false;
    // Every digit is a zero the program put in: the first digit typed
    // anywhere starts a new entry.
    bool allArePlaceholders_ = false;
    // The separator was typed since the field last showed a finished entry:
    // in a field without digits, what is typed behind it goes behind it.
    bool separatorTyped_ = false;
};
