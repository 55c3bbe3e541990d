#pragma once
// A fixed-width field of digit positions and fixed literals, like the masked
// edits of the entry form ("!99999,99": up to five digits, a fixed comma, two
// digits) and of the time dialog ("!90:00": an optional and a required hour
// digit, ":", two required minute digits).
//
// Pattern letters: "9" an optional digit, "0" a required digit, any other
// character a literal that stays in place; a leading "!" puts the optional
// digits of the first group (the digits before the first literal) as leading
// blanks, so that «12» typed there reads «   12».  An empty position is a
// blank in the field's text and shows as "_".
//
// The state is a plain value: the widget that shows it only forwards keys.

#include <QString>
#include <vector>

class DigitMask {
public:
    explicit DigitMask(const QString& pattern);

    // The text as the program reads it: blanks as " ", literals included,
    // the first group right-aligned when the pattern asks for it.
    QString fieldText() const;
    // The text as shown: blanks as "_", as typed.
    QString displayText() const;
    int length() const { return static_cast<int>(cells_.size()); }

    // Puts a text in: its pieces between the literals fill the groups in order
    // (the first right-aligned when the pattern asks for it, the others from
    // the left); anything but a digit is a blank.  A first group given more
    // digits than it has grows to hold them, so that no digit is lost.
    void setFieldText(const QString& text);
    void clear();  // every position blank, the designed width

    // Every required position holds a digit.
    bool isComplete() const;

    // Editing at a cursor position; each returns the new cursor position.
    // A digit or a blank overwrites the next digit position at or after pos.
    int type(int pos, QChar c);
    // The literal typed: the cursor goes behind that literal's next occurrence.
    int typeLiteral(int pos, QChar c);
    // Blanks the digit positions in [from, to).
    int erase(int from, int to);
    // Blanks the digit position before pos.
    int backspace(int pos);
    // Right-aligns the first group when the pattern asks for it (done when
    // the field is left).
    void alignFirstGroup();

    bool isLiteral(QChar c) const;

private:
    struct Cell {
        bool literal = false;
        bool required = false;
        QChar value;  // the literal, a digit, or ' ' for blank
    };
    void build(int firstGroupWidth);
    int firstGroupEnd() const;    // index of the first literal (or the length)
    int nextSlot(int pos) const;  // first digit position >= pos, -1 when none

    QString pattern_;
    bool alignFirst_ = false;
    int designedFirstWidth_ = 0;
    std::vector<Cell> cells_;
};
