/*
 * Reads a changing SQL statement's own tokens to learn which copied table it changes and which
 * rows it affects. Tokens are lexed, blanks are dropped, and each remaining word is tagged with
 * its parenthesis depth; the small parsers walk these words by index. INSERT ... VALUES yields the
 * new row's key from literal or bind values. UPDATE and DELETE yield the text after the top-level
 * WHERE as their condition. keyFromCondition applies the same value rules to a condition made of
 * "COLUMN = value" terms. Every failure returns nullopt with a reason for the user in *why.
 */
#include "db/change_statement.h"

#include "platform/sql/sql_tokens.h"

using namespace sql_tokens;

namespace change_statement {

namespace {

// The significant tokens, with their parenthesis depth.
struct Word {
    // Points into the Tokens vector, which must outlive the words.
    const Token* token;
    int depth;
    // Lets a caller go back to the full token list, blanks included, for example to copy the WHERE
    // text as written.
    size_t index;  // in the tokens
};

std::vector<Word> significant(const Tokens& tokens)
{
    std::vector<Word> out;
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.isBlank()) continue;
        // A closing parenthesis takes the outer depth before it is stored, and an opening one
        // raises the depth only after: in "(a)" both parentheses are at depth 0 and a is at depth
        // 1.
        if (token.isPunct(")")) --depth;
        out.push_back({&token, depth, i});
        if (token.isPunct("(")) ++depth;
    }
    return out;
}

