/*
 * Converts rows of the copied tables between three forms: server statements, normalized QVariant
 * values and the journal's JSON text. Reading binds the key as parameters K0, K1… and reads every
 * column with its declared type. Writing builds INSERT, UPDATE or DELETE from the table
 * description's column names and binds every value as a V parameter, so no text from a journal
 * enters the SQL. Rows are compared through one canonical text per value. On the way back from
 * JSON, every name and value is checked, and the reason for a rejection is put into *why.
 */
#include "db/mirror_rows.h"

#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/sql_date_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

namespace mirror_rows {

namespace {

QVariant readValue(const DbStatement& statement, int index, DbType type)
{
    // A null field gives an empty QVariant whatever the type, the same value that normalized()
    // gives for NULL. Text and date values also pass through normalized(), so an empty text reads
    // as NULL and a date reads as its text form.
    if (statement.fieldIsNull(statement.fieldName(index))) return {};
    switch (type) {
        case DbType::Integer:
            return statement.fieldAsInteger(index);
        case DbType::Text:
            return normalized(type, statement.fieldAsText(index));
        case DbType::Date:
            return normalized(type, statement.fieldAsDate(index));
        case DbType::Float:
            return statement.fieldAsFloat(index);
    }
    return {};
}

void bindValue(DbStatement& statement, const QString& name, DbType type, const QVariant& value)
{
    // The parameter is declared with the column's type even when the value bound is NULL.
    statement.declareVariable(name, type);
    if (value.isNull()) {
        statement.setNull(name);
        return;
    }
    switch (type) {
        case DbType::Integer:
            statement.setInteger(name, value.toLongLong());
            break;
        case DbType::Text:
            statement.setText(name, value.toString());
            break;
        case DbType::Date:
            // A date text that does not parse binds day 0, which normalized() reads back as no
            // date.
            statement.setDate(name, sql_date_text::toDayDate(value.toString()).value_or(0));
            break;
        case DbType::Float:
            statement.setFloat(name, value.toDouble());
            break;
    }
}

// "K1 = :K0 AND K2 = :K1" with the key bound.
QString keyCondition(DbStatement& statement, const MirrorTable& table, const MirrorRow& key)
{
    QStringList parts;
    // The key is the first keyColumns columns, so `key` must hold at least that many values. The K
    // prefix keeps these names apart from the V names that updateRow binds on the same statement.
    for (int i = 0; i < table.keyColumns; ++i) {
        const QString name = QStringLiteral("K%1").arg(i);
        parts << table.columnName(size_t(i)) + QStringLiteral(" = :") + name;
        bindValue(statement, name, table.columns[size_t(i)].type, key[size_t(i)]);
    }
    return parts.join(QStringLiteral(" AND "));
}

// One text per value that two equal values share.
QString canonical(DbType type, const QVariant& value)
{
    // NULL gets a marker of its own rather than an empty text. Floats keep 15 significant digits,
    // so doubles that differ only beyond that compare equal: 0.30000000000000004 and 0.3 both give
    // "0.3".
    if (value.isNull()) return QStringLiteral("\x01");
    if (type == DbType::Float) return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QStringList canonicalRows(const MirrorTable& table, const MirrorRows& rows)
{
    QStringList out;
    for (const MirrorRow& row : rows) {
        QStringList values;
        for (size_t i = 0; i < table.columns.size(); ++i) values << canonical(table.columns[i].type, row[i]);
        // Each row becomes its values joined by the 0x1f unit separator. Sorting the list makes
        // the comparison ignore row order.
        out << values.join(QChar(0x1f));
    }
    out.sort();
    return out;
}

QJsonValue jsonValue(DbType type, const QVariant& value)
{
    if (value.isNull()) return QJsonValue::Null;
    if (type == DbType::Float) return value.toDouble();
    return value.toString();  // integers as text: a JSON number rounds beyond 2^53
}

std::optional<QVariant> fromJson(DbType type, const QJsonValue& value)
{
    // JSON null is accepted for every type and means SQL NULL.
    if (value.isNull()) return QVariant();
    switch (type) {
        case DbType::Integer: {
            // An integer is accepted only as a string of at most 18 digits, so every accepted
            // value fits in qint64. A JSON number for an integer column is rejected, because
            // jsonValue never writes one.
            static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,18}$"));
            if (value.isString() && digits.match(value.toString()).hasMatch()) return value.toString().toLongLong();
            return std::nullopt;
        }
        case DbType::Text:
            if (!value.isString()) return std::nullopt;
            return normalized(type, value.toString());
        case DbType::Date: {
            if (!value.isString()) return std::nullopt;
            // A date must parse to a day number. A parsed day 0 normalizes to NULL.
            const auto date = sql_date_text::toDayDate(value.toString());
            if (!date) return std::nullopt;
            return normalized(type, *date);
        }
        case DbType::Float:
            if (!value.isDouble()) return std::nullopt;
            return value.toDouble();
    }
    return std::nullopt;
}

std::optional<MirrorRow> rowFromJson(const MirrorTable& table, const QJsonObject& object, size_t columnCount,
                                     QString* why)
{
    MirrorRow row(columnCount);
    for (auto it = object.begin(); it != object.end(); ++it) {
        // columnIndex ignores case. The check below also rejects any column at or past
        // columnCount, so a key text may name only key columns.
        const int index = table.columnIndex(it.key());
        // Earlier versions copied the user table's password column; it is
        // no longer copied, and left behind.
        if (index < 0 && table.tableName() == QLatin1String("QVL_USER_PSW") &&
            it.key().compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0)
            continue;
        if (index < 0 || size_t(index) >= columnCount) {
            *why = QStringLiteral("в таблице %1 нет столбца «%2»").arg(table.tableName(), it.key().left(64));
            return std::nullopt;
        }
    }
    // Every expected column must be present. A missing name is an error, not NULL.
    for (size_t i = 0; i < columnCount; ++i) {
        const QJsonValue value = object.value(table.columnName(i));
        if (value.isUndefined()) {
            *why = QStringLiteral("нет значения столбца %1").arg(table.columnName(i));
            return std::nullopt;
        }
        const auto converted = fromJson(table.columns[i].type, value);
        if (!converted) {
            *why = QStringLiteral("неверное значение столбца %1").arg(table.columnName(i));
            return std::nullopt;
        }
        row[i] = *converted;
    }
    return row;
}

}  // namespace

MirrorRow keyOf(const MirrorTable& table, const MirrorRow& row)
{
    // The row must hold at least keyColumns values.
    return MirrorRow(row.begin(), row.begin() + table.keyColumns);
}

QVariant normalized(DbType type, const QVariant& value)
{
    if (value.isNull()) return {};
    switch (type) {
        case DbType::Integer:
            return value.toLongLong();
        case DbType::Text:
            return value.toString().isEmpty() ? QVariant() : QVariant(value.toString());
        case DbType::Date: {
            // A date given as text is parsed and formatted again, so two spellings of the same
            // moment end as one text. Day 0, or text that does not parse, becomes NULL. Any other
            // type is taken as a day number, as fieldAsDate returns.
            if (value.typeId() == QMetaType::QString) {
                const auto date = sql_date_text::toDayDate(value.toString());
                return date && *date != 0 ? QVariant(sql_date_text::fromDayDate(*date)) : QVariant();
            }
            const double day = value.toDouble();
            return day == 0 ? QVariant() : QVariant(sql_date_text::fromDayDate(day));
        }
        case DbType::Float:
            return value.toDouble();
    }
    return {};
}

MirrorRows readByKey(DbSession& session, const MirrorTable& table, const MirrorRow& key, bool forUpdate)
{
    DbStatement statement(&session);
    // keyCondition binds the key parameters and returns the condition text, so it runs before
    // setSql builds the statement around that text.
    const QString condition = keyCondition(statement, table, key);
    statement.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3%4")
                         .arg(table.columnList(), table.tableName(), condition,
                              forUpdate ? QStringLiteral(" FOR UPDATE") : QString()));
    statement.open();
    MirrorRows rows;
    // Every column is read into each row in the table's order, so the rows match what rowsFromText
    // gives for the same table.
    for (; !statement.eof(); statement.next()) {
        MirrorRow row;
        for (size_t i = 0; i < table.columns.size(); ++i)
            row.push_back(readValue(statement, int(i), table.columns[i].type));
        rows.push_back(std::move(row));
    }
    statement.close();
    return rows;
}

