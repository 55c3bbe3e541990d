/*
 * Rewrites Oracle statement text into SQLite or PostgreSQL text and classifies statements by their
 * leading word. translate first lets sql_outer_join replace (+) joins. For SQLite it then
 * collects, from sql_null_order, NULLS FIRST/LAST text keyed by token index. A single pass over
 * the tokens emits each token or its replacement, followed by any text keyed to that index. Bind
 * parameters are numbered by first appearance, and the names are returned in that order.
 */
#include "platform/sql/sql_dialect.h"

#include "platform/sql/db_error.h"
#include "platform/sql/sql_date_text.h"
#include "platform/sql/sql_null_order.h"
#include "platform/sql/sql_outer_join.h"
#include "platform/sql/sql_tokens.h"

#include <map>

using namespace sql_tokens;

namespace sql_dialect {

namespace {

// The token must be a quoted literal. The outer quotes go and doubled quotes become single ones.
QString unquote(const QString& literal) { return literal.mid(1, literal.size() - 2).replace("''", "'"); }

// The significant token before index i, or nullptr.
const Token* previousSignificant(const Tokens& tokens, size_t i)
{
    while (i > 0) {
        --i;
        if (!tokens[i].isBlank()) return &tokens[i];
    }
    return nullptr;
}

bool isFunctionCall(const Tokens& tokens, size_t i)
{
    // Blanks may stand between the name and its parenthesis.
    const size_t next = skipBlank(tokens, i + 1);
    return next < tokens.size() && tokens[next].isPunct("(");
}

// The two string literals of TO_DATE('value', 'mask') when the call has
// exactly that form.
bool literalArguments(const Tokens& tokens, size_t open, size_t close, QString* value, QString* mask)
{
    std::vector<const Token*> significant;
    for (size_t i = open + 1; i < close; ++i) {
        if (!tokens[i].isBlank()) significant.push_back(&tokens[i]);
    }
    // Only literal, comma, literal qualifies. Concatenations, binds or extra arguments take the
    // non-literal branch.
    if (significant.size() != 3 || significant[0]->kind != Kind::String || !significant[1]->isPunct(",") ||
        significant[2]->kind != Kind::String)
        return false;
    *value = unquote(significant[0]->text);
    *mask = unquote(significant[2]->text);
    return true;
}

}  // namespace

Translation translate(const QString& oracleSql, Target target)
{
    const bool pg = target == Target::Postgres;
    // The join rewrite comes first, so the null-order indices and the loop both refer to the
    // rewritten tokens.
    const Tokens tokens =
        sql_outer_join::rewrite(lex(oracleSql), pg ? QStringLiteral(" CROSS JOIN ") : QStringLiteral(", "));

    Translation out;
    // token index -> text to add after it
    std::map<size_t, QString> appendAfter =
        pg ? std::map<size_t, QString>{} : sql_null_order::postgresNullOrder(tokens);
    std::map<QString, int> bindNumbers;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const Token* previous = previousSignificant(tokens, i);
        // A word after a dot, such as t.SYSDATE, names a column and is copied unchanged.
        const bool qualified = previous && previous->isPunct(".");
        if (t.kind == Kind::Bind) {
            // Names are upper-cased, so :id and :ID share one number.
            const QString name = t.text.mid(1).toUpper();
            auto found = bindNumbers.find(name);
            if (found == bindNumbers.end()) {
                out.bindNames << name;
                // The number is the 1-based position in bindNames. With :A, :B, :A the text gets
                // 1, 2, 1 and bindNames is A, B.
                found = bindNumbers.emplace(name, static_cast<int>(out.bindNames.size())).first;
            }
            out.text += (pg ? QStringLiteral("$") : QStringLiteral("?")) + QString::number(found->second);
        } else if (t.kind == Kind::String && t.text == QLatin1String("''")) {
            // Only the exact empty literal becomes NULL. A literal with content is copied.
            out.text += QStringLiteral("NULL");
        } else if (!pg && t.isWord("FOR") && skipBlank(tokens, i + 1) < tokens.size() &&
                   tokens[skipBlank(tokens, i + 1)].isWord("UPDATE")) {
            // SQLite locks the whole database instead: the driver begins the
            // transaction of a SELECT ... FOR UPDATE with the write lock.
            i = skipBlank(tokens, i + 1);
        } else if (t.isWord("SYSDATE") && !qualified) {
            out.text += pg ? QStringLiteral("LOCALTIMESTAMP(0)") : QStringLiteral("datetime('now','localtime')");
        } else if (t.isWord("NVL") && !qualified && isFunctionCall(tokens, i)) {
            out.text += QStringLiteral("COALESCE");
        } else if (t.isWord("MINUS") && !qualified) {
            out.text += QStringLiteral("EXCEPT");
        } else if (t.isWord("TO_DATE") && !qualified && isFunctionCall(tokens, i)) {
            const size_t open = skipBlank(tokens, i + 1);
            const size_t close = matchingParen(tokens, open);
            QString value, mask;
            if (close < tokens.size() && literalArguments(tokens, open, close, &value, &mask)) {
                const auto iso = sql_date_text::oracleToDate(value, mask);
                if (!iso)
                    throw DbError(QStringLiteral("Date '%1' does not match the format '%2'").arg(value, mask),
                                  oracleSql);
                // The literal is converted once, here. A value that does not fit its mask throws
                // with the whole statement attached.
                out.text += (pg ? QStringLiteral("TIMESTAMP '") : QStringLiteral("'")) + *iso + u'\'';
                // Jumping to close skips the arguments and the closing parenthesis. Text keyed to
                // close is still added below, because the lookup uses the new index.
                i = close;
            } else if (pg) {
                // Computed arguments: the server converts (PostgreSQL's masks read
                // Oracle's DD, MM, YYYY, HH24, MI, SS alike).
                out.text += QStringLiteral("TO_TIMESTAMP");
                // The cast lands right after the closing parenthesis when the loop reaches it.
                // Without a matching parenthesis only the name changes.
                if (close < tokens.size()) appendAfter[close].prepend(QStringLiteral("::TIMESTAMP(0)"));
            } else {
                out.text += t.text;  // the SQLite driver registers TO_DATE(text, mask)
            }
        } else {
            out.text += t.text;
        }
        const auto extra = appendAfter.find(i);
        // Runs after the token's own text, and also after a skipped range, because i was moved to
        // its last token.
        if (extra != appendAfter.end()) out.text += extra->second;
    }
    return out;
}

