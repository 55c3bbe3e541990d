#pragma once
// The logged-in user's own row of QVL_USER_PSW, as the password change
// dialog reads and writes it (found by personnel number), and the change of
// the user's own password.

#include <QString>
#include <optional>

class TFOracleBase;

struct OwnLoginRow {
    QString allName;
    QString name;
};

// Reads the full name and login name on the main server; nothing when the row
// is missing or the read failed.  The password is not read.
std::optional<OwnLoginRow> LoadOwnLoginRow(qint32 tabNum, TFOracleBase* base = nullptr);

// Why a new password and its repetition cannot be taken; empty when they can.
QString NewPasswordProblem(const QString& password, const QString& repeated);

// Changes the user's own password after checking the current one; empty when
// the new password is on the server, otherwise why not (in Russian), with
// nothing changed.
//
// With the user's own login role (TFOracleBase::PerUserLogon) the password is
// the role's: ALTER ROLE with a verifier computed here, on each server the
// program is logged on to, outside the catch-up journal; the sessions log on
// with it from then on.  The login name is the role's and stays.  Otherwise
// the login name is written through the routed execution (and copied to the
// other server like any change) and PWD gets the new password's Argon2id
// hash on each server the program is logged on to, outside the journal.
QString ChangeOwnPassword(qint32 tabNum, const QString& name, const QString& current, const QString& fresh,
                          TFOracleBase* base = nullptr);
