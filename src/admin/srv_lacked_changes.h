#pragma once
// What a server about to become main is known to lack: the changes the other
// server holds in its catch-up journal (not yet copied to it) and those it
// set aside for an operator.  Read from the other server, named by --other.

#include "admin/admin_arguments.h"

#include <QString>

// Before a server becomes main: says what it lacks, and refuses (AdminFailure)
// when that is something, or cannot be told, unless --force is given.
void CheckBeforeBecomingMain(const AdminArguments& args, const QString& command);