bool sameRows(const MirrorTable& table, const MirrorRows& a, const MirrorRows& b)
{
    // Comparing sizes first avoids building the texts when the counts differ. Duplicates count:
    // rows [A,A,B] and [A,B,B] differ after sorting.
    return a.size() == b.size() && canonicalRows(table, a) == canonicalRows(table, b);
}

void insertRow(DbSession& session, const MirrorTable& table, const MirrorRow& row)
{
    DbStatement statement(&session);
    QStringList values;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const QString name = QStringLiteral("V%1").arg(i);
        values << QLatin1Char(':') + name;
        // Parameter V<i> carries column i. Only the column names from the table description appear
        // in the SQL.
        bindValue(statement, name, table.columns[i].type, row[i]);
    }
    statement.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table.tableName(), table.columnList(), values.join(QStringLiteral(", "))));
    statement.execute();
}

void updateRow(DbSession& session, const MirrorTable& table, const MirrorRow& row)
{
    // A table made only of key columns (QVL_PROG_FOR_USER, for example) has nothing to set, so the
    // call writes nothing.
    if (size_t(table.keyColumns) == table.columns.size()) return;  // nothing but the key
    DbStatement statement(&session);
    QStringList sets;
    for (size_t i = size_t(table.keyColumns); i < table.columns.size(); ++i) {
        const QString name = QStringLiteral("V%1").arg(i);
        sets << table.columnName(i) + QStringLiteral(" = :") + name;
        bindValue(statement, name, table.columns[i].type, row[i]);
    }
    // The WHERE condition takes its key from the new row itself.
    const QString condition = keyCondition(statement, table, keyOf(table, row));
    statement.setSql(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table.tableName(), sets.join(QStringLiteral(", ")), condition));
    statement.execute();
}

