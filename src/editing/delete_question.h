#pragma once
// The question the delete command asks: what the current grid row shows of
// the outage, by page.

#include <QString>
#include <functional>

inline constexpr int kDeleteQuestionLimit = 256;

// "Вы уверены, что хотите удалить эту запись?", two line breaks, the row's
// cells in columns 1 and 2, and one more cell with a prefix chosen by page
// ("РЭС " or "ПС "); cut to 256 characters.  cell(column) gives the current
// row's cell.
QString DeleteQuestion(int page, const std::function<QString(int column)>& cell);
