#pragma once
// The logged-in user's own row of QVL_USER_PSW, as the password change
// dialog reads and writes it (found by personnel number).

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

// Writes the login name and password through the routed execution and commits
// both servers; on failure rolls both back and returns false.  An empty text
// is stored as NULL.
bool SaveOwnLogin(qint32 tabNum, const QString& name, const QString& password, TFOracleBase* base = nullptr);
