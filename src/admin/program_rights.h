#pragma once
// The register program's entries in the shared user tables: its executable
// name in QVL_PROGRAMMEXE, its four access groups in QVL_GROUP_FOR_PROG, and a
// user's right to run it in one group (QVL_PROG_FOR_USER, QVL_GROUP_FOR_USER).
// The login finds the program by the upper-cased file name of the running
// executable, so "outage-register" is registered as "OUTAGE-REGISTER".

#include <QString>

class DbSession;

inline const QString kRegisterProgramName = QStringLiteral("OUTAGE-REGISTER");

// The access group names by level 1 to 4.
QString accessGroupName(int level);

// The program's ID_PROGRAMMEXE, adding the program (next free identifier) and
// any missing access group; rows already there are kept as they are.
qint64 registerProgram(DbSession& session);

// Lets the user run the program in the group of this level, replacing any
// rights the personnel number had for it before.
void grantProgram(DbSession& session, qint64 programId, int tabNum, int level);
