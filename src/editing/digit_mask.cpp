#include "editing/digit_mask.h"

#include <algorithm>

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

DigitMask::DigitMask(const QString& pattern)
{
    pattern_ = pattern;
    if (pattern_.startsWith(QLatin1Char('!'))) {
        alignFirst_ = true;
        pattern_.remove(0, 1);
    }
    designedFirstWidth_ = 0;
    while (designedFirstWidth_ < pattern_.size() && (pattern_.at(designedFirstWidth_) == QLatin1Char('9') ||
                                                     pattern_.at(designedFirstWidth_) == QLatin1Char('0')))
        ++designedFirstWidth_;
    build(designedFirstWidth_);
}

void DigitMask::build(int firstGroupWidth)
{
    cells_.clear();
    // The first group grows on its left with optional positions.
    for (int i = designedFirstWidth_; i < firstGroupWidth; ++i) cells_.push_back({false, false, QLatin1Char(' ')});
    for (QChar c : pattern_) {
        if (c == QLatin1Char('9') || c == QLatin1Char('0'))
            cells_.push_back({false, c == QLatin1Char('0'), QLatin1Char(' ')});
        else
            cells_.push_back({true, false, c});
    }
}

void DigitMask::clear() { build(designedFirstWidth_); }

int DigitMask::firstGroupEnd() const
{
    int i = 0;
    while (i < length() && !cells_[i].literal) ++i;
    return i;
}

bool DigitMask::isLiteral(QChar c) const
{
    return std::any_of(cells_.begin(), cells_.end(), [c](const Cell& cell) { return cell.literal && cell.value == c; });
}

QString DigitMask::displayText() const
{
    QString text;
    for (const Cell& cell : cells_)
        text += (!cell.literal && cell.value == QLatin1Char(' ')) ? QLatin1Char('_') : cell.value;
    return text;
}

QString DigitMask::fieldText() const
{
    DigitMask aligned = *this;
    aligned.alignFirstGroup();
    QString text;
    for (const Cell& cell : aligned.cells_) text += cell.value;
    return text;
}

void DigitMask::alignFirstGroup()
{
    if (!alignFirst_) return;
    const int end = firstGroupEnd();
    QString group;
    for (int i = 0; i < end; ++i) group += cells_[i].value;
    // Blanks after the last digit move to the front; blanks between digits stay.
    qsizetype used = group.size();
    while (used > 0 && group.at(used - 1) == QLatin1Char(' ')) --used;
    group = group.left(used).rightJustified(end, QLatin1Char(' '));
    for (int i = 0; i < end; ++i) cells_[i].value = group.at(i);
}

void DigitMask::setFieldText(const QString& text)
{
    // The pieces of the text between the pattern's literals, in order.
    std::vector<QString> pieces(1);
    QString literals;
    for (QChar c : pattern_)
        if (c != QLatin1Char('9') && c != QLatin1Char('0')) literals += c;
    int nextLiteral = 0;
    for (QChar c : text) {
        if (nextLiteral < literals.size() && c == literals.at(nextLiteral)) {
            ++nextLiteral;
            pieces.emplace_back();
        } else {
            pieces.back() += isDigit(c) ? c : QLatin1Char(' ');
        }
    }

    QString first = pieces[0];
    if (alignFirst_) {
        while (first.endsWith(QLatin1Char(' '))) first.chop(1);
        while (first.startsWith(QLatin1Char(' ')) && first.size() > designedFirstWidth_) first.remove(0, 1);
    }
    build(alignFirst_ ? std::max<int>(designedFirstWidth_, static_cast<int>(first.size())) : designedFirstWidth_);

    int group = 0, index = 0;
    const int firstEnd = firstGroupEnd();
    if (alignFirst_) first = first.rightJustified(firstEnd, QLatin1Char(' '));
    for (int i = 0; i < length(); ++i) {
        if (cells_[i].literal) {
            ++group;
            index = 0;
            continue;
        }
        const QString& piece =
            group == 0 ? first : (group < static_cast<int>(pieces.size()) ? pieces[group] : QString());
        if (index < piece.size()) cells_[i].value = piece.at(index);
        ++index;
    }
}

bool DigitMask::isComplete() const
{
    return std::all_of(cells_.begin(), cells_.end(),
                       [](const Cell& cell) { return cell.literal || !cell.required || isDigit(cell.value); });
}

int DigitMask::nextSlot(int pos) const
{
    for (int i = std::max(0, pos); i < length(); ++i)
        if (!cells_[i].literal) return i;
    return -1;
}

int DigitMask::type(int pos, QChar c)
{
    if (!isDigit(c) && c != QLatin1Char(' ')) return pos;
    const int slot = nextSlot(pos);
    if (slot < 0) return pos;
    cells_[slot].value = c;
    // Step over the literals that follow, as the cursor of a masked field does.
    const int after = nextSlot(slot + 1);
    return after < 0 ? length() : after;
}

int DigitMask::typeLiteral(int pos, QChar c)
{
    for (int i = std::max(0, pos); i < length(); ++i) {
        if (cells_[i].literal && cells_[i].value == c) {
            if (i == firstGroupEnd()) alignFirstGroup();
            return i + 1;
        }
    }
    return pos;
}

int DigitMask::erase(int from, int to)
{
    for (int i = std::max(0, from); i < std::min(to, length()); ++i)
        if (!cells_[i].literal) cells_[i].value = QLatin1Char(' ');
    return std::clamp(from, 0, length());
}

int DigitMask::backspace(int pos)
{
    for (int i = std::min(pos, length()) - 1; i >= 0; --i) {
        if (!cells_[i].literal) {
            cells_[i].value = QLatin1Char(' ');
            return i;
        }
    }
    return pos;
}
