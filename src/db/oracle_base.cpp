// The database module's frame: creation, settings, starting and stopping
// the sessions and watch threads, the warning for the status line, the user
// check, the auto-connect tick and the user-interface hooks.  The server
// checks, the switching between servers and the copying to the reserve live
// in oracle_base_checks.cpp, oracle_base_switch.cpp and oracle_base_mirror.cpp.
#include "db/oracle_base.h"

#include "db/check_worker.h"
#include "db/oracle_base_internal.h"
#include "db/note_query.h"
#include "db/ora_message.h"
#include "db/server_label.h"
#include "db/server_number.h"
#include "db/server_timeouts.h"
#include "db/server_tls.h"
#include "db/watch_threads.h"
#include "platform/host_info.h"
#include "platform/ini_file.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_statement.h"
#include "session/session_state.h"

#include <QDir>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <utility>

using namespace oracle_base_detail;

namespace {

TFOracleBase* defaultModule = nullptr;

const QString kDefaultServerName = QStringLiteral("SERVER_OIK");
const QString kDefaultUserName = QStringLiteral("USER_OIK");

// How long the tick waits for the check thread's read of the state rows: a
// server that answers answers well within it.
constexpr std::chrono::milliseconds kTickWaitForRows{100};

QString sectionSuffix(int number) { return number == 0 ? QString() : QStringLiteral("_%1").arg(number); }

}  // namespace

TFOracleBase::TFOracleBase(const QString& startFolder, bool startNow, QObject* parent) : QObject(parent)
{
    startFolder_ = startFolder.isEmpty() ? QDir::currentPath() : startFolder;
    session().StartFolder = startFolder_;
    session().TempFile = startFolder_ + QStringLiteral("/Temp.tmp");
    ADatabase.setBaseFolder(startFolder_);
    BDatabase.setBaseFolder(startFolder_);
    copyMain_.setBaseFolder(startFolder_);
    UserTabNum = 0;

    timer_.setInterval(1000);
    // The tick runs from a queued call rather than inside the timer's own
    // event: it may stay in the notice's modal show, and a timer does not fire
    // again while its own event is still being handled.
    connect(&timer_, &QTimer::timeout, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { TimerAutoConnectTimer(); }, Qt::QueuedConnection);
    });

    if (!defaultModule) defaultModule = this;

    if (startNow)
        OnCreateProc();
    else
        readSettings();
}

TFOracleBase::~TFOracleBase()
{
    StopSessions();
    timer_.stop();
    ADatabase.setAfterLogon({});
    if (defaultModule == this) defaultModule = nullptr;
}

QString TFOracleBase::IniPath() const { return startFolder_ + QStringLiteral("/sdku.ini"); }

void TFOracleBase::OnCreateProc()
{
    readSettings();
    // Users with login roles of their own: the sessions start at the login
    // (LogOnAs), when there is a name and password to log on with.
    if (!PerUserLogon()) StartSessions(TwoServers);
}

void TFOracleBase::readSettings()
{
    const IniFile ini(IniPath());
    TwoServers = ini.readInteger(QStringLiteral("Mode"), QStringLiteral("N_Server"), 1) == 2;
    ForceAutonomous = ini.readInteger(QStringLiteral("Mode"), QStringLiteral("C_Server"), 0) == 2;
    ShowDbErrors = ini.readBool(QStringLiteral("Mode"), QStringLiteral("ShowDbErrors"), true);
    SharedAccount = ini.readBool(QStringLiteral("Alias"), QStringLiteral("SharedAccount"), false);
    const DbTimeouts timeouts = ReadServerTimeouts(ini);
    ADatabase.setTimeouts(timeouts);
    BDatabase.setTimeouts(timeouts);
    Standby.readSettings(IniPath());
    ReadServerSettings(ADatabase, 0);
    if (TwoServers) ReadServerSettings(BDatabase, 1);
}

void TFOracleBase::ReadServerSettings(DbSession& session, int number)
{
    LogOffQuietly(session);
    const QString suffix = sectionSuffix(number);
    const QString alias = QStringLiteral("Alias") + suffix;
    const IniFile ini(IniPath());
    // The password of a deployment that keeps none in sdku.ini comes from the
    // environment; the program holds no password of its own.
    const QString defaultPassword = qEnvironmentVariable(kDefaultPasswordVariable);
    session.setLogon(ini.readString(alias, QStringLiteral("SERVER_NAME"), kDefaultServerName),
                     ini.readString(alias, QStringLiteral("USER_NAME"), kDefaultUserName),
                     ini.readString(alias, QStringLiteral("PASSWORD_"), defaultPassword));
    session.setTls(ReadServerTls(ini, alias, startFolder_));
    AutoConnect = ini.readBool(QStringLiteral("Timer") + suffix, QStringLiteral("AutoConnect"), false);
}

