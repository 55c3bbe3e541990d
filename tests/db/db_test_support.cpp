/*
 * Builds fixtures for the database module's tests: a temporary start folder that takes sdku.ini
 * text, alias sections naming a test database, the SRV state row, connect ids nobody answers,
 * bounded waits that keep processing events, and module start-up. startOneServer and
 * ServerPair::writeIni compose the ini from a [Mode] section followed by alias sections, and the
 * ini has to be written before startModule creates the module from that folder. expectErrorDialog
 * and ErrorDialogInstalled work as a pair: one routes ShowOraMessage to the error form, the other
 * answers that form's scripted modal show and records what it displayed.
 */
#include "db/db_test_support.h"

#include "db/forms/error_ora_form.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

StartFolder::StartFolder()
{
    // A failed QTemporaryDir throws at once, because every later path() or writeIni would
    // otherwise point at no folder.
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
}

void StartFolder::writeIni(const QString& text) const
{
    QFile file(dir_.filePath(QStringLiteral("sdku.ini")));
    // Truncate makes each call replace the whole file, so a repeated ServerPair::writeIni never
    // leaves older sections behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write sdku.ini");
    file.write(text.toUtf8());
}

QString aliasSection(const QString& section, const QString& connectId, const QString& user)
{
    // For example, ("Alias", "x.db", "u") gives
    // "[Alias]\nSERVER_NAME=x.db\nUSER_NAME=u\nSharedAccount=1\n"; the closing newline lets a
    // following "PASSWORD_=" line land inside the same section.
    return QStringLiteral("[%1]\nSERVER_NAME=%2\nUSER_NAME=%3\nSharedAccount=1\n").arg(section, connectId, user);
}

QString aliasSection(const QString& section, const TestDatabase& db)
{
    return aliasSection(section, db.connectId(), db.user());
}

void setSrv(TestDatabase& db, int main, int second, int ro)
{
    // Deleting first leaves the table with at most one row; with main equal to kModeNotRead it
    // stays empty.
    db.exec(QStringLiteral("DELETE FROM SRV"));
    if (main != kModeNotRead)
        db.exec(QStringLiteral("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (%1, %2, %3)").arg(main).arg(second).arg(ro));
}

namespace {

int closedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to pick a free port, and getsockname then reads back which port it
    // chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // If bind or getsockname fails, port 1 is returned instead.
    int port = 1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);  // bound but never listening: nobody answers there
    return port;
}

}  // namespace

QString unreachableConnectId(Backend backend, const StartFolder& folder)
{
    // A file path inside the test folder that is never created.
    if (backend == Backend::Sqlite) return folder.path() + QStringLiteral("/absent.db");
    // connect_timeout=5 limits how long a PostgreSQL connect attempt to the refused port may take.
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=absent connect_timeout=5").arg(closedLoopbackPort());
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns true at once;
    // each round processes events for up to 10 ms and then sleeps 5 ms, so the wait can run past
    // timeoutMs by about one round.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

std::unique_ptr<TFOracleBase> startModule(const StartFolder& folder, bool startNow)
{
    return std::make_unique<TFOracleBase>(folder.path(), startNow);
}

std::unique_ptr<TFOracleBase> startOneServer(const StartFolder& folder, const TestDatabase& db,
                                             const QString& modeLines)
{
    // modeLines must end with a newline, or the "[Alias]" header would not start a line of its
    // own.
    folder.writeIni(QStringLiteral("[Mode]\n") + modeLines + aliasSection(QStringLiteral("Alias"), db));
    return startModule(folder);
}

// Both the plain database and the second one (flag true) of the backend must be available.
bool pairAvailable(Backend backend) { return backendAvailable(backend) && backendAvailable(backend, true); }

ServerPair::ServerPair(Backend backend_)
    : backend(backend_),
      main(std::make_unique<TestDatabase>(backend_, false)),
      reserve(std::make_unique<TestDatabase>(backend_, true))
{
    // The default ini is written at construction, so a new pair can be started without any further
    // setup.
    writeIni();
}

void ServerPair::writeIni(const QString& modeLines, const QString& extraSections, const QString& mainConnectId,
                          const QString& reserveConnectId) const
{
    // An empty argument selects the server's own id; the chosen ids go into mutable members so
    // this const call can record them.
    mainId = mainConnectId.isEmpty() ? main->connectId() : mainConnectId;
    reserveId = reserveConnectId.isEmpty() ? reserve->connectId() : reserveConnectId;
    folder.writeIni(QStringLiteral("[Mode]\nN_Server=2\n") + modeLines +
                    aliasSection(QStringLiteral("Alias"), mainId, main->user()) +
                    QStringLiteral("PASSWORD_=main-pw\n") +
                    aliasSection(QStringLiteral("Alias_1"), reserveId, reserve->user()) +
                    QStringLiteral("PASSWORD_=reserve-pw\n") + extraSections);
}

void UsualRolesTest::SetUp()
{
    SKIP_UNLESS_PAIR(GetParam());
    servers = std::make_unique<ServerPair>(GetParam());
    setSrv(*servers->main, 0, 1, 0);
    setSrv(*servers->reserve, 1, 0, 0);
}

void expectErrorDialog(ScriptedDialogService& service, ErrorDialogSeen& seen)
{
    service.expectModal(QStringLiteral("ErrorOraForm"), [&seen](QDialog& dialog) {
        // The cast on a reference throws std::bad_cast if a dialog of another class is shown under
        // that name.
        auto& form = dynamic_cast<TErrorOraForm&>(dialog);
        ++seen.count;
        seen.caption = form.windowTitle();
        seen.mainText = form.MainText();
        seen.details = form.Details();
        // Compared with the application object's thread, so a report made from a worker thread
        // still has to show up here as true.
        seen.onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        // Returning Accepted ends the modal show as if the user had pressed OK.
        return static_cast<int>(QDialog::Accepted);
    });
}

ErrorDialogInstalled::ErrorDialogInstalled() { InstallOraMessageDialog(); }

// An empty handler is installed when the scope ends, undoing the constructor so that later tests
// see no dialog report.
ErrorDialogInstalled::~ErrorDialogInstalled() { SetOraMessageHandler({}); }
