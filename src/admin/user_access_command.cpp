// user disable / user enable DATABASE --tabnum N: the server's own list of
// users refused at log-on (USER_PSW, WENABLED 'F').  Enabling sets an existing
// entry to 'T' rather than removing it.  On PostgreSQL the user's login role
// follows: NOLOGIN, with its open sessions ended, or LOGIN again.
#include "access/server_roles.h"
#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "admin/user_roles_setup.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <climits>

namespace {

// Returns the statement itself, so a call can chain execute() or firstInteger() right after
// binding :tabnum.
DbStatement& bindTabNum(DbStatement& statement, int tabNum)
{
    statement.declareVariable(QStringLiteral("tabnum"), DbType::Integer);
    statement.setInteger(QStringLiteral("tabnum"), tabNum);
    return statement;
}

// The personnel number must lie in 1..INT_MAX. USER_PSW changes first, then the PostgreSQL login
// role; one commit covers both. QVL_USER_PSW is queried again afterwards only for the report.
int setUserEnabled(const AdminArguments& args, bool enabled)
{
    const int tabNum = args.integer(QStringLiteral("tabnum"), 1, INT_MAX);
    const QString flag = enabled ? QStringLiteral("T") : QStringLiteral("F");
    DbSession session;
    openRegisterDatabase(session, args);

    DbStatement update(&session);
    update.setSql(QStringLiteral("UPDATE USER_PSW SET WENABLED = :wenabled WHERE TABNUM = :tabnum"));
    update.declareVariable(QStringLiteral("wenabled"), DbType::Text);
    update.setText(QStringLiteral("wenabled"), flag);
    bindTabNum(update, tabNum).execute();
    // Disabling a number with no entry adds one with WENABLED 'F'. Enabling a number with no entry
    // changes nothing in USER_PSW.
    if (update.rowsAffected() == 0 && !enabled) {
        DbStatement insert(&session);
        insert.setSql(QStringLiteral("INSERT INTO USER_PSW (TABNUM, WENABLED) VALUES (:tabnum, 'F')"));
        bindTabNum(insert, tabNum).execute();
    }
    QString roleNote;
    if (session.serverKind() == DbServerKind::Postgres) {
        DbStatement known(&session);
        known.setSql(QStringLiteral("SELECT COUNT(*) FROM QVL_USER_PSW WHERE TABNUM = :tabnum"));
        // The role is looked up only for a number present in QVL_USER_PSW. A role that does not
        // exist is left alone, and no note is added for it.
        if (firstInteger(bindTabNum(known, tabNum)) > 0) {
            const QString role = LoginRoleName(loginOfUser(session, tabNum));
            if (LoginRoleExists(session, role)) {
                SetLoginRoleAllowed(session, role, enabled);
                roleNote = QStringLiteral("; login role '%1' %2")
                               .arg(role, enabled ? QStringLiteral("may log on") : QStringLiteral("may not log on"));
            }
        }
    }
    session.commit();

    // The refusal is stored even for a number that is no user. This check, made after the commit,
    // only adds a warning to the report.
    DbStatement known(&session);
    known.setSql(QStringLiteral("SELECT COUNT(*) FROM QVL_USER_PSW WHERE TABNUM = :tabnum"));
    const bool isUser = firstInteger(bindTabNum(known, tabNum)) > 0;
    printResultLine(QStringLiteral("user %1: personnel number %2 is %3 on %4%5%6")
                        .arg(enabled ? QStringLiteral("enable") : QStringLiteral("disable"))
                        .arg(tabNum)
                        .arg(enabled ? QStringLiteral("allowed") : QStringLiteral("refused"))
                        .arg(describeDatabase(args.operand()))
                        .arg(isUser ? QString() : QStringLiteral(" (no such user in QVL_USER_PSW)"))
                        .arg(roleNote));
    return 0;
}

// Shared by enable and disable; the lambda captures enabled by value, so each command keeps its
// own flag.
AdminCommand userAccessCommand(const char* word, bool enabled, const QString& summary)
{
    return AdminCommand{{"user", word},
                        "DATABASE",
                        summary,
                        withDatabaseOptions({{"tabnum", "N", true, "personnel number (TABNUM)"}}),
                        [enabled](const AdminArguments& args) { return setUserEnabled(args, enabled); }};
}

}  // namespace

AdminCommand userDisableCommand()
{
    return userAccessCommand(
        "disable", false,
        "Refuse the user on this server at log-on (USER_PSW entry with WENABLED 'F'; on PostgreSQL the "
        "login role becomes NOLOGIN and its sessions are ended).");
}

AdminCommand userEnableCommand()
{
    return userAccessCommand(
        "enable", true,
        "Allow a user refused with 'user disable' again (WENABLED 'T'; on PostgreSQL the login role "
        "may log on again).");
}