// A value given by a number, a text literal or a bind variable; nullopt for
// anything computed.
std::optional<QVariant> plainValue(const std::vector<Word>& words, size_t begin, size_t end,
                                   const std::vector<DbStatement::Variable>& variables)
{
    bool negative = false;
    // Only a minus written directly before a single token is accepted: "-5" gives -5, while "1+2"
    // and "- :X" give nullopt.
    if (end - begin == 2 && words[begin].token->isPunct("-")) {
        negative = true;
        ++begin;
    }
    if (end - begin != 1) return std::nullopt;
    const Token& token = *words[begin].token;
    if (token.kind == Kind::Number) {
        bool ok = false;
        const qint64 value = token.text.toLongLong(&ok);
        // A decimal such as 1.5, or a number too large for qint64, counts as computed.
        if (!ok) return std::nullopt;
        return negative ? -value : value;
    }
    if (negative) return std::nullopt;
    if (token.kind == Kind::String)
        return token.text.mid(1, token.text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    if (token.kind == Kind::Bind) {
        // The marker is dropped and the name upper-cased, so ":id" matches only a variable stored
        // as ID; an unknown bind name gives nullopt.
        const QString name = token.text.mid(1).toUpper();
        for (const DbStatement::Variable& variable : variables)
            if (variable.name == name) return variable.value;
    }
    return std::nullopt;
}

std::optional<MirrorRow> keyOfValues(const MirrorTable& table, const std::vector<std::optional<QVariant>>& values)
{
    // The key columns are the table's first keyColumns columns. If any of them is missing, null,
    // or normalized to null, the whole key is nullopt.
    MirrorRow key;
    for (int i = 0; i < table.keyColumns; ++i) {
        const auto& value = values[size_t(i)];
        if (!value || value->isNull()) return std::nullopt;
        key.push_back(mirror_rows::normalized(table.columns[size_t(i)].type, *value));
        if (key.back().isNull()) return std::nullopt;
    }
    return key;
}

const MirrorTable* tableAt(const std::vector<Word>& words, size_t i, QString* why)
{
    if (i >= words.size() || words[i].token->kind != Kind::Word) {
        *why = QStringLiteral("не видно, какую таблицу меняет оператор");
        return nullptr;
    }
    // The table is looked up by the word's text; any table not listed for copying is refused.
    const MirrorTable* table = mirror_tables::find(words[i].token->text);
    if (!table) *why = QStringLiteral("таблица %1 не копируется на другой сервер").arg(words[i].token->text);
    return table;
}

// Index of the top-level word, from i on; words.size() when there is none.
size_t findTop(const std::vector<Word>& words, size_t i, const char* word)
{
    // Only depth 0 is searched, so a WHERE inside a parenthesized subquery is passed over.
    for (; i < words.size(); ++i)
        if (words[i].depth == 0 && words[i].token->isWord(word)) return i;
    return words.size();
}

std::optional<ChangeStatement> parseInsert(const std::vector<Word>& words,
                                           const std::vector<DbStatement::Variable>& variables, QString* why)
{
    ChangeStatement change;
    change.kind = ChangeStatement::Kind::Insert;
    // words[0] is INSERT, so INTO must come at index 1 and the table name at index 2.
    if (words.size() < 2 || !words[1].token->isWord("INTO")) {
        *why = QStringLiteral("оператор INSERT без INTO");
        return std::nullopt;
    }
    change.table = tableAt(words, 2, why);
    if (!change.table) return std::nullopt;
    size_t i = 3;
    // The columns in the order given, or the table's own order.
    std::vector<int> columns;
    // An explicit column list runs until the depth-0 closing parenthesis, and an unknown column
    // name refuses the statement.
    if (i < words.size() && words[i].token->isPunct("(")) {
        for (++i; i < words.size() && !(words[i].depth == 0 && words[i].token->isPunct(")")); ++i) {
            if (words[i].token->isPunct(",")) continue;
            const int index = change.table->columnIndex(words[i].token->text);
            if (index < 0) {
                *why =
                    QStringLiteral("в таблице %1 нет столбца %2").arg(change.table->tableName(), words[i].token->text);
                return std::nullopt;
            }
            columns.push_back(index);
        }
        // Steps past the closing parenthesis of the column list.
        ++i;
    } else {
        // Without a column list, values map onto the table's columns in their own order.
        for (size_t c = 0; c < change.table->columns.size(); ++c) columns.push_back(int(c));
    }
    if (i >= words.size() || !words[i].token->isWord("VALUES") || i + 1 >= words.size() ||
        !words[i + 1].token->isPunct("(")) {
        *why = QStringLiteral("оператор INSERT без списка VALUES");
        return std::nullopt;
    }
    // Indexed by table column; any column that is not given stays nullopt.
    std::vector<std::optional<QVariant>> values(change.table->columns.size());
    size_t column = 0, start = i + 2;
    for (size_t j = start; j < words.size(); ++j) {
        const bool close = words[j].depth == 0 && words[j].token->isPunct(")");
        // Inside VALUES the commas are at depth 1 and the closing parenthesis is at depth 0; each
        // slice between them goes to plainValue. Example: with columns (ID, NAME), "VALUES (7,
        // :NAME)" sets ID to 7 and NAME to the variable's value. Values beyond the column list are
        // counted but dropped.
        if (close || (words[j].depth == 1 && words[j].token->isPunct(","))) {
            if (column < columns.size()) values[size_t(columns[column])] = plainValue(words, start, j, variables);
            ++column;
            start = j + 1;
            if (close) {
                // Anything after the closing parenthesis, such as a second row or a RETURNING
                // part, refuses the statement.
                if (j + 1 != words.size()) {
                    *why = QStringLiteral("после списка VALUES есть ещё что-то");
                    return std::nullopt;
                }
                break;
            }
        }
    }
    // A key given by a function call or any other expression leaves insertKey empty, and the
    // INSERT is refused.
    change.insertKey = keyOfValues(*change.table, values);
    if (!change.insertKey) {
        *why = QStringLiteral("ключ новой строки таблицы %1 не задан значением").arg(change.table->tableName());
        return std::nullopt;
    }
    return change;
}

// A column assigned by the SET part (from..to), by its names.
bool setsKeyColumn(const MirrorTable& table, const std::vector<Word>& words, size_t from, size_t to)
{
    // Words nested more than one level deep are skipped. A key column counts as assigned when "="
    // follows it at depth 0, or when it sits at depth 1 and the SET part opens with "(", as in the
    // row form SET (A, B) = (...). In "SET NAME = ID", ID is followed by no "=", so it is not
    // counted.
    for (size_t i = from; i < to; ++i) {
        if (words[i].depth > 1 || words[i].token->kind != Kind::Word) continue;
        const int index = table.columnIndex(words[i].token->text);
        if (index < 0 || !table.isKey(size_t(index))) continue;
        const bool assigned = (i + 1 < to && words[i + 1].token->isPunct("=") && words[i].depth == 0) ||
                              (words[i].depth == 1 && i > from && words[from].token->isPunct("("));
        if (assigned) return true;
    }
    return false;
}

}  // namespace

