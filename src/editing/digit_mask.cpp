/*
 * Keeps a masked digit field as two digit strings: the whole part, shown right-aligned before the
 * separator, and the part after it, shown left-aligned. Each editing call turns a cursor position
 * in the shown text into a group and index with locate, changes the digits, and returns the new
 * cursor through positionOf. Three flags carry state between calls: zeros that only stand in for
 * an empty value, in the whole part or everywhere, and a separator typed while the field had no
 * value. finishEntry normalizes the digits when entry ends, and fieldText shows that result
 * without changing the mask.
 */
#include "editing/digit_mask.h"

#include <algorithm>

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool onlyZeros(const QString& digits)
{
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == QLatin1Char('0'); });
}

QString digitsOf(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (isDigit(c)) digits += c;
    return digits;
}

}  // namespace

DigitMask::DigitMask(const DigitFieldShape& shape) : shape_(shape) {}

// The whole part may hold more digits than the shape gives it, because setFieldText keeps every
// digit before the separator; the shown width then grows with it.
int DigitMask::wholeWidth() const { return std::max(shape_.wholeDigits, static_cast<int>(whole_.size())); }

// With wholeDigits 3, partDigits 2, separator '.', blank '_', whole "5" and part "2" this gives
// "__5.2_".
QString DigitMask::text(QChar blank) const
{
    return whole_.rightJustified(wholeWidth(), blank) + shape_.separator +
           part_.leftJustified(shape_.partDigits, blank);
}

QString DigitMask::displayText() const { return text(shape_.padding); }

// Works on a copy, so the display keeps its typed state; an underscore padding becomes spaces in
// the field's text.
QString DigitMask::fieldText() const
{
    DigitMask finished = *this;
    finished.finishEntry();
    return finished.text(shape_.padding == QLatin1Char('_') ? QLatin1Char(' ') : shape_.padding);
}

void DigitMask::clear()
{
    whole_.clear();
    part_.clear();
    wholeIsPlaceholder_ = allArePlaceholders_ = separatorTyped_ = false;
}

// Cuts at the first separator or separator key, drops non-digits and keeps at most partDigits
// after the cut: "12,345" with ',' as a key and two part digits gives whole "12" and part "34"
// before finishEntry.
void DigitMask::setFieldText(const QString& text)
{
    clear();
    qsizetype separator = -1;
    for (qsizetype i = 0; i < text.size() && separator < 0; ++i)
        if (text.at(i) == shape_.separator || isSeparatorKey(text.at(i))) separator = i;
    whole_ = digitsOf(separator < 0 ? text : text.left(separator));
    part_ = separator < 0 ? QString() : digitsOf(text.mid(separator + 1)).left(shape_.partDigits);
    finishEntry();
}

// For a number, leading zeros go (an all-zero whole becomes "0") and the part is padded with
// zeros: whole "007" and part "5" with two part digits become "7" and "50". Otherwise a non-empty
// whole is zero-padded on the left to wholeDigits.
void DigitMask::finishEntry()
{
    if (hasDigits()) {
        if (shape_.isNumber) {
            qsizetype zeros = 0;
            while (zeros < whole_.size() && whole_.at(zeros) == QLatin1Char('0')) ++zeros;
            whole_.remove(0, zeros);
            if (whole_.isEmpty()) whole_ = QStringLiteral("0");
            part_ = part_.leftJustified(shape_.partDigits, QLatin1Char('0'));
        } else if (!whole_.isEmpty()) {
            whole_ = whole_.rightJustified(shape_.wholeDigits, QLatin1Char('0'));
        }
    }
    separatorTyped_ = false;
    // Zeros shown now stand for "nothing typed yet" until something is typed.
    wholeIsPlaceholder_ = !whole_.isEmpty() && onlyZeros(whole_);
    allArePlaceholders_ = hasDigits() && onlyZeros(whole_) && onlyZeros(part_);
}

bool DigitMask::isComplete() const
{
    return whole_.size() >= shape_.requiredWholeDigits && part_.size() >= shape_.requiredPartDigits;
}

bool DigitMask::isSeparatorKey(QChar c) const { return c == shape_.separator || shape_.separatorKeys.contains(c); }

DigitMask::Spot DigitMask::locate(int pos) const
{
    const int width = wholeWidth();
    const int wholeSize = static_cast<int>(whole_.size());
    // Positions up to the whole width, the separator's left edge included, fall in the whole part,
    // counted from its first digit: with width 3 and whole "5", position 3 is index 1 and position
    // 1 clamps to index 0.
    if (pos <= width) return {Group::Whole, std::clamp(pos - (width - wholeSize), 0, wholeSize)};
    // Position width + 1 is the first place of the part.
    return {Group::Part, std::clamp(pos - (width + 1), 0, static_cast<int>(part_.size()))};
}

int DigitMask::positionOf(Spot spot) const
{
    if (spot.group == Group::Whole) return wholeWidth() - static_cast<int>(whole_.size()) + spot.index;
    return wholeWidth() + 1 + spot.index;
}

int DigitMask::typeText(int pos, const QString& text)
{
    for (QChar c : text) pos = type(pos, c);
    return pos;
}

