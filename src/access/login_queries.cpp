/*
 * Implements the statements behind the login. FindLoginUser selects enabled QVL_USER_PSW rows by
 * upper-cased name. It returns the first row whose address pattern admits the workstation and,
 * when the program checks passwords, whose stored hash or role admits the typed password.
 * ReadProgramRights runs three lookups in order (program id, grant, then access group) and turns
 * any exception into a reported Failed. RecordLoginAddress writes the address, commits and runs
 * the server's user check, rolling back on any failure.
 */
#include "access/login_queries.h"

#include "access/address_pattern.h"
#include "access/server_roles.h"
#include "db/note_query.h"
#include "db/ora_message.h"
#include "db/oracle_base.h"
#include "platform/host_info.h"
#include "platform/password_hash.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <exception>

QString UpperLatinLetters(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        // Comparing code units leaves Cyrillic and every other letter as it is: "ivanov" becomes
        // "IVANOV", and a Cyrillic name stays unchanged.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

QString ProgramExeName() { return UpperLatinLetters(executableFileName()); }

QString UnknownUserMessage(const QString& shownName)
{
    return QStringLiteral("Пользователь \"") + shownName +
           QStringLiteral("\" не существует, Вы ввели неправильный пароль или Ваш доступ в систему запрещен!");
}

QString NoRightsMessage(const QString& exeName)
{
    return QStringLiteral("У Вас отстуствуют права для работы программой ") + exeName + QLatin1Char('!');
}

bool PasswordAdmits(DbSession& db, const QString& name, const QString& stored, const QString& typed)
{
    // An empty stored hash admits an empty password, or otherwise whatever the user's login role
    // accepts.
    if (stored.isEmpty()) return typed.isEmpty() || RolePasswordAdmits(db, LoginRoleName(name), typed);
    // With a hash present, an empty typed password is refused before any hashing.
    return !typed.isEmpty() && PasswordMatchesHash(stored, typed);
}

std::optional<LoginUser> FindLoginUser(DbSession& db, const QString& name, const QString& password,
                                       const QString& hostAddress, LoginPasswordCheck check)
{
    // The lookup logs the session on itself, so callers need not.
    if (!db.isLoggedOn()) db.logOn();

    // An empty text binds as NULL, which equals nothing: an empty name
    // therefore asks for an empty column instead.  Oracle keeps '' as NULL;
    // the other servers may hold '' itself.  The password column is read
    // only where the program checks it: on PostgreSQL no login role may.
    const bool readHash = check == LoginPasswordCheck::StoredHash;
    DbStatement query(&db);
    query.addLine(readHash ? QStringLiteral("SELECT TABNUM, ALLNAME, IPADR, PWD FROM QVL_USER_PSW")
                           : QStringLiteral("SELECT TABNUM, ALLNAME, IPADR FROM QVL_USER_PSW"));
    if (name.isEmpty()) {
        query.addLine(QStringLiteral("WHERE (NAME IS NULL OR NAME = '')"));
    } else {
        query.addLine(QStringLiteral("WHERE UPPER(NAME) = :N"));
        query.declareVariable(QStringLiteral("N"), DbType::Text);
        // Both sides are upper-cased, so "Ivanov" matches a row holding "IVANOV".
        query.setText(QStringLiteral("N"), name.toUpper());
    }
    query.addLine(QStringLiteral("AND WENABLED = 'T'"));
    query.open();
    // The address pattern is matched here: whole addresses, not parts of them.
    std::optional<LoginUser> found;
    // Rows are tried in the server's order, and the loop stops at the first admitted one. Among
    // several rows for one name, a row whose pattern or password fails passes the turn to the
    // next.
    for (; !query.eof() && !found; query.next()) {
        if (!AddressPatternAdmits(query.fieldAsText(QStringLiteral("IPADR")), hostAddress)) continue;
        if (readHash && !PasswordAdmits(db, name, query.fieldAsText(QStringLiteral("PWD")), password)) continue;
        LoginUser user;
        user.tabNum = static_cast<qint32>(query.fieldAsInteger(QStringLiteral("TabNum")));
        user.allName = query.fieldAsText(QStringLiteral("ALLNAME"));
        found = user;
    }
    query.close();
    return found;
}

namespace {

// Steps of the rights check; each returns false when its statement failed.
bool ReadProgramId(TNoteDataSet& query, const QString& exeName, qint32& programId)
{
    query.clearLines();
    query.clearVariables();
    query.addLine(QStringLiteral("SELECT ID_PROGRAMMEXE FROM QVL_PROGRAMMEXE"));
    query.addLine(QStringLiteral("WHERE PRNAME = :PRNAME"));
    query.declareVariable(QStringLiteral("PRNAME"), DbType::Text);
    query.setText(QStringLiteral("PRNAME"), exeName);
    if (!query.NoteOpen()) return false;
    // When no row names the program, the id is 0.
    programId = query.eof() ? 0 : static_cast<qint32>(query.fieldAsInteger(QStringLiteral("ID_PROGRAMMEXE")));
    query.close();
    return true;
}

RightsVerdict ReadProgramGrant(TNoteDataSet& query, qint32 tabNum, qint32 programId)
{
    query.clearLines();
    query.clearVariables();
    query.addLine(QStringLiteral("SELECT * FROM QVL_PROG_FOR_USER"));
    // tabNum and programId are integers, so they are written into the statement text rather than
    // bound.
    query.addLine(QStringLiteral("WHERE TABNUM = ") + QString::number(tabNum));
    query.addLine(QStringLiteral("AND ID_PROGRAMM = ") + QString::number(programId));
    if (!query.NoteOpen()) return RightsVerdict::Failed;
    // Any row at all grants; its columns are not read.
    const bool granted = !query.eof();
    query.close();
    return granted ? RightsVerdict::Granted : RightsVerdict::Refused;
}

RightsVerdict ReadAccessGroup(TNoteDataSet& query, qint32 tabNum, ProgramRights& rights)
{
    // This step gets its own new dataset from ReadProgramRights, unlike the two steps before,
    // which share one and clear it first.
    query.addLine(QStringLiteral("SELECT QVL_GROUP_FOR_USER.ID_GROUP, GROUP_NAME"));
    query.addLine(QStringLiteral("FROM QVL_GROUP_FOR_USER,QVL_GROUP_FOR_PROG"));
    query.addLine(QStringLiteral("WHERE QVL_GROUP_FOR_USER.TABNUM = ") + QString::number(tabNum));
    query.addLine(QStringLiteral("AND QVL_GROUP_FOR_USER.ID_PROGRAMM = ") + QString::number(rights.programId));
    query.addLine(QStringLiteral("AND QVL_GROUP_FOR_USER.ID_GROUP = QVL_GROUP_FOR_PROG.ID_GROUP"));
    query.addLine(QStringLiteral("AND QVL_GROUP_FOR_USER.ID_PROGRAMM = QVL_GROUP_FOR_PROG.ID_PROGRAMM"));
    // A group statement that cannot be opened refuses like a missing group.
    if (!query.NoteOpen() || query.eof()) return RightsVerdict::Refused;
    // The group's id becomes the access level; only the first row is read.
    rights.accessLevel = static_cast<qint32>(query.fieldAsInteger(QStringLiteral("ID_GROUP")));
    rights.groupName = query.fieldAsText(QStringLiteral("GROUP_NAME"));
    query.close();
    return RightsVerdict::Granted;
}

}  // namespace

RightsVerdict ReadProgramRights(qint32 tabNum, const QString& exeName, ProgramRights& rights, TFOracleBase* base)
{
    try {
        TNoteDataSet query(base);
        // A failed id lookup keeps the id so far; the grant lookup then refuses.
        ReadProgramId(query, exeName, rights.programId);
        const RightsVerdict verdict = ReadProgramGrant(query, tabNum, rights.programId);
        // Refused and Failed end here and leave accessLevel and groupName untouched.
        if (verdict != RightsVerdict::Granted) return verdict;

        TNoteDataSet groupQuery(base);
        return ReadAccessGroup(groupQuery, tabNum, rights);
    } catch (const DbError& error) {
        ShowOraError(error.message(), error.statementText());
        return RightsVerdict::Failed;
    } catch (const std::exception& error) {
        ShowOraError(QString::fromLocal8Bit(error.what()), QString());
        return RightsVerdict::Failed;
    }
}

void RecordLoginAddress(TFOracleBase& base, qint32 tabNum, const QString& hostAddress)
{
    DbSession& db = base.ADatabase;
    try {
        DbStatement update(&db);
        // The address goes to the IP column; IPADR, which holds the admitted pattern, is left
        // alone.
        update.addLine(QStringLiteral("UPDATE QVL_USER_PSW SET IP=:IP"));
        update.addLine(QStringLiteral("WHERE TABNUM = ") + QString::number(tabNum));
        update.declareVariable(QStringLiteral("IP"), DbType::Text);
        update.setText(QStringLiteral("IP"), hostAddress);
        update.execute();
        db.commit();
        // The server's check runs only after the commit succeeded; if it fails, control also
        // reaches the rollback.
        base.CheckUserOnServer(db);
    } catch (...) {
        try {
            // A failing rollback is swallowed too, so no exception leaves this function.
            db.rollback();
        } catch (...) {
        }
    }
}
