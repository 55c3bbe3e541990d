// user add DATABASE: a new user of the register program in the shared user
// tables, with the program's registration and the user's access group.  On
// PostgreSQL the user also gets a login role of their own (server_roles.h)
// and PWD stays empty: the server checks the password.  On SQLite PWD holds
// the password's Argon2id hash.
#include "access/server_roles.h"
#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "admin/password_prompt.h"
#include "admin/program_rights.h"
#include "platform/password_hash.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <climits>

namespace {

// Counts the QVL_USER_PSW rows that match condition, which must use the single placeholder named
// variable. An Integer type binds value through toLongLong; any other type binds it as text.
qint64 countUsers(DbSession& session, const QString& condition, const QString& variable, DbType type,
                  const QVariant& value)
{
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("SELECT COUNT(*) FROM QVL_USER_PSW WHERE ") + condition);
    statement.declareVariable(variable, type);
    if (type == DbType::Integer)
        statement.setInteger(variable, value.toLongLong());
    else
        statement.setText(variable, value.toString());
    return firstInteger(statement);
}

// The arguments are checked first: a positive personnel number, a level in 1..4, and non-blank
// login and name. Then come the duplicate checks (number, login in any case, PostgreSQL role), all
// before the password prompt, so a refused add never asks for one.
int runUserAdd(const AdminArguments& args)
{
    const int tabNum = args.integer(QStringLiteral("tabnum"), 1, INT_MAX);
    const QString login = args.nonBlankText(QStringLiteral("login"));
    const QString fullName = args.nonBlankText(QStringLiteral("name"));
    const int level = args.integer(QStringLiteral("level"), 1, 4);
    const bool enabled = !args.has(QStringLiteral("disabled"));
    const QString address = args.text(QStringLiteral("address"));

    DbSession session;
    openRegisterDatabase(session, args);
    if (countUsers(session, QStringLiteral("TABNUM = :tabnum"), QStringLiteral("tabnum"), DbType::Integer, tabNum) > 0)
        throw AdminFailure(QStringLiteral("a user with personnel number %1 exists already").arg(tabNum));
    // The login compares names without regard to case.
    if (countUsers(session, QStringLiteral("UPPER(NAME) = UPPER(:name)"), QStringLiteral("name"), DbType::Text, login) >
        0)
        throw AdminFailure(QStringLiteral("a user with the login name '%1' exists already").arg(login));

    // Roles belong to the whole cluster: a role of that name may serve
    // another database there, and must not be taken over.
    if (session.serverKind() == DbServerKind::Postgres && LoginRoleExists(session, LoginRoleName(login)))
        throw AdminFailure(
            QStringLiteral("the server has a role '%1' already (roles serve every database of the cluster); "
                           "choose another login name")
                .arg(LoginRoleName(login)));

    // The password is read only after every check has passed. On SQLite it is hashed; on
    // PostgreSQL it goes only to CreateLoginRole.
    const QString password = readNewPassword(args.has(QStringLiteral("password-stdin")), login);

    DbStatement insert(&session);
    insert.setSql(
        QStringLiteral("INSERT INTO QVL_USER_PSW (NAME, PWD, IPADR, WENABLED, TABNUM, ALLNAME)"
                       " VALUES (:name, :pwd, :ipadr, :wenabled, :tabnum, :allname)"));
    // All bound values except tabnum are text, so the five text variables are declared in one
    // loop.
    for (const char* name : {"name", "pwd", "ipadr", "wenabled", "allname"})
        insert.declareVariable(QString::fromLatin1(name), DbType::Text);
    insert.declareVariable(QStringLiteral("tabnum"), DbType::Integer);
    insert.setText(QStringLiteral("name"), login);
    const bool postgres = session.serverKind() == DbServerKind::Postgres;
    // On PostgreSQL the clear password is never written to PWD.
    insert.setText(QStringLiteral("pwd"), postgres ? QString() : HashPassword(password));
    insert.setText(QStringLiteral("ipadr"), address);
    insert.setText(QStringLiteral("wenabled"), enabled ? QStringLiteral("T") : QStringLiteral("F"));
    insert.setInteger(QStringLiteral("tabnum"), tabNum);
    insert.setText(QStringLiteral("allname"), fullName);
    insert.execute();

    // The program's id from registerProgram is where grantProgram records the user's access group
    // for the given level.
    const qint64 programId = registerProgram(session);
    grantProgram(session, programId, tabNum, level);
    // The login role gets the same level and the same enabled state as the new row in
    // QVL_USER_PSW.
    if (postgres) CreateLoginRole(session, LoginRoleName(login), password, level, enabled);
    // One commit covers the user row, the program grant and the login role.
    session.commit();
    printResultLine(
        QStringLiteral("user add: '%1' (personnel number %2%3) may run %4 in group %5 \"%6\"%7")
            .arg(login)
            .arg(tabNum)
            .arg(enabled ? QString() : QStringLiteral(", disabled"))
            .arg(kRegisterProgramName)
            .arg(level)
            .arg(accessGroupName(level))
            .arg(postgres ? QStringLiteral("; login role '%1' in %2").arg(LoginRoleName(login), GroupRoleName(level))
                          : QString()));
    return 0;
}

}  // namespace

// tabnum, login, name and level are required; disabled, address and password-stdin are optional.
AdminCommand userAddCommand()
{
    return AdminCommand{
        {"user", "add"},
        "DATABASE",
        "Add a user of the register program (the program and its four access groups are registered when missing); "
        "on PostgreSQL also the user's own login role, named as the login in lower case, in the group role of the "
        "level.",
        withDatabaseOptions({
            {"tabnum", "N", true, "personnel number (TABNUM), a positive integer"},
            {"login", "NAME", true, "login name"},
            {"name", "\"FULL NAME\"", true, "full name shown in the program"},
            {"level", "1..4", true, "access level: 1 Диспетчер, 2 Наблюдатель, 3 Администратор, 4 Руководитель"},
            {"disabled", "", false, "create the user disabled (WENABLED 'F')"},
            {"address", "PATTERN", false, "workstation addresses allowed to log in (IPADR); any when not given"},
            {"password-stdin", "", false, "read the password from the first line of standard input instead of asking"},
        }),
        runUserAdd};
}
