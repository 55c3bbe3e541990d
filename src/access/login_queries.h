#pragma once
// The statements behind the login: finding the user's row in the shared user
// table, the user's rights and access group for this program, and recording
// the workstation's address on the user's row.  User-typed values and the
// program name travel as bind variables.

#include <QString>
#include <optional>

class DbSession;
class TFOracleBase;

struct LoginUser {
    qint32 tabNum = 0;
    QString allName;
};

// The text with only the letters a to z upper-cased (how the refusal names the user).
QString UpperLatinLetters(const QString& text);

// The name under which this program is registered in QVL_PROGRAMMEXE: its
// executable file name, without folder, letters a to z upper-cased.
QString ProgramExeName();

// The text of the refusal after a failed user lookup.
QString UnknownUserMessage(const QString& shownName);
// The text of the refusal when the user may not run the program.
QString NoRightsMessage(const QString& exeName);

// Who checks the password at the login.
enum class LoginPasswordCheck {
    // The server did, at log-on: the user's own login role (PWD is not read).
    Server,
    // The program: PWD holds the password's Argon2id hash.  A row with an
    // empty PWD on PostgreSQL admits the password of the user's login role
    // (a separate log-on as that role); elsewhere only an empty password.
    StoredHash,
};

// Whether a password typed for a login name fits the user's stored PWD:
// its Argon2id hash; when PWD is empty, an empty password, or on PostgreSQL
// the password of the user's login role.
bool PasswordAdmits(DbSession& db, const QString& name, const QString& stored, const QString& typed);

// Looks for an enabled user row that admits this name (compared without regard
// to case, Cyrillic letters included), password and workstation address (the
// row's IPADR pattern, see AddressPatternAdmits).  An empty name matches only
// a row whose NAME is empty (NULL).  Logs the session on when it is not.
// Throws DbError.
std::optional<LoginUser> FindLoginUser(DbSession& db, const QString& name, const QString& password,
                                       const QString& hostAddress,
                                       LoginPasswordCheck check = LoginPasswordCheck::StoredHash);

enum class RightsVerdict {
    Granted,  // the user may run the program, with an access group
    Refused,  // not allowed to run it, or no access group for it
    Failed,   // a statement failed; the failure was already reported
};

struct ProgramRights {
    qint32 programId = 0;  // in: the value so far; out: the program's id when its lookup ran
    qint32 accessLevel = 0;
    QString groupName;
};

// Reads the program's id, whether user tabNum may run it and the user's first
// access group for it, through the dataset wrapper of base (the default module
// when null).  accessLevel and groupName are set only when Granted.
RightsVerdict ReadProgramRights(qint32 tabNum, const QString& exeName, ProgramRights& rights,
                                TFOracleBase* base = nullptr);

// Writes the workstation's address on the user's row on the main session and
// commits, then runs the server's user check.  Any failure is rolled back and
// otherwise dropped: the login does not depend on it.
void RecordLoginAddress(TFOracleBase& base, qint32 tabNum, const QString& hostAddress);
