/*
 * Keeps a session's logon values under a small lock, and its driver and transaction state under a
 * recursive one. logOn copies the values, builds a SQLite or PostgreSQL driver from the connect
 * identifier, applies any stored history author, then runs the after-logon callback without the
 * lock. When a reconnect action is set, two flags keep a transaction alive across a lost
 * connection: transactionLost_ comes from noteFailure, and transactionCut_ from logOff or a later
 * logOn. While either flag holds, reconnectIfLost does nothing, commit() throws and
 * inTransaction() stays true until rollback().
 */
#include "platform/sql/db_session.h"

#include "platform/sql/db_driver.h"
#include "platform/sql/db_error.h"
#include "platform/sql/history_author.h"
#include "platform/sql/postgres_driver.h"
#include "platform/sql/session_label.h"
#include "platform/sql/sqlite_driver.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

DbSession::DbSession() = default;

// logOff runs first, so an open transaction is rolled back; then the history author entry kept
// under this address is dropped.
DbSession::~DbSession()
{
    logOff();
    ForgetHistoryAuthor(this);
}

void DbSession::setLogon(const QString& database, const QString& user, const QString& password)
{
    std::lock_guard lock(valuesMutex_);
    database_ = database;
    user_ = user;
    password_ = password;
}

void DbSession::setDatabase(const QString& database)
{
    std::lock_guard lock(valuesMutex_);
    database_ = database;
}

void DbSession::setUser(const QString& user)
{
    std::lock_guard lock(valuesMutex_);
    user_ = user;
}

void DbSession::setPassword(const QString& password)
{
    std::lock_guard lock(valuesMutex_);
    password_ = password;
}

QString DbSession::database() const
{
    std::lock_guard lock(valuesMutex_);
    return database_;
}

QString DbSession::user() const
{
    std::lock_guard lock(valuesMutex_);
    return user_;
}

QString DbSession::password() const
{
    std::lock_guard lock(valuesMutex_);
    return password_;
}

void DbSession::setTimeouts(const DbTimeouts& timeouts)
{
    std::lock_guard lock(valuesMutex_);
    timeouts_ = timeouts;
}

DbTimeouts DbSession::timeouts() const
{
    std::lock_guard lock(valuesMutex_);
    return timeouts_;
}

void DbSession::setTls(const DbTls& tls)
{
    std::lock_guard lock(valuesMutex_);
    tls_ = tls;
}

DbTls DbSession::tls() const
{
    std::lock_guard lock(valuesMutex_);
    return tls_;
}

void DbSession::setBaseFolder(const QString& folder)
{
    std::lock_guard lock(valuesMutex_);
    baseFolder_ = folder;
}

DbServerKind DbSession::serverKind() const
{
    std::lock_guard lock(valuesMutex_);
    return kindOf(database_);
}

DbServerKind DbSession::kindOf(const QString& database)
{
    const QString id = database.trimmed();
    if (id.isEmpty()) return DbServerKind::None;
    if (id.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        id.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive) || id.contains(u'='))
        return DbServerKind::Postgres;
    return DbServerKind::Sqlite;
}

QString DbSession::sqliteFilePath(const QString& database, const QString& baseFolder)
{
    if (kindOf(database) != DbServerKind::Sqlite) return {};
    QString file = database.trimmed();
    // For example, "data/stock" with base folder "/srv" has no suffix, so it becomes
    // "data/stock.db"; it is relative, so it becomes "/srv/data/stock.db". A name such as
    // "stock.sqlite" keeps its own suffix.
    if (QFileInfo(file).suffix().isEmpty()) file += QLatin1String(".db");
    if (QFileInfo(file).isRelative()) {
        const QDir base(baseFolder.isEmpty() ? QDir::currentPath() : baseFolder);
        file = base.filePath(file);
    }
    return QDir::cleanPath(file);
}

void DbSession::logOn()
{
    {
        std::lock_guard lock(mutex_);
        if (driver_ && driver_->isConnected()) return;
        // Its owner still has to hear of a transaction lost with the old
        // connection, whoever logs on again (another thread's server check).
        if (reconnect_ && (transactionLost_ || (driver_ && driver_->inTransaction()))) transactionCut_ = true;
        driver_.reset();  // a lost connection has nothing left to roll back
        transactionLost_ = false;
        QString database, user, password, baseFolder;
        DbTimeouts timeouts;
        DbTls tls;
        {
            std::lock_guard values(valuesMutex_);
            database = database_;
            user = user_;
            password = password_;
            baseFolder = baseFolder_;
            timeouts = timeouts_;
            tls = tls_;
        }
        // When kindOf gives None, or a driver constructor throws, driver_ is already empty, so the
        // session stays logged off after the throw.
        switch (kindOf(database)) {
            case DbServerKind::None:
                throw DbError(QStringLiteral("No database given to log on to"), {}, QStringLiteral("08001"));
            case DbServerKind::Sqlite:
                driver_ = std::make_unique<SqliteDriver>(sqliteFilePath(database, baseFolder), timeouts);
                break;
            case DbServerKind::Postgres:
                driver_ = std::make_unique<PostgresDriver>(database, user, password, timeouts, tls);
                break;
        }
        // This is done under the lock and before the callback, so the new connection carries the
        // stored history author before any callback statement runs.
        ApplyHistoryAuthor(this, *driver_);
    }
    // Outside the lock: the callback may wait for another thread that itself
    // waits for this session.
    std::function<void(DbSession&)> callback;
    {
        std::lock_guard lock(mutex_);
        callback = afterLogon_;
    }
    if (callback) callback(*this);
}

