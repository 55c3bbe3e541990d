#include "platform/sql/sql_null_order.h"

using namespace sql_tokens;

namespace sql_null_order {

namespace {

// Words after which an ORDER BY list is over (at its own parenthesis level).
bool endsOrderList(const Token& t)
{
    for (const char* word :
         {"LIMIT", "OFFSET", "FETCH", "FOR", "UNION", "EXCEPT", "INTERSECT", "MINUS", "ROWS", "RANGE", "GROUPS"})
        if (t.isWord(word)) return true;
    return t.isPunct(";");
}

// The items of the ORDER BY list that starts at token begin.
void orderListItems(const Tokens& tokens, size_t begin, std::map<size_t, QString>& out)
{
    int depth = 0;
    size_t last = tokens.size();  // last significant token of the item
    bool descending = false;      // the item's last word at its own level is DESC
    bool placed = false;          // the item says NULLS FIRST/LAST itself
    auto finishItem = [&] {
        if (last < tokens.size() && !placed)
            out[last] = descending ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        last = tokens.size();
        descending = placed = false;
    };
    for (size_t i = begin; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.isBlank()) continue;
        if (depth == 0 && (t.isPunct(")") || endsOrderList(t))) break;
        if (depth == 0 && t.isPunct(",")) {
            finishItem();
            continue;
        }
        if (t.isPunct("(")) ++depth;
        if (t.isPunct(")")) --depth;
        if (depth == 0) {
            if (t.isWord("NULLS")) placed = true;
            descending = t.isWord("DESC");
        }
        last = i;
    }
    finishItem();
}

}  // namespace

std::map<size_t, QString> postgresNullOrder(const Tokens& tokens)
{
    std::map<size_t, QString> out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].isWord("ORDER")) continue;
        const size_t by = skipBlank(tokens, i + 1);
        if (by < tokens.size() && tokens[by].isWord("BY")) orderListItems(tokens, by + 1, out);
    }
    return out;
}

}  // namespace sql_null_order
