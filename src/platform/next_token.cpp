/*
 * Splits text at a delimiter with a 1-based running position: "a;b" gives "a" with position 3,
 * then "b" with position 0.
 */
#include "platform/next_token.h"

QString NextToken(const QString& text, QChar delimiter, int& position)
{
    if (position <= 0 || position > text.size()) {
        position = 0;
        return {};
    }
    const qsizetype start = position - 1;
    const qsizetype found = text.indexOf(delimiter, start);
    if (found < 0) {
        position = 0;
        return text.mid(start);
    }
    position = static_cast<int>(found) + 2;
    return text.mid(start, found - start);
}