void DbSession::logOff()
{
    std::lock_guard lock(mutex_);
    // Without a reconnect action the cut flag is cleared. With one, it stays set, or it is set
    // when a transaction was lost or is still open on the driver, so the owner's commit fails even
    // after another thread logs back on.
    transactionCut_ = reconnect_ && (transactionCut_ || transactionLost_ || (driver_ && driver_->inTransaction()));
    transactionLost_ = false;
    if (!driver_) return;
    try {
        driver_->rollback();
    } catch (const DbError&) {
        // A dead connection has nothing left to roll back.
    }
    driver_.reset();
}

void DbSession::setReconnect(std::function<void(DbSession&)> action)
{
    std::lock_guard lock(mutex_);
    reconnect_ = std::move(action);
}

void DbSession::setReconnectWhenLost(bool on)
{
    // true installs an action that only calls logOn, so the after-logon callback runs again on
    // each reconnect. false clears the action, and a statement without a connection then fails.
    setReconnect(on ? std::function<void(DbSession&)>([](DbSession& session) { session.logOn(); }) : nullptr);
}

namespace {

// Set while this thread runs a reconnect action: the statements of the
// action itself (a server check, the after-logon callback) do not start
// another one.
thread_local bool runningReconnect = false;

}  // namespace

void DbSession::reconnectIfLost()
{
    std::function<void(DbSession&)> action;
    {
        std::lock_guard lock(mutex_);
        // There is nothing to do without an action or with a usable connection. While a lost or
        // cut transaction waits for rollback, the connection is not replaced, so commit can still
        // report the loss.
        if (!reconnect_ || transactionLost_ || transactionCut_ || (driver_ && driver_->isConnected())) return;
        action = reconnect_;
    }
    // The per-thread flag is checked after the session lock is released; statements run by an
    // active reconnect action come back here and return at once.
    if (runningReconnect) return;
    runningReconnect = true;
    // Clears the flag on every exit, including when the action throws DbError, so this thread can
    // reconnect again later.
    struct Done {
        ~Done() { runningReconnect = false; }
    } done;
    // Outside the lock: the action logs on, which runs the after-logon
    // callback, and may wait for another thread's use of this session.
    action(*this);
}

void DbSession::noteFailure(bool wasInTransaction)
{
    std::lock_guard lock(mutex_);
    // Marks the loss only when a transaction was open before the statement and the connection is
    // gone now; a statement that failed on a live connection leaves its transaction to the server.
    if (reconnect_ && wasInTransaction && driver_ && !driver_->isConnected()) transactionLost_ = true;
}

bool DbSession::isLoggedOn() const
{
    std::lock_guard lock(mutex_);
    return driver_ && driver_->isConnected();
}

void DbSession::commit()
{
    std::lock_guard lock(mutex_);
    // A lost or cut transaction cannot be committed: the caller must roll back, which clears both
    // flags.
    if (transactionLost_ || transactionCut_)
        throw DbError(QStringLiteral("Соединение с сервером потеряно до конца транзакции; её изменения не сохранены"),
                      {}, QStringLiteral("08006"));
    driver().commit();
}

void DbSession::rollback()
{
    std::lock_guard lock(mutex_);
    transactionLost_ = false;
    // A cut-off transaction left nothing on the server; what ran since on a
    // new connection is rolled back with it.
    if (std::exchange(transactionCut_, false) && !driver_) return;
    // Otherwise the rollback goes to the driver; with no driver, driver() throws "Not logged on".
    driver().rollback();
}

bool DbSession::inTransaction() const
{
    std::lock_guard lock(mutex_);
    // A transaction lost with the connection stays open for the caller
    // until it rolls back.
    return transactionLost_ || transactionCut_ || (driver_ && driver_->inTransaction());
}

void DbSession::setAfterLogon(std::function<void(DbSession&)> callback)
{
    std::lock_guard lock(mutex_);
    afterLogon_ = std::move(callback);
}

void DbSession::setModule(const QString& module, const QString& action)
{
    std::lock_guard lock(mutex_);
    module_ = module;
    action_ = action;
    applyLabel();
}

void DbSession::setClientInfo(const QString& clientInfo)
{
    std::lock_guard lock(mutex_);
    clientInfo_ = clientInfo;
    applyLabel();
}

void DbSession::applyLabel()
{
    if (!driver_) return;
    driver_->setApplicationName(sessionLabel(module_, action_, clientInfo_));
}

DbDriver& DbSession::driver()
{
    std::lock_guard lock(mutex_);
    if (!driver_) throw DbError(QStringLiteral("Not logged on"), {}, QStringLiteral("08003"));
    return *driver_;
}
