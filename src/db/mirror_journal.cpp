#include "db/mirror_journal.h"

#include "platform/sql/db_driver.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"
#include "platform/sql/schema_setup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>
#include <mutex>

namespace mirror_journal {

namespace {

QString journal() { return QString::fromLatin1(kJournalTable); }
QString applied() { return QString::fromLatin1(kAppliedTable); }

// The two CREATE TABLE statements as the schema script of the server gives them.
QString tablesScript(DbServerKind kind)
{
    const QString script =
        schemaScript(kind == DbServerKind::Postgres ? QStringLiteral("postgresql") : QStringLiteral("sqlite"));
    const qsizetype first = script.indexOf(QStringLiteral("CREATE TABLE ") + journal());
    const qsizetype second = script.indexOf(QStringLiteral("CREATE TABLE ") + applied());
    const qsizetype end = second < 0 ? -1 : script.indexOf(QStringLiteral(");"), second);
    if (first < 0 || end < 0) throw DbError(QStringLiteral("the schema script has no catch-up journal"));
    return script.mid(first, end + 2 - first);
}

// Keys are made by newChangeKey(); anything else is never put into a statement.
bool isChangeKey(const QString& key)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f-]{36}$"));
    return pattern.match(key).hasMatch();
}

QString keyList(const QStringList& keys)
{
    QStringList quoted;
    for (const QString& key : keys) {
        if (!isChangeKey(key)) throw DbError(QStringLiteral("not a change key: %1").arg(key));
        quoted << QLatin1Char('\'') + key + QLatin1Char('\'');
    }
    return quoted.join(QLatin1Char(','));
}

struct JournalRow {
    QString key;
    QString text;
    QString binds;
};

std::vector<JournalRow> readJournal(DbSession& session)
{
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("SELECT CHANGE_KEY, SQL_TEXT, BINDS FROM %1 ORDER BY SEQ").arg(journal()));
    statement.open();
    std::vector<JournalRow> rows;
    for (; !statement.eof(); statement.next())
        rows.push_back({statement.fieldAsText(0), statement.fieldAsText(1), statement.fieldAsText(2)});
    statement.close();
    return rows;
}

bool isMarked(DbSession& session, const QString& key)
{
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("SELECT COUNT(*) N FROM %1 WHERE CHANGE_KEY = :K").arg(applied()));
    statement.declareVariable(QStringLiteral("K"), DbType::Text);
    statement.setText(QStringLiteral("K"), key);
    statement.open();
    return !statement.eof() && statement.fieldAsInteger(0) > 0;
}

void rollbackQuietly(DbSession& session)
{
    try {
        if (session.inTransaction()) session.rollback();
    } catch (...) {
    }
}

QString messageOf(const std::exception& error)
{
    if (const auto* dbError = dynamic_cast<const DbError*>(&error)) return dbError->message();
    return QString::fromLocal8Bit(error.what());
}

}  // namespace

bool ensureTables(DbSession& session)
{
    std::lock_guard lock(session.mutex());
    try {
        if (!session.isLoggedOn()) return false;
        DbDriver& driver = session.driver();
        if (driver.tableExists(journal()) && driver.tableExists(applied())) return true;
        if (session.inTransaction()) return false;
        driver.executeScript(tablesScript(driver.kind()));
        return true;
    } catch (...) {
        return false;
    }
}

QString newChangeKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString encodeVariables(const std::vector<DbStatement::Variable>& variables)
{
    if (variables.empty()) return {};
    QJsonArray array;
    for (const DbStatement::Variable& variable : variables) {
        QJsonObject item;
        item.insert(QStringLiteral("n"), variable.name);
        item.insert(QStringLiteral("t"), static_cast<int>(variable.type));
        if (!variable.value.isNull()) {
            // Integers as text: a JSON number would round beyond 2^53.
            if (variable.type == DbType::Integer)
                item.insert(QStringLiteral("v"), QString::number(variable.value.toLongLong()));
            else if (variable.type == DbType::Text)
                item.insert(QStringLiteral("v"), variable.value.toString());
            else
                item.insert(QStringLiteral("v"), variable.value.toDouble());
        }
        array.append(item);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void decodeVariables(const QString& text, DbStatement& into)
{
    if (text.isEmpty()) return;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray()) throw DbError(QStringLiteral("unreadable bind variables in the catch-up journal"));
    for (const QJsonValue& value : document.array()) {
        const QJsonObject item = value.toObject();
        const QString name = item.value(QStringLiteral("n")).toString();
        const auto type = static_cast<DbType>(item.value(QStringLiteral("t")).toInt());
        into.declareVariable(name, type);
        const QJsonValue stored = item.value(QStringLiteral("v"));
        if (stored.isUndefined() || stored.isNull()) {
            into.setNull(name);
            continue;
        }
        switch (type) {
            case DbType::Integer:
                into.setInteger(name, stored.toString().toLongLong());
                break;
            case DbType::Text:
                into.setText(name, stored.toString());
                break;
            case DbType::Date:
                into.setDate(name, stored.toDouble());
                break;
            case DbType::Float:
                into.setFloat(name, stored.toDouble());
                break;
        }
    }
}

void record(DbSession& session, const QString& key, const DbStatement& change)
{
    DbStatement statement(&session);
    statement.setSql(
        QStringLiteral("INSERT INTO %1 (CHANGE_KEY, SQL_TEXT, BINDS, CREATED) VALUES (:K, :S, :B, SYSDATE)")
            .arg(journal()));
    statement.declareVariable(QStringLiteral("K"), DbType::Text);
    statement.declareVariable(QStringLiteral("S"), DbType::Text);
    statement.declareVariable(QStringLiteral("B"), DbType::Text);
    statement.setText(QStringLiteral("K"), key);
    statement.setText(QStringLiteral("S"), change.sql());
    statement.setText(QStringLiteral("B"), encodeVariables(change.variables()));
    statement.execute();
}

void markApplied(DbSession& session, const QString& key)
{
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("INSERT INTO %1 (CHANGE_KEY, APPLIED) VALUES (:K, SYSDATE)").arg(applied()));
    statement.declareVariable(QStringLiteral("K"), DbType::Text);
    statement.setText(QStringLiteral("K"), key);
    statement.execute();
}