std::optional<ChangeStatement> parse(const QString& sql, const std::vector<DbStatement::Variable>& variables,
                                     QString* why)
{
    const Tokens tokens = lex(sql);
    const std::vector<Word> words = significant(tokens);
    if (words.empty()) {
        *why = QStringLiteral("пустой оператор");
        return std::nullopt;
    }
    const Token& first = *words[0].token;
    // INSERT takes its own path because it has no WHERE and its rows come from VALUES.
    if (first.isWord("INSERT")) return parseInsert(words, variables, why);

    ChangeStatement change;
    size_t tableIndex = 1;
    if (first.isWord("UPDATE")) {
        change.kind = ChangeStatement::Kind::Update;
    } else if (first.isWord("DELETE")) {
        change.kind = ChangeStatement::Kind::Delete;
        // Both "DELETE FROM T" and "DELETE T" are accepted.
        if (words.size() > 1 && words[1].token->isWord("FROM")) tableIndex = 2;
    } else {
        *why = QStringLiteral("оператор %1 не описывается журналом копирования").arg(first.text.left(20));
        return std::nullopt;
    }
    change.table = tableAt(words, tableIndex, why);
    if (!change.table) return std::nullopt;
    // Equals words.size() when the statement has no top-level WHERE.
    const size_t where = findTop(words, tableIndex + 1, "WHERE");
    if (change.kind == ChangeStatement::Kind::Update) {
        if (tableIndex + 1 >= words.size() || !words[tableIndex + 1].token->isWord("SET")) {
            *why = QStringLiteral("оператор UPDATE без SET");
            return std::nullopt;
        }
        // Only the SET part, up to WHERE or the end of the statement, is examined.
        if (setsKeyColumn(*change.table, words, tableIndex + 2, where)) {
            *why = QStringLiteral("оператор меняет ключ строки таблицы %1").arg(change.table->tableName());
            return std::nullopt;
        }
    } else if (where != tableIndex + 1 && tableIndex + 1 < words.size()) {
        *why = QStringLiteral("непонятный оператор DELETE");
        return std::nullopt;
    }
    // Copied from the full token list through the word's index, so the spacing between tokens
    // stays as written.
    if (where + 1 < words.size()) change.condition = join(tokens, words[where + 1].index, tokens.size()).trimmed();
    return change;
}

std::optional<MirrorRow> keyFromCondition(const MirrorTable& table, const QString& condition,
                                          const std::vector<DbStatement::Variable>& variables)
{
    const Tokens tokens = lex(condition);
    const std::vector<Word> words = significant(tokens);
    std::vector<std::optional<QVariant>> values(table.columns.size());
    size_t start = 0;
    // i runs one step past the end, so the last term is handled just like the terms closed by each
    // top-level AND.
    for (size_t i = 0; i <= words.size(); ++i) {
        if (i < words.size() && !(words[i].depth == 0 && words[i].token->isWord("AND"))) continue;
        // A term "COLUMN = value" (or "value = COLUMN").
        size_t equals = start;
        while (equals < i && !(words[equals].depth == 0 && words[equals].token->isPunct("="))) ++equals;
        // A term counts only when exactly one word stands before its first top-level "=" and that
        // word is a column of the table; the right side goes to plainValue. Example: in "ID = 5
        // AND NAME LIKE 'a%'", ID gets 5 and the LIKE term has no "=", so it is ignored.
        if (equals == start + 1 && equals < i) {
            const int index = table.columnIndex(words[start].token->text);
            if (index >= 0 && words[start].token->kind == Kind::Word)
                values[size_t(index)] = plainValue(words, equals + 1, i, variables);
        }
        start = i + 1;
    }
    // Any key column left without a term makes the result nullopt; terms on non-key columns are
    // not used.
    return keyOfValues(table, values);
}

}  // namespace change_statement