int DigitMask::type(int pos, QChar c)
{
    if (isSeparatorKey(c)) return typeSeparator(pos);
    if (!isDigit(c)) return pos;

    Spot spot = locate(pos);
    if (allArePlaceholders_ || !hasDigits()) {
        // The first digit typed into a field without a value starts a new
        // number in its whole part, wherever a click left the cursor; after a
        // typed separator it is the first digit behind it.
        const bool behindSeparator = separatorTyped_ && spot.group == Group::Part;
        clear();
        spot = behindSeparator ? Spot{Group::Part, 0} : Spot{Group::Whole, 0};
    } else if (spot.group == Group::Whole && wholeIsPlaceholder_) {
        whole_.clear();
        spot.index = 0;
    }

    // Example, number field of width 3 with whole "050": typing 7 at index 3 gives "0507", the
    // leading zero gives way and "507" is kept with the cursor at index 3. With whole "100",
    // typing 5 at index 1 gives "1500", which starts with no zero and is dropped.
    if (spot.group == Group::Whole) {
        const int width = wholeWidth();
        QString whole = whole_;
        whole.insert(spot.index, c);
        int index = spot.index + 1;
        // A leading zero typed before gives way; a digit that still finds no
        // room is dropped, except that a time runs on into the minutes.
        while (shape_.isNumber && whole.size() > width && whole.at(0) == QLatin1Char('0') && index > 1) {
            whole.remove(0, 1);
            --index;
        }
        if (whole.size() <= width) {
            whole_ = whole;
            wholeIsPlaceholder_ = allArePlaceholders_ = false;
            return positionOf({Group::Whole, index});
        }
        // Outside a number, only a digit typed at the end of a full whole part moves on into the
        // part's first place; anywhere else it is dropped.
        if (shape_.isNumber || spot.index != whole_.size()) return pos;
        spot = {Group::Part, 0};
    }

    // A digit in the part overwrites in place or appends, never beyond partDigits.
    if (spot.index >= shape_.partDigits) return pos;
    if (spot.index < part_.size())
        part_[spot.index] = c;
    else
        part_ += c;
    allArePlaceholders_ = false;
    return positionOf({Group::Part, spot.index + 1});
}

int DigitMask::typeSeparator(int pos)
{
    const Spot spot = locate(pos);
    separatorTyped_ = true;
    // While the shown zeros only stand in for an empty value, the separator just moves the cursor
    // behind it.
    const bool onlyMoves = allArePlaceholders_ || (spot.group == Group::Whole && wholeIsPlaceholder_);
    if (onlyMoves) return positionOf({Group::Part, 0});

    // The separator typed anywhere becomes the field's one separator: the
    // digits before the cursor are the whole part, those after it the rest.
    const QString digits = whole_ + part_;
    // With whole "123", part "4" and the cursor after the "1", the split gives whole "1" and part
    // "234", kept only if the part fits partDigits.
    const int split = spot.group == Group::Whole ? spot.index : static_cast<int>(whole_.size()) + spot.index;
    QString whole = digits.left(split);
    QString part = digits.mid(split);
    // Zeros that do not change the number give way; nothing else is cut off
    // to make it fit: the key is dropped instead.
    while (whole.size() > wholeWidth() && whole.at(0) == QLatin1Char('0')) whole.remove(0, 1);
    while (shape_.isNumber && part.size() > shape_.partDigits && part.endsWith(QLatin1Char('0'))) part.chop(1);
    if (whole.size() > wholeWidth() || part.size() > shape_.partDigits) return pos;
    whole_ = whole;
    part_ = part;
    wholeIsPlaceholder_ = allArePlaceholders_ = false;
    return positionOf({Group::Part, 0});
}

void DigitMask::forgetSeparatorWhenEmpty()
{
    if (!hasDigits()) separatorTyped_ = false;
}

// Removes each digit whose shown position lies in [from, to), measured on the layout before the
// erase; the cursor goes back to the spot from pointed at, limited to the digits left in that
// group.
int DigitMask::erase(int from, int to)
{
    const Spot start = locate(from);
    const int wholeStart = wholeWidth() - static_cast<int>(whole_.size());
    const int partStart = wholeWidth() + 1;
    QString whole, part;
    for (int i = 0; i < whole_.size(); ++i)
        if (wholeStart + i < from || wholeStart + i >= to) whole += whole_.at(i);
    for (int i = 0; i < part_.size(); ++i)
        if (partStart + i < from || partStart + i >= to) part += part_.at(i);
    if (whole != whole_ || part != part_) {
        whole_ = whole;
        part_ = part;
        wholeIsPlaceholder_ = allArePlaceholders_ = false;
        forgetSeparatorWhenEmpty();
    }
    return positionOf(
        {start.group,
         std::min(start.index, static_cast<int>(start.group == Group::Whole ? whole_.size() : part_.size()))});
}

int DigitMask::backspace(int pos)
{
    const Spot spot = locate(pos);
    if (spot.group == Group::Part && spot.index > 0) {
        part_.remove(spot.index - 1, 1);
        allArePlaceholders_ = false;
        forgetSeparatorWhenEmpty();
        return positionOf({Group::Part, spot.index - 1});
    }
    // In the whole part, or right after the separator: the whole part's
    // digit before the cursor.
    const int index = spot.group == Group::Whole ? spot.index : static_cast<int>(whole_.size());
    if (index == 0) return pos;
    whole_.remove(index - 1, 1);
    wholeIsPlaceholder_ = allArePlaceholders_ = false;
    forgetSeparatorWhenEmpty();
    return positionOf({Group::Whole, index - 1});
}

int DigitMask::deleteForward(int pos)
{
    const Spot spot = locate(pos);
    if (spot.group == Group::Whole && spot.index < whole_.size()) {
        whole_.remove(spot.index, 1);
        wholeIsPlaceholder_ = allArePlaceholders_ = false;
        forgetSeparatorWhenEmpty();
        return positionOf({Group::Whole, spot.index});
    }
    // Delete at the end of the whole part steps over the separator and removes the part's first
    // digit.
    const int index = spot.group == Group::Part ? spot.index : 0;
    if (index >= part_.size()) return pos;
    part_.remove(index, 1);
    allArePlaceholders_ = false;
    forgetSeparatorWhenEmpty();
    return positionOf({Group::Part, index});
}
