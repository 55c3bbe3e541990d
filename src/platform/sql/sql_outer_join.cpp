/*
 * Turns Oracle's (+) outer-join marks into LEFT JOIN clauses. rewrite returns the tokens untouched
 * when no mark exists. Otherwise rewriteRecursive first rewrites each parenthesised sub-query that
 * holds a mark, innermost first, and then rewriteLevel handles the level itself. rewriteLevel
 * finds SELECT, FROM, WHERE and the end of WHERE at depth zero, splits the FROM list into items
 * and the WHERE clause into AND-ed conditions, and files each marked condition under the table it
 * makes optional. It then rebuilds the FROM text with the unmarked tables joined by crossJoin and
 * each optional table as LEFT JOIN ... ON its conditions. Plain conditions stay in WHERE. Any
 * shape it cannot express throws DbError.
 */
#include "platform/sql/sql_outer_join.h"

#include "platform/sql/db_error.h"

#include <QSet>
#include <QStringList>

using namespace sql_tokens;

namespace sql_outer_join {

namespace {

// Half-open token range: begin is included, end is not.
struct Range {
    size_t begin;
    size_t end;
};

[[noreturn]] void unsupported(const Tokens& tokens, const QString& why)
{
    // The message carries the text of the tokens at the level being rewritten, which for a
    // sub-query is only that sub-query.
    throw DbError(QStringLiteral("Outer join notation (+) not supported here: %1").arg(why), join(tokens));
}

bool hasOuterMark(const Tokens& tokens, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i) {
        if (isOuterMark(tokens, i)) return true;
    }
    return false;
}

// Range without blanks at either end.
Range trimmed(const Tokens& tokens, Range r)
{
    while (r.begin < r.end && tokens[r.begin].isBlank()) ++r.begin;
    while (r.end > r.begin && tokens[r.end - 1].isBlank()) --r.end;
    return r;
}

struct FromItem {
    QString text;   // as written
    QString name;   // table name (last part of schema.table), upper case
    QString alias;  // upper case; empty when none
    // An item with an alias is known only by its alias, and one without by its table name. For
    // example, "emp e" matches E but not EMP.
    bool matches(const QString& qualifier) const
    {
        return qualifier == alias || (alias.isEmpty() && qualifier == name);
    }
};

FromItem parseFromItem(const Tokens& tokens, Range r)
{
    r = trimmed(tokens, r);
    FromItem item;
    item.text = join(tokens, r.begin, r.end);
    QStringList words;
    for (size_t i = r.begin; i < r.end; ++i) {
        if (tokens[i].kind == Kind::Word || tokens[i].kind == Kind::QuotedName) {
            QString w = tokens[i].text;
            // Quoted names lose their quotes and everything is upper-cased so qualifiers compare
            // case-blind.
            if (tokens[i].kind == Kind::QuotedName) w = w.mid(1, w.size() - 2);
            words << w.toUpper();
        } else if (tokens[i].isPunct("(")) {
            // An inline view adds an empty placeholder word. In "(SELECT ...) v" the last word is
            // therefore V, the alias.
            i = matchingParen(tokens, i);  // an inline view: only its alias counts
            words << QString();
        }
    }
    if (words.isEmpty()) unsupported(tokens, QStringLiteral("empty FROM item"));
    // "schema.table alias", "table AS alias", "table"
    size_t i = r.begin;
    QString name;
    // The name is the last Word in the first run without blanks. For example, "hr.emp e" gives
    // EMP.
    while (i < r.end && !tokens[i].isBlank()) {
        if (tokens[i].kind == Kind::Word) name = tokens[i].text.toUpper();
        ++i;
    }
    item.name = name;
    const QString last = words.last();
    // The last word is an alias only when there is more than one word and it is not AS. "emp AS e"
    // gives E; "emp" gives none.
    if (words.size() > 1 && last != QLatin1String("AS")) item.alias = last;
    // An alias equal to the name is cleared, so the item still matches by its name.
    if (item.alias == item.name) item.alias.clear();
    return item;
}

// Splits the WHERE range at top-level AND (not the AND of BETWEEN).
std::vector<Range> splitConjuncts(const Tokens& tokens, Range where)
{
    std::vector<Range> parts;
    int depth = 0;
    bool pendingBetween = false;
    size_t start = where.begin;
    for (size_t i = where.begin; i < where.end; ++i) {
        const Token& t = tokens[i];
        if (t.isPunct("(")) ++depth;
        if (t.isPunct(")")) --depth;
        if (depth != 0) continue;
        // A top-level OR would make the split into ON and WHERE conditions wrong, so it is
        // rejected.
        if (t.isWord("OR")) unsupported(tokens, QStringLiteral("OR in the WHERE clause"));
        // BETWEEN claims the next top-level AND. For example, "a BETWEEN 1 AND 2 AND b = c" splits
        // into two conditions.
        if (t.isWord("BETWEEN")) pendingBetween = true;
        if (t.isWord("AND")) {
            if (pendingBetween) {
                pendingBetween = false;
            } else {
                parts.push_back({start, i});
                start = i + 1;
            }
        }
    }
    // The last part always closes the list, so a WHERE without AND gives one range.
    parts.push_back({start, where.end});
    return parts;
}

struct Condition {
    QString text;       // with the (+) marks removed
    // Example: for "e.dept = d.id(+)", optional is d's index and others holds e's.
    int optional = -1;  // index of the FROM item marked with (+); -1 for a plain condition
    QSet<int> others;   // the other FROM items it refers to
};

Condition parseCondition(const Tokens& tokens, Range r, const std::vector<FromItem>& items)
{
    r = trimmed(tokens, r);
    Condition cond;
    auto resolve = [&](const QString& qualifier) {
        for (size_t k = 0; k < items.size(); ++k) {
            if (items[k].matches(qualifier)) return static_cast<int>(k);
        }
        return -1;
    };
    for (size_t i = r.begin; i < r.end; ++i) {
        size_t markEnd = 0;
        if (isOuterMark(tokens, i, &markEnd)) {
            // A mark may span several tokens. markEnd is past it, and none of it reaches the
            // condition text.
            i = markEnd - 1;
            continue;
        }
        cond.text += tokens[i].text;
        // A column reference "qualifier.column" (the qualifier may itself follow "schema.").
        if (tokens[i].kind == Kind::Word && i + 2 < r.end && tokens[i + 1].isPunct(".") &&
            (tokens[i + 2].kind == Kind::Word || tokens[i + 2].kind == Kind::QuotedName) &&
            !(i + 4 < r.end && tokens[i + 3].isPunct(".") && tokens[i + 4].kind == Kind::Word)) {
            const int item = resolve(tokens[i].text.toUpper());
            // The mark is looked for after the column name, with blanks allowed, as in "d.id (+)".
            const size_t after = skipBlank(tokens, i + 3);
            const bool marked = after < r.end && isOuterMark(tokens, after);
            if (item < 0) {
                // An unknown qualifier is ignored unless it carries the mark.
                if (marked) unsupported(tokens, QStringLiteral("unknown table ") + tokens[i].text);
            } else if (marked) {
                // Marking the same table twice in one condition is allowed; two different marked
                // tables are not.
                if (cond.optional >= 0 && cond.optional != item)
                    unsupported(tokens, QStringLiteral("(+) on two tables in one condition"));
                cond.optional = item;
            } else {
                cond.others.insert(item);
            }
        }
    }
    // A mark is present but no marked column could be tied to a FROM item.
    if (cond.optional < 0 && hasOuterMark(tokens, r.begin, r.end))
        unsupported(tokens, QStringLiteral("(+) on a column without its table name"));
    cond.text = cond.text.trimmed();
    // The optional table itself is removed from others, so it never waits for itself.
    cond.others.remove(cond.optional);
    return cond;
}

// Rewrites the query at the top level of tokens (sub-queries already done).
Tokens rewriteLevel(const Tokens& tokens, const QString& crossJoin)
{
    // tokens.size() serves as "not found" for all four positions.
    size_t select = tokens.size(), from = tokens.size(), where = tokens.size(), whereEnd = tokens.size();
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.isPunct("(")) ++depth;
        if (t.isPunct(")")) --depth;
        if (depth != 0 || t.kind != Kind::Word) continue;
        // The clause words are found in order at depth zero: FROM only after SELECT, WHERE after
        // FROM, and an ending word after WHERE.
        if (select == tokens.size()) {
            if (t.isWord("SELECT")) select = i;
        } else if (from == tokens.size()) {
            if (t.isWord("FROM")) from = i;
        } else if (where == tokens.size()) {
            if (t.isWord("WHERE")) where = i;
            // A JOIN between FROM and WHERE is rejected, because the FROM list could not be
            // rebuilt around it.
            if (t.isWord("JOIN")) unsupported(tokens, QStringLiteral("JOIN and (+) together"));
        } else if (whereEnd == tokens.size()) {
            static const char* const ends[] = {"GROUP", "ORDER",  "HAVING",  "UNION", "INTERSECT",
                                               "MINUS", "EXCEPT", "CONNECT", "START", "FOR"};
            for (const char* e : ends) {
                if (t.isWord(e)) whereEnd = i;
            }
        }
    }
    if (where == tokens.size()) return tokens;
    // Only a (+) at this level concerns us.
    bool marked = false;
    depth = 0;
    // Only marks at depth zero of the WHERE clause make this level rewrite.
    for (size_t i = where; i < whereEnd; ++i) {
        if (depth == 0 && isOuterMark(tokens, i)) marked = true;
        if (tokens[i].isPunct("(")) ++depth;
        if (tokens[i].isPunct(")")) --depth;
    }
    if (!marked) return tokens;

    std::vector<FromItem> items;
    depth = 0;
    size_t start = from + 1;
    // i runs up to WHERE inclusive, so the last FROM item is closed there.
    for (size_t i = from + 1; i <= where; ++i) {
        if (i < where && tokens[i].isPunct("(")) ++depth;
        if (i < where && tokens[i].isPunct(")")) --depth;
        if (i == where || (depth == 0 && tokens[i].isPunct(","))) {
            items.push_back(parseFromItem(tokens, {start, i}));
            start = i + 1;
        }
    }

    std::vector<Condition> plain;
    std::vector<std::vector<Condition>> joinConditions(items.size());
    for (const Range& r : splitConjuncts(tokens, {where + 1, whereEnd})) {
        Condition c = parseCondition(tokens, r, items);
        // An empty condition comes, for example, from "WHERE a = b AND AND c = d".
        if (c.text.isEmpty()) unsupported(tokens, QStringLiteral("empty condition"));
        if (c.optional >= 0) {
            joinConditions[c.optional].push_back(c);
        } else {
            plain.push_back(c);
        }
    }

    // Tables without a (+) condition first, in their written order; then each
    // optional table as soon as every table its conditions name is joined.
    QString fromText;
    QSet<int> joined;
    for (size_t k = 0; k < items.size(); ++k) {
        // Tables with no marked condition are joined first, in their written order, separated by
        // crossJoin.
        if (!joinConditions[k].empty()) continue;
        if (!joined.isEmpty()) fromText += crossJoin;
        fromText += items[k].text;
        joined.insert(static_cast<int>(k));
    }
    // At least one table must have no marked condition to start the FROM clause.
    if (joined.isEmpty()) unsupported(tokens, QStringLiteral("every table is optional"));
    bool progress = true;
    // Passes repeat until one joins nothing. For example, "FROM a, b, c WHERE a.id = b.aid(+) AND
    // b.id = c.bid(+)" yields "a LEFT JOIN b ON a.id = b.aid LEFT JOIN c ON b.id = c.bid".
    while (progress) {
        progress = false;
        for (size_t k = 0; k < items.size(); ++k) {
            if (joined.contains(static_cast<int>(k)) || joinConditions[k].empty()) continue;
            bool ready = true;
            for (const Condition& c : joinConditions[k]) {
                for (int other : c.others) ready = ready && joined.contains(other);
            }
            if (!ready) continue;
            QStringList on;
            for (const Condition& c : joinConditions[k]) on << c.text;
            fromText += QStringLiteral(" LEFT JOIN ") + items[k].text + QStringLiteral(" ON ") +
                        on.join(QStringLiteral(" AND "));
            joined.insert(static_cast<int>(k));
            progress = true;
        }
    }
    // Optional tables left over wait on one another, so no order can join them.
    if (joined.size() != static_cast<int>(items.size())) unsupported(tokens, QStringLiteral("circular outer joins"));

    QStringList whereParts;
    for (const Condition& c : plain) whereParts << c.text;

    Tokens out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    QString middle = QStringLiteral(" ") + fromText;
    // A new WHERE is written only when plain conditions remain. They keep their written order.
    if (!whereParts.isEmpty()) middle += QStringLiteral("\r\nWHERE ") + whereParts.join(QStringLiteral(" AND "));
    // A line break separates the rebuilt text from the clause that followed WHERE.
    if (whereEnd < tokens.size()) middle += QStringLiteral("\r\n");
    // The built text is lexed again so the result stays a token list for the later passes.
    for (const Token& t : lex(middle)) out.push_back(t);
    out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(whereEnd), tokens.end());
    return out;
}