qint64 pendingCount(DbSession& session, const QStringList& exceptKeys)
{
    DbStatement statement(&session);
    QString text = QStringLiteral("SELECT COUNT(*) N FROM %1").arg(journal());
    if (!exceptKeys.isEmpty()) text += QStringLiteral(" WHERE CHANGE_KEY NOT IN (%1)").arg(keyList(exceptKeys));
    statement.setSql(text);
    statement.open();
    return statement.eof() ? 0 : statement.fieldAsInteger(0);
}

void forget(DbSession& session, const QStringList& keys)
{
    if (keys.isEmpty()) return;
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("DELETE FROM %1 WHERE CHANGE_KEY IN (%2)").arg(journal(), keyList(keys)));
    statement.execute();
    session.commit();
}

namespace {

// One pass over the journal.  contended: the pass stopped because another
// workstation was storing the same change at that moment.
ReplayResult replayOnce(DbSession& from, DbSession& to, int batchSize, bool& contended)
{
    contended = false;
    ReplayResult result;
    std::vector<JournalRow> rows;
    try {
        rows = readJournal(from);
    } catch (const std::exception& error) {
        result.complete = false;
        result.failure = messageOf(error);
        return result;
    }

    for (size_t start = 0; start < rows.size(); start += static_cast<size_t>(batchSize)) {
        const size_t end = std::min(rows.size(), start + static_cast<size_t>(batchSize));
        QStringList keys;
        int applied = 0, skipped = 0;
        const JournalRow* current = nullptr;
        try {
            for (size_t i = start; i < end; ++i) {
                current = &rows[i];
                keys << current->key;
                if (isMarked(to, current->key)) {
                    ++skipped;
                    continue;
                }
                // The mark goes first: a second replay running at the same
                // moment waits on it and then fails, instead of applying the
                // change a second time.
                try {
                    markApplied(to, current->key);
                } catch (const DbError& error) {
                    contended = error.isUniqueViolation();
                    throw;
                }
                DbStatement change(&to);
                change.setSql(current->text);
                decodeVariables(current->binds, change);
                change.execute();
                ++applied;
            }
            current = nullptr;
            if (to.inTransaction()) to.commit();
        } catch (const std::exception& error) {
            rollbackQuietly(to);
            result.complete = false;
            result.failure = messageOf(error);
            if (current) result.failure += QStringLiteral("\n") + current->text;
            return result;
        }
        result.applied += applied;
        result.skipped += skipped;
        try {
            forget(from, keys);
        } catch (const std::exception& error) {
            // The marks on the target keep the next replay from applying
            // these changes again.
            rollbackQuietly(from);
            result.complete = false;
            result.failure = messageOf(error);
            return result;
        }
    }
    return result;
}

}  // namespace

ReplayResult replay(DbSession& from, DbSession& to, int batchSize)
{
    // Workstations that replay at the same moment meet on the marks: the one
    // that waited finds the change stored and starts over from the journal,
    // which by then holds only what is left.
    ReplayResult total;
    for (int attempt = 0;; ++attempt) {
        bool contended = false;
        const ReplayResult pass = replayOnce(from, to, batchSize, contended);
        total.applied += pass.applied;
        total.skipped += pass.skipped;
        if (pass.complete || !contended || attempt == 5) {
            total.complete = pass.complete;
            total.failure = pass.failure;
            total.contended = contended;
            return total;
        }
    }
}

}  // namespace mirror_journal
