#pragma once
// What a server about to become main is known to lack: the changes the other
// server holds in its catch-up journal (not yet copied to it) and those it
// set aside for an operator.  Read from the other server, named by --other.

#include "admin/admin_arguments.h"

#include <QString>
#include <optional>

struct LackedChanges {
    std::optional<qint64> count;  // nothing: the other server could not be read
    QString otherName;            // as the operator knows it
    QString failure;              // why it could not be read
};

LackedChanges ReadLackedChanges(const AdminArguments& args, const QString& otherConnectId);

// Before a server becomes main: says what it lacks, and refuses (AdminFailure)
// when that is something, or cannot be told, unless --force is given.
void CheckBeforeBecomingMain(const AdminArguments& args, const QString& command);