Tokens rewriteRecursive(const Tokens& tokens, const QString& crossJoin)
{
    // Sub-queries in parentheses first, innermost outwards.
    Tokens out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const size_t first = skipBlank(tokens, i + 1);
        // Only a parenthesis whose first significant token is SELECT counts as a sub-query.
        if (tokens[i].isPunct("(") && first < tokens.size() && tokens[first].isWord("SELECT")) {
            const size_t close = matchingParen(tokens, i);
            // Sub-queries without marks, and parentheses with no match, are copied token by token.
            if (close < tokens.size() && hasOuterMark(tokens, i + 1, close)) {
                out.push_back(tokens[i]);
                const Tokens inner(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                   tokens.begin() + static_cast<std::ptrdiff_t>(close));
                // The inner tokens recurse, so deeper sub-queries are rewritten before the inner
                // level's own rewriteLevel runs.
                const Tokens rewritten = rewriteRecursive(inner, crossJoin);
                out.insert(out.end(), rewritten.begin(), rewritten.end());
                out.push_back(tokens[close]);
                i = close;
                continue;
            }
        }
        out.push_back(tokens[i]);
    }
    // This level is rewritten last, on tokens whose marked sub-queries are already replaced.
    return rewriteLevel(out, crossJoin);
}

}  // namespace

Tokens rewrite(const Tokens& tokens, const QString& crossJoin)
{
    // Statements without any mark come back as the same tokens.
    if (!hasOuterMark(tokens, 0, tokens.size())) return tokens;
    return rewriteRecursive(tokens, crossJoin);
}

}  // namespace sql_outer_join