StatementKind classify(const QString& sql)
{
    const Tokens tokens = lex(sql);
    size_t first = skipBlank(tokens, 0);
    while (first < tokens.size() && tokens[first].isPunct("(")) first = skipBlank(tokens, first + 1);
    // An empty or all-blank statement counts as a query.
    if (first >= tokens.size()) return StatementKind::Query;
    const Token& word = tokens[first];
    auto firstIs = [&](std::initializer_list<const char*> words) {
        for (const char* w : words) {
            if (word.isWord(w)) return true;
        }
        return false;
    };
    if (firstIs({"SELECT", "WITH"})) {
        // SELECT ... FOR UPDATE takes row locks: Oracle counts it as a transaction.
        for (size_t i = first; i < tokens.size(); ++i) {
            if (tokens[i].isWord("FOR")) {
                const size_t next = skipBlank(tokens, i + 1);
                if (next < tokens.size() && tokens[next].isWord("UPDATE")) return StatementKind::Change;
            }
        }
        // A WITH carrying INSERT/UPDATE/DELETE changes data.
        if (word.isWord("WITH")) {
            // Any INSERT, UPDATE or DELETE word anywhere after WITH marks the statement as a
            // change.
            for (const Token& t : tokens) {
                if (t.isWord("INSERT") || t.isWord("UPDATE") || t.isWord("DELETE")) return StatementKind::Change;
            }
        }
        return StatementKind::Query;
    }
    if (firstIs({"VALUES", "EXPLAIN", "SHOW", "PRAGMA"})) return StatementKind::Query;
    if (firstIs({"CREATE", "ALTER", "DROP", "TRUNCATE", "GRANT", "REVOKE", "COMMENT", "RENAME", "VACUUM"}))
        return StatementKind::Ddl;
    if (firstIs({"COMMIT", "ROLLBACK"})) {
        for (size_t i = first + 1; i < tokens.size(); ++i) {
            // Any TO word later in a COMMIT or ROLLBACK makes it an ordinary change.
            if (tokens[i].isWord("TO")) return StatementKind::Change;  // ROLLBACK TO SAVEPOINT
        }
        return word.isWord("COMMIT") ? StatementKind::Commit : StatementKind::Rollback;
    }
    // Every other first word, including INSERT, UPDATE, DELETE and MERGE, counts as a change.
    return StatementKind::Change;
}

}  // namespace sql_dialect
