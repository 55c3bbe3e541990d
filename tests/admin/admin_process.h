#pragma once
// Runs the built admin tool as a separate process, as an administrator would.

#include "support/test_database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct AdminResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs outage-admin with args in workingFolder (the test's current folder when
// empty), feeding input to its standard input.
AdminResult runAdmin(const QStringList& args, const QByteArray& input = {}, const QString& workingFolder = {});
// The same with OUTAGE_DB_PASSWORD set to password.
AdminResult runAdminWithPassword(const QStringList& args, const QString& password);

// The DATABASE operand and logon option for a test database.
QStringList databaseArgs(const TestDatabase& db);

// True when err is exactly one line "outage-admin: ...".
bool isOneErrorLine(const QString& err);