void writeRows(DbSession& session, const MirrorTable& table, const MirrorRow& key, const MirrorRows& before,
               const MirrorRows& after)
{
    // One row becoming one row is updated in place under the new row's key. Any other shape
    // deletes every row under `key` and inserts `after`: an empty `before` only inserts, and an
    // empty `after` only deletes. Two rows becoming one, for example, is one DELETE and one
    // INSERT.
    if (before.size() == 1 && after.size() == 1) {
        updateRow(session, table, after.front());
        return;
    }
    if (!before.empty()) {
        DbStatement statement(&session);
        const QString condition = keyCondition(statement, table, key);
        statement.setSql(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table.tableName(), condition));
        statement.execute();
    }
    for (const MirrorRow& row : after) insertRow(session, table, row);
}

QString keyText(const MirrorTable& table, const MirrorRow& key)
{
    QJsonObject object;
    // Only the key columns are written, each value in the form jsonValue gives.
    for (int i = 0; i < table.keyColumns; ++i)
        object.insert(table.columnName(size_t(i)), jsonValue(table.columns[size_t(i)].type, key[size_t(i)]));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString rowsText(const MirrorTable& table, const MirrorRows& rows)
{
    QJsonArray array;
    for (const MirrorRow& row : rows) {
        QJsonObject object;
        for (size_t i = 0; i < table.columns.size(); ++i)
            object.insert(table.columnName(i), jsonValue(table.columns[i].type, row[i]));
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::optional<MirrorRow> keyFromText(const MirrorTable& table, const QString& text, QString* why)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        *why = QStringLiteral("ключ строки не читается");
        return std::nullopt;
    }
    auto key = rowFromJson(table, document.object(), size_t(table.keyColumns), why);
    // A NULL key value is rejected, because `column = NULL` in keyCondition never matches a row.
    if (key && std::any_of(key->begin(), key->end(), [](const QVariant& v) { return v.isNull(); })) {
        *why = QStringLiteral("ключ строки пуст");
        return std::nullopt;
    }
    return key;
}

std::optional<MirrorRows> rowsFromText(const MirrorTable& table, const QString& text, QString* why)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray()) {
        *why = QStringLiteral("значения строки не читаются");
        return std::nullopt;
    }
    MirrorRows rows;
    // An empty array is valid and gives no rows, as the rows before an insert are.
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject()) {
            *why = QStringLiteral("значения строки не читаются");
            return std::nullopt;
        }
        auto row = rowFromJson(table, value.toObject(), table.columns.size(), why);
        if (!row) return std::nullopt;
        rows.push_back(std::move(*row));
    }
    return rows;
}

QString describeKey(const MirrorTable& table, const MirrorRow& key)
{
    QStringList parts;
    for (int i = 0; i < table.keyColumns; ++i)
        parts << table.columnName(size_t(i)) + QLatin1Char('=') + key[size_t(i)].toString();
    return parts.join(QStringLiteral(", "));
}

QString describeRows(const MirrorTable& table, const MirrorRows& rows)
{
    if (rows.empty()) return QStringLiteral("нет строки");
    QStringList described;
    for (const MirrorRow& row : rows) {
        QStringList parts;
        // Only the non-key columns are listed, since describeKey already shows the key.
        for (size_t i = size_t(table.keyColumns); i < table.columns.size(); ++i)
            parts << table.columnName(i) + QLatin1Char('=') +
                         (row[i].isNull() ? QStringLiteral("NULL") : canonical(table.columns[i].type, row[i]));
        described << QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return described.join(QStringLiteral(" "));
}

}  // namespace mirror_rows
