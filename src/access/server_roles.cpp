/*
 * Manages register users as PostgreSQL login roles. Statements are built as text: role names are
 * quoted by QuotedIdentifier, and passwords are replaced by verifiers from the driver's
 * encryptPassword before they enter any SQL. Each statement runs alone through run().
 * CreateLoginRole chains the existence check, CREATE or ALTER, the per-role defaults and then
 * SetLoginRoleLevel. postgresOf logs the session on when needed and throws away from PostgreSQL.
 */
#include "access/server_roles.h"

#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/postgres_driver.h"

namespace {

PostgresDriver& postgresOf(DbSession& session)
{
    if (!session.isLoggedOn()) session.logOn();
    // The cast is the PostgreSQL check, and it returns the driver that computes verifiers.
    auto* driver = dynamic_cast<PostgresDriver*>(&session.driver());
    if (!driver) throw DbError(QStringLiteral("login roles exist only on PostgreSQL"));
    return *driver;
}

void run(DbSession& session, const QString& sql)
{
    DbStatement statement(&session);
    statement.setSql(sql);
    statement.execute();
}

QString passwordClause(DbSession& session, const QString& role, const QString& password)
{
    // An empty password is refused before anything reaches the server.
    if (password.isEmpty()) throw DbError(QStringLiteral("пароль не может быть пустым"));
    // A verifier is base64 text with '$', ':' and '-': nothing to quote.
    return QStringLiteral(" PASSWORD '%1'").arg(postgresOf(session).encryptPassword(role, password));
}

}  // namespace

// For example " Ivanov " becomes "ivanov". QString::toLower lowers Cyrillic letters as well.
QString LoginRoleName(const QString& login) { return login.trimmed().toLower(); }

QString GroupRoleName(int level)
{
    const QStringList names = GroupRoleNames();
    // Levels count from 1: level 3 gives names[2], "outage_admin", while 0 or 5 give an empty
    // text.
    return level >= 1 && level <= names.size() ? names.at(level - 1) : QString();
}

QStringList GroupRoleNames()
{
    return {QStringLiteral("outage_dispatcher"), QStringLiteral("outage_observer"), QStringLiteral("outage_admin"),
            QStringLiteral("outage_head")};
}

QString QuotedIdentifier(const QString& name)
{
    // An empty name or one holding a NUL character is refused before any statement is built.
    if (name.isEmpty() || name.contains(QChar(u'\0'))) throw DbError(QStringLiteral("неверное имя роли"));
    QString text = name;
    // The copy exists because name is const. For example a"b becomes "a""b".
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QStringList LoginRoleDefaults()
{
    // The program sets shorter statement and lock limits of its own; these
    // bound what any other client of the role can hold: a statement, a wait
    // for a lock, a transaction left open (and the locks it holds).
    return {QStringLiteral("statement_timeout = '60s'"), QStringLiteral("lock_timeout = '10s'"),
            QStringLiteral("idle_in_transaction_session_timeout = '15min'")};
}

bool LoginRoleExists(DbSession& session, const QString& role)
{
    // Called only for its checks: it logs on and throws away from PostgreSQL before the query
    // runs.
    postgresOf(session);
    DbStatement query(&session);
    query.setSql(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = :R"));
    query.declareVariable(QStringLiteral("R"), DbType::Text);
    query.setText(QStringLiteral("R"), role);
    query.open();
    // The role name is bound as a parameter, so it needs no quoting here.
    const bool found = !query.eof() && query.fieldAsInteger(0) > 0;
    query.close();
    return found;
}

bool RolePasswordAdmits(const DbSession& like, const QString& role, const QString& password)
{
    // These cases are decided without any connection.
    if (like.serverKind() != DbServerKind::Postgres || role.isEmpty() || password.isEmpty()) return false;
    // A separate session with the same database, TLS and timeouts, so the caller's session is left
    // as it was.
    DbSession probe;
    probe.setLogon(like.database(), role, password);
    probe.setTls(like.tls());
    probe.setTimeouts(like.timeouts());
    try {
        probe.logOn();
    } catch (const DbError& error) {
        // Only a refused log-on means a wrong password. Network, TLS or other errors go on to the
        // caller.
        if (error.isLogonRefused()) return false;
        throw;
    }
    probe.logOff();
    return true;
}

void CreateLoginRole(DbSession& session, const QString& role, const QString& password, int level, bool canLogOn)
{
    // An unknown level throws before the server is changed.
    if (GroupRoleName(level).isEmpty()) throw DbError(QStringLiteral("нет уровня доступа %1").arg(level));
    const QString quoted = QuotedIdentifier(role);
    // ALTER on an existing role means a rerun sets its password and its LOGIN or NOLOGIN again
    // instead of failing.
    const QString verb = LoginRoleExists(session, role) ? QStringLiteral("ALTER") : QStringLiteral("CREATE");
    run(session, verb + QStringLiteral(" ROLE ") + quoted +
                     (canLogOn ? QStringLiteral(" LOGIN") : QStringLiteral(" NOLOGIN")) +
                     QStringLiteral(" NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS INHERIT") +
                     passwordClause(session, role, password));
    // Each default becomes ALTER ROLE ... SET, stored on the role itself.
    for (const QString& setting : LoginRoleDefaults())
        run(session, QStringLiteral("ALTER ROLE ") + quoted + QStringLiteral(" SET ") + setting);
    SetLoginRoleLevel(session, role, level);
}

void SetLoginRolePassword(DbSession& session, const QString& role, const QString& password)
{
    run(session, QStringLiteral("ALTER ROLE ") + QuotedIdentifier(role) + passwordClause(session, role, password));
}

void SetLoginRoleLevel(DbSession& session, const QString& role, int level)
{
    const QString group = GroupRoleName(level);
    if (group.isEmpty()) throw DbError(QStringLiteral("нет уровня доступа %1").arg(level));
    const QString quoted = QuotedIdentifier(role);
    // The role leaves every other group and then joins its own. For level 2 it loses
    // outage_dispatcher, outage_admin and outage_head and gains outage_observer. The group names
    // are fixed literals, so they are not quoted.
    for (const QString& other : GroupRoleNames())
        if (other != group) run(session, QStringLiteral("REVOKE %1 FROM %2").arg(other, quoted));
    run(session, QStringLiteral("GRANT %1 TO %2").arg(group, quoted));
}

void SetLoginRoleAllowed(DbSession& session, const QString& role, bool allowed)
{
    run(session, QStringLiteral("ALTER ROLE ") + QuotedIdentifier(role) +
                     (allowed ? QStringLiteral(" LOGIN") : QStringLiteral(" NOLOGIN")));
    // Enabling needs no more.
    if (allowed) return;
    DbStatement end(&session);
    end.setSql(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = :R"));
    end.declareVariable(QStringLiteral("R"), DbType::Text);
    end.setText(QStringLiteral("R"), role);
    // Opening the query calls pg_terminate_backend on each current session of the role. The count
    // it returns is not read.
    end.open();
    end.close();
}
