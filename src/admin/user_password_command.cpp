// user password DATABASE --tabnum N: gives a user a new password.  On
// PostgreSQL it is the login role's (a SCRAM verifier computed here) and PWD
// is emptied; on SQLite PWD gets the new password's Argon2id hash.
#include "access/server_roles.h"
#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "admin/password_prompt.h"
#include "admin/program_rights.h"
#include "admin/user_roles_setup.h"
#include "platform/password_hash.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <climits>

namespace {

// Reads and bounds the personnel number, opens the register database, finds the login and asks for
// the new password. It then writes PWD and, on PostgreSQL, the role's password in the one session,
// which is committed only after both.
int runUserPassword(const AdminArguments& args)
{
    // The bounds 1 and INT_MAX apply to the tabnum option, so zero and negative personnel numbers
    // fall outside the accepted range.
    const int tabNum = args.integer(QStringLiteral("tabnum"), 1, INT_MAX);
    DbSession session;
    openRegisterDatabase(session, args);
    // loginOfUser throws for an unknown number or a blank login name, so the password is asked for
    // only once the user is known to exist.
    const QString login = loginOfUser(session, tabNum);
    // With password-stdin the password comes from standard input instead of a prompt, and the
    // login is passed to the reader as well.
    const QString password = readNewPassword(args.has(QStringLiteral("password-stdin")), login);
    const bool postgres = session.serverKind() == DbServerKind::Postgres;

    DbStatement update(&session);
    update.setSql(QStringLiteral("UPDATE QVL_USER_PSW SET PWD = :pwd WHERE TABNUM = :tabnum"));
    update.declareVariable(QStringLiteral("pwd"), DbType::Text);
    update.declareVariable(QStringLiteral("tabnum"), DbType::Integer);
    // On PostgreSQL PWD gets an empty QString, because the role holds the password; on SQLite it
    // gets HashPassword's result.
    update.setText(QStringLiteral("pwd"), postgres ? QString() : HashPassword(password));
    update.setInteger(QStringLiteral("tabnum"), tabNum);
    update.execute();
    if (postgres) {
        const QString role = LoginRoleName(login);
        // An existing role only gets its password changed, while a missing role is created here,
        // which needs the user's access group for this program.
        if (LoginRoleExists(session, role)) {
            SetLoginRolePassword(session, role, password);
        } else {
            // A user the upgrade could not give a role (no access group then).
            DbStatement level(&session);
            level.setSql(
                QStringLiteral("SELECT G.ID_GROUP FROM QVL_GROUP_FOR_USER G, QVL_PROGRAMMEXE P "
                               "WHERE G.TABNUM = :tabnum AND G.ID_PROGRAMM = P.ID_PROGRAMMEXE "
                               "AND P.PRNAME = :prname"));
            level.declareVariable(QStringLiteral("tabnum"), DbType::Integer);
            level.setInteger(QStringLiteral("tabnum"), tabNum);
            level.declareVariable(QStringLiteral("prname"), DbType::Text);
            level.setText(QStringLiteral("prname"), kRegisterProgramName);
            // The group is the user's QVL_GROUP_FOR_USER entry for the program named
            // kRegisterProgramName, joined through QVL_PROGRAMMEXE by program id.
            const qint64 group = firstInteger(level);
            // Only group ids 1 to 4 are taken as an access level, so any other value stops the
            // command before a role is created.
            if (group < 1 || group > 4)
                throw AdminFailure(QStringLiteral("the user has no access level; give one with 'user set-level'"));
            // The group id read above becomes the level argument of the new role, for example
            // group 3 gives level 3.
            CreateLoginRole(session, role, password, int(group), true);
        }
    }
    // Commit follows both the PWD update and the role change or creation, so neither is committed
    // without the other.
    session.commit();
    printResultLine(QStringLiteral("user password: '%1' (personnel number %2) has a new password on %3")
                        .arg(login)
                        .arg(tabNum)
                        .arg(describeDatabase(args.operand())));
    return 0;
}

}  // namespace

AdminCommand userPasswordCommand()
{
    return AdminCommand{
        {"user", "password"},
        "DATABASE",
        "Give a user a new password (on PostgreSQL the password of the user's login role).",
        withDatabaseOptions({
            {"tabnum", "N", true, "personnel number (TABNUM)"},
            {"password-stdin", "", false, "read the password from the first line of standard input instead of asking"},
        }),
        runUserPassword};
}
