/*
 * Reads and changes the logged-in user's own row of QVL_USER_PSW. ChangeOwnPassword refuses on a
 * read-only main server and then takes one of two routes. With per-user logon, ChangeRolePassword
 * changes the PostgreSQL role's password and updates the sessions' logon values. Otherwise
 * CurrentPasswordFits checks the stored PWD, the login name goes through routed execution, and
 * WriteHash puts the same new hash on each server before one CommitAll. Any exception on that
 * route is rolled back through rollbackQuietly and returned as a message.
 */
#include "access/own_login_row.h"

#include "access/login_queries.h"
#include "access/server_roles.h"
#include "db/note_query.h"
#include "db/oracle_base.h"
#include "platform/password_hash.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_statement.h"

#include <exception>

namespace {

// Both routes return this one text, so a wrong current password reads the same either way.
const QString kWrongCurrent = QStringLiteral("Текущий пароль введён неверно: пароль не изменён.");

// A failing rollback is swallowed so that the caller can still report the error that led to it.
void rollbackQuietly(TFOracleBase& base)
{
    try {
        base.RollbackAll();
    } catch (const std::exception&) {
    }
}

// The program's own check of the current password against the row's PWD.
bool CurrentPasswordFits(DbSession& db, qint32 tabNum, const QString& name, const QString& current)
{
    DbStatement query(&db);
    query.setSql(QStringLiteral("SELECT PWD FROM QVL_USER_PSW WHERE TABNUM = :T"));
    query.declareVariable(QStringLiteral("T"), DbType::Integer);
    query.setInteger(QStringLiteral("T"), tabNum);
    query.open();
    const bool found = !query.eof();
    // The text is read before close. A missing row leaves it empty, and found then makes the whole
    // check false without calling PasswordAdmits.
    const QString stored = found ? query.fieldAsText(0) : QString();
    query.close();
    return found && PasswordAdmits(db, name, stored, current);
}

void WriteHash(DbSession& db, qint32 tabNum, const QString& hash)
{
    DbStatement update(&db);
    update.setSql(QStringLiteral("UPDATE QVL_USER_PSW SET PWD = :P WHERE TABNUM = :T"));
    update.declareVariable(QStringLiteral("P"), DbType::Text);
    update.declareVariable(QStringLiteral("T"), DbType::Integer);
    update.setText(QStringLiteral("P"), hash);
    update.setInteger(QStringLiteral("T"), tabNum);
    update.execute();
    // Zero rows becomes a DbError, so the caller's catch rolls back the name update and any hash
    // already written.
    if (update.rowsAffected() != 1) throw DbError(QStringLiteral("строка пользователя не найдена"));
}

QString ChangeRolePassword(TFOracleBase& base, const QString& current, const QString& fresh)
{
    const QString role = base.ADatabase.user();
    // The current password is checked by a real log-on as the role, so the server decides, not
    // PWD.
    if (!RolePasswordAdmits(base.ADatabase, role, current)) return kWrongCurrent;
    SetLoginRolePassword(base.ADatabase, role, fresh);
    // The main server commits before the reserve is touched, so the main change stands even if the
    // reserve then fails, and the returned text says so.
    base.ADatabase.commit();
    // Both sessions take the fresh password as their logon values, so the next log-on does not use
    // the old one.
    for (DbSession* session : {&base.ADatabase, &base.BDatabase}) session->setLogon(session->database(), role, fresh);
    // The other server keeps roles of its own: it gets the password too
    // when it can be reached now.
    if (base.TwoServers && base.BDatabase.isLoggedOn()) {
        try {
            SetLoginRolePassword(base.BDatabase, role, fresh);
            base.BDatabase.commit();
        } catch (const std::exception& error) {
            try {
                base.BDatabase.rollback();
            } catch (const std::exception&) {
            }
            return QStringLiteral("Пароль изменён на основном сервере, но не на резервном: ") +
                   QString::fromUtf8(error.what());
        }
    }
    // An empty text means success.
    return {};
}

}  // namespace

std::optional<OwnLoginRow> LoadOwnLoginRow(qint32 tabNum, TFOracleBase* base)
{
    try {
        TNoteDataSet query(base);
        query.addLine(QStringLiteral("SELECT ALLNAME, NAME FROM QVL_USER_PSW"));
        query.addLine(QStringLiteral("WHERE TABNUM=:TN"));
        query.declareVariable(QStringLiteral("TN"), DbType::Integer);
        query.setInteger(QStringLiteral("TN"), tabNum);
        query.OpenOnMain();
        // A missing row gives nothing. The read goes only to the main server through OpenOnMain.
        if (query.eof()) return std::nullopt;
        OwnLoginRow row{query.fieldAsText(QStringLiteral("ALLNAME")), query.fieldAsText(QStringLiteral("NAME"))};
        query.close();
        return row;
    } catch (const std::exception&) {
        return std::nullopt;  // the dialog keeps what it showed
    }
}

QString NewPasswordProblem(const QString& password, const QString& repeated)
{
    // Emptiness is checked before the match, so two empty fields give the empty-password message
    // and not the mismatch one.
    if (password.isEmpty()) return QStringLiteral("Новый пароль не введён: пустой пароль не допускается.");
    if (password != repeated) return QStringLiteral("Новый пароль и подтверждение не совпадают.");
    return {};
}

QString ChangeOwnPassword(qint32 tabNum, const QString& name, const QString& current, const QString& fresh,
                          TFOracleBase* base)
{
    TNoteDataSet query(base);
    TFOracleBase& module = query.base();
    // The read-only check comes before any statement is run.
    if (!module.MainWritable) return QStringLiteral("Сервер доступен только для чтения: пароль не изменён.");
    try {
        // The role route returns from inside the try, so its exceptions also reach the rollback
        // below.
        if (module.PerUserLogon()) return ChangeRolePassword(module, current, fresh);

        if (!CurrentPasswordFits(module.ADatabase, tabNum, name, current)) return kWrongCurrent;
        query.addLine(QStringLiteral("UPDATE QVL_USER_PSW SET NAME=:N WHERE TABNUM=:T"));
        query.declareVariable(QStringLiteral("N"), DbType::Text);
        query.declareVariable(QStringLiteral("T"), DbType::Integer);
        query.setText(QStringLiteral("N"), name);
        query.setInteger(QStringLiteral("T"), tabNum);
        query.RoutedExecSQL();
        // The hash is computed once, so both servers get the identical string.
        const QString hash = HashPassword(fresh);
        WriteHash(module.ADatabase, tabNum, hash);
        // The reserve gets the hash only when MirrorToReserve is set. The name update above
        // travels by routed execution instead.
        if (module.MirrorToReserve) WriteHash(module.BDatabase, tabNum, hash);
        // One commit covers the name and the hashes. An exception before it goes to the catch,
        // which rolls back on all servers.
        module.CommitAll();
        return {};
    } catch (const std::exception& error) {
        rollbackQuietly(module);
        return QStringLiteral("Пароль не изменён: ") + QString::fromUtf8(error.what());
    }
}