void TFOracleBase::StartSessions(bool twoServers)
{
    stopThreads();
    Restarting = true;
    MirrorToReserve = false;
    JournalChanges = false;
    MainWritable = false;
    MainAlive = false;
    ReserveAlive = false;
    ReserveIdle.set();
    // A statement that finds the main session without its connection runs
    // the server check again first; the reserve session is logged on by the
    // checks alone.
    ADatabase.setReconnect([this](DbSession&) { reconnectMainSession(); });
    BDatabase.setReconnect({});

    Standby.reset();

    MainAlive = CheckMainServer();
    // Mirroring starts only after a catch-up has brought the reserve level
    // with the main server.
    if (journalByRows_) {
        ReserveAlive = CheckReserveServer();
        // A main server that check shows to be superseded by its promoted
        // standby is left at once.
        if (Standby.mainSuperseded()) MainAlive = CheckMainServer();
        applyServerFlags();
        followReserve();
    }

    if (MainWritable) server_number::settle(ADatabase, nullptr, mainOwnMode_);

    ADatabase.setAfterLogon([this](DbSession& session) { CheckUserOnServer(session); });
    try {
        CheckUserOnServer(ADatabase);
    } catch (...) {
        // A failed session label must not abort the creation of the module;
        // the next log-on labels the session again.
    }

    mainThread_ = std::make_unique<TBaseMainThread>(*this);
    mainThread_->SetState(WatchThread::Waiting);
    if (twoServers) {
        reserveThread_ = std::make_unique<TBaseReservThread>(*this);
        reserveThread_->SetState(WatchThread::Waiting);
    }
    checkWorker_ = std::make_unique<CheckWorker>([this] { backgroundCheck(); });
    Restarting = false;

    if (AutoConnect) timer_.start();
}

void TFOracleBase::stopThreads()
{
    // The check thread first: its check wakes the watch threads.
    if (checkWorker_) checkWorker_->Stop();
    checkWorker_.reset();
    if (mainThread_) mainThread_->StopAndWait();
    mainThread_.reset();
    if (reserveThread_) reserveThread_->StopAndWait();
    reserveThread_.reset();
}

void TFOracleBase::StopSessions()
{
    Restarting = true;
    ADatabase.setReconnect({});
    MirrorToReserve = false;
    JournalChanges = false;
    MainWritable = false;
    MainAlive = false;
    ReserveAlive = false;
    stopThreads();
    ReserveIdle.set();
    LogOffQuietly(ADatabase);
    LogOffQuietly(BDatabase);
    {
        const std::lock_guard copyLock(copyMainUse_);
        LogOffQuietly(copyMain_);
    }
    timer_.stop();
}

void TFOracleBase::SetReserveBehind(const QString& source, const QString& reason)
{
    {
        std::lock_guard lock(warningMutex_);
        if (reason.isEmpty())
            behindReasons_.erase(source);
        else
            behindReasons_[source] = reason;
    }
    publishWarning();
}

bool TFOracleBase::ReserveBehind() const
{
    std::lock_guard lock(warningMutex_);
    return !behindReasons_.empty();
}

QString TFOracleBase::conflictText() const
{
    return QStringLiteral(
               "Оба сервера считают себя основными: %1 и %2. Изменения не сохраняются, пока "
               "администратор не исправит их строки SRV.")
        .arg(serverLabel(ADatabase.database()), serverLabel(BDatabase.database()));
}

QString TFOracleBase::ServerWarning() const
{
    QStringList lines;
    // The texts name the servers: read before the lock, as the sessions lock too.
    const QString unreachable = MainUnreachableText();
    if (TwoMains()) lines << conflictText();
    std::lock_guard lock(warningMutex_);
    if (mainUnreachable_) lines.prepend(unreachable);
    for (const auto& [source, reason] : behindReasons_) lines << reason;
    return lines.join(QLatin1Char('\n'));
}

QString TFOracleBase::ServerActivity() const
{
    std::lock_guard lock(warningMutex_);
    return activity_;
}

void TFOracleBase::setActivity(const QString& text)
{
    {
        std::lock_guard lock(warningMutex_);
        if (text == activity_) return;
        activity_ = text;
    }
    runOnUiThread([this, text] { emit ServerActivityChanged(text); });
}

