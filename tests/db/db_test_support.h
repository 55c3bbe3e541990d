#pragma once
// Helpers of the database module's tests: a start folder with its sdku.ini,
// the state row of a test server, and bounded waits.

#include "db/oracle_base.h"
#include "platform/ui/scripted_dialog_service.h"
#include "support/test_database.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// A temporary start folder; sdku.ini is written into it.
class StartFolder {
public:
    StartFolder();
    QString path() const { return dir_.path(); }
    void writeIni(const QString& text) const;

private:
    QTemporaryDir dir_;
};

// "[section]" with SERVER_NAME and USER_NAME of a test database.
QString aliasSection(const QString& section, const TestDatabase& db);
QString aliasSection(const QString& section, const QString& connectId, const QString& user);

// Replaces the server's state row (no row when main is kModeNotRead).
void setSrv(TestDatabase& db, int main, int second, int ro);

// A connect identifier of the backend's kind that nobody answers: a closed
// loopback port, or a SQLite file that does not exist.
QString unreachableConnectId(Backend backend, const StartFolder& folder);

// Processes events until the condition holds; false after timeoutMs.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

// A module created in the folder; runs StartSessions unless startNow is false.
std::unique_ptr<TFOracleBase> startModule(const StartFolder& folder, bool startNow = true);

// Both servers of a backend can run here (SQLite always; PostgreSQL when
// both clusters are configured).
bool pairAvailable(Backend backend);

// A module on one server: sdku.ini with the database as "Alias", then started.
std::unique_ptr<TFOracleBase> startOneServer(const StartFolder& folder, const TestDatabase& db,
                                             const QString& modeLines = {});

// A main and a reserve test database of one backend (the two clusters for
// PostgreSQL), and a start folder for a module that uses both.
struct ServerPair {
    explicit ServerPair(Backend backend);

    // sdku.ini for two servers: modeLines go into [Mode] ("C_Server=2\n"),
    // extraSections after the aliases; a non-empty connect id replaces that
    // server's own.  The passwords differ ("main-pw", "reserve-pw"), so that
    // an exchange of the logon values shows.
    void writeIni(const QString& modeLines = {}, const QString& extraSections = {}, const QString& mainConnectId = {},
                  const QString& reserveConnectId = {}) const;
    // The connect ids last written.
    mutable QString mainId, reserveId;

    Backend backend;
    StartFolder folder;
    std::unique_ptr<TestDatabase> main;
    std::unique_ptr<TestDatabase> reserve;
};

#define SKIP_UNLESS_PAIR(backend) \
    if (!pairAvailable(backend))  \
    GTEST_SKIP() << "no PostgreSQL clusters configured (OUTAGE_PG_MAIN / OUTAGE_PG_RESERVE)"

// What an error dialog showed, as a test saw it in the modal show.
struct ErrorDialogSeen {
    int count = 0;
    QString caption;
    QString mainText;
    QString details;
    bool onUiThread = false;
};
// Expects one error dialog ("ErrorOraForm") and records what it showed.
void expectErrorDialog(ScriptedDialogService& service, ErrorDialogSeen& seen);

// Two servers of the parameter's backend in their usual roles: the main
// server's row MAIN=0, SECOND=1, the reserve's MAIN=1, SECOND=0.
class UsualRolesTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;

    std::unique_ptr<ServerPair> servers;
};

// Installs the error dialog as the report of ShowOraMessage for a scope.
class ErrorDialogInstalled {
public:
    ErrorDialogInstalled();
    ~ErrorDialogInstalled();
};