void TFOracleBase::publishWarning()
{
    const QString text = ServerWarning();
    {
        std::lock_guard lock(warningMutex_);
        if (text == publishedWarning_) return;
        publishedWarning_ = text;
    }
    runOnUiThread([this, text] { emit ServerWarningChanged(text); });
}

void TFOracleBase::LogOffQuietly(DbSession& session)
{
    try {
        if (session.isLoggedOn()) session.logOff();
    } catch (...) {
    }
}

void TFOracleBase::CheckUserOnServer(DbSession& session)
{
    if (!session.isLoggedOn()) return;
    const int tabNum = UserTabNum.load();
    if (tabNum > 0) {
        TNoteQuery query(this);
        query.setSql(QStringLiteral("SELECT * FROM USER_PSW WHERE (TABNUM =%1) AND (WENABLED = 'F')").arg(tabNum));
        try {
            query.Execute();
            const bool refused = !query.eof();
            query.close();
            if (refused) {
                runOnUiThread([this] {
                    ShowOraError(QStringLiteral("Вам запрещена работа с сервером. Сеанс прекращен."),
                                 QStringLiteral("Обратитесь к администратору ОИК за допуском к работе."));
                    endProgram();
                });
                return;
            }
        } catch (const DbError& error) {
            const QString text = query.sql(), message = error.message();
            runOnUiThread([text, message] { ShowOraError(text, message); });
        } catch (const std::exception& error) {
            const QString text = query.sql(), message = QString::fromLocal8Bit(error.what());
            runOnUiThread([text, message] { ShowOraError(text, message); });
        }
    }
    session.setModule(kApplicationTitle, GetHostAddress());
    session.setClientInfo(QString::number(tabNum));
}

QString TFOracleBase::GetHostAddress() { return hostIPv4Address(); }

void TFOracleBase::TimerAutoConnectTimer()
{
    if (Restarting) return;
    bool ok = MainAlive;
    if (ok) {
        // Decided here, between the user's operations: the main server's
        // flags and a swap never change under an operation under way.
        const MainCheckLock lock(mainCheckMutex_, false);
        if (lock.owned()) ok = MainAlive = tickMainCheck();
    } else {
        WakeMainThread();  // the main watch thread looks for a main server
    }
    const bool shown = hooks_.noticeShown && hooks_.noticeShown();
    if (ok && shown) {
        if (hooks_.closeNotice) hooks_.closeNotice();
    } else if (!ok && !shown) {
        if (hooks_.showNoticeModal) hooks_.showNoticeModal();
    }
}

bool TFOracleBase::tickMainCheck()
{
    if (!checkWorker_) return CheckMainServer();
    // An idle check thread reads the rows at once: a server that answers is
    // decided on in this very tick.  One that does not is decided on by a
    // later tick, when the check thread has given up on it.
    const bool idle = !ServerCheckBusy();
    const std::uint64_t seen = usedReading_;
    RequestServerCheck();
    const auto reading = readings_.newerThan(seen, idle ? kTickWaitForRows : std::chrono::milliseconds{});
    if (!reading) return MainAlive;
    usedReading_ = reading->serial;
    // Read before a swap, of the server that is now the reserve.
    if (reading->database != ADatabase.database()) return MainAlive;
    const bool ok = decideMainServer(&*reading);
    const bool answeredNow = reading->answered && reading->database == ADatabase.database();
    setMainUnreachable(!answeredNow && !ADatabase.isLoggedOn());
    return ok;
}

void TFOracleBase::SetUiHooks(UiHooks hooks) { hooks_ = std::move(hooks); }

void TFOracleBase::WakeMainThread()
{
    if (mainThread_) mainThread_->Wake();
}

void TFOracleBase::WakeReserveThread()
{
    if (reserveThread_) reserveThread_->Wake();
}

bool TFOracleBase::HasReserveThread() const { return reserveThread_ != nullptr; }

TFOracleBase* TFOracleBase::Default() { return defaultModule; }

void TFOracleBase::SetDefault(TFOracleBase* base) { defaultModule = base; }

void TFOracleBase::runOnUiThread(std::function<void()> action)
{
    if (QThread::currentThread() == thread()) {
        action();
        return;
    }
    // Queued, not blocking: the user-interface thread may at this moment be
    // waiting for this very thread (stopping the watch threads).  The call is
    // dropped when the module is gone by then.
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

void TFOracleBase::endProgram()
{
    if (hooks_.endProgram) hooks_.endProgram();
}
