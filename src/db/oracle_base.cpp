#include "db/oracle_base.h"

#include "app/session_state.h"
#include "db/note_query.h"
#include "db/ora_message.h"
#include "db/server_timeouts.h"
#include "db/watch_threads.h"
#include "platform/host_info.h"
#include "platform/ini_file.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_statement.h"

#include <QDir>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <utility>

namespace {

TFOracleBase* defaultModule = nullptr;

constexpr std::chrono::milliseconds kSwapWaitForReserveCheck{90000};

const QString kDefaultServerName = QStringLiteral("SERVER_OIK");
const QString kDefaultUserName = QStringLiteral("USER_OIK");

// RO of a state row: 0 or 1 allow changes, anything else means read only.
bool allowsChanges(int ro) { return ro == 0 || ro == 1; }

QString sectionSuffix(int number) { return number == 0 ? QString() : QStringLiteral("_%1").arg(number); }

}  // namespace

TFOracleBase::TFOracleBase(const QString& startFolder, bool startNow, QObject* parent) : QObject(parent)
{
    startFolder_ = startFolder.isEmpty() ? QDir::currentPath() : startFolder;
    session().StartFolder = startFolder_;
    session().TempFile = startFolder_ + QStringLiteral("/Temp.tmp");
    ADatabase.setBaseFolder(startFolder_);
    BDatabase.setBaseFolder(startFolder_);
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
    StartSessions(TwoServers);
}

void TFOracleBase::readSettings()
{
    const IniFile ini(IniPath());
    TwoServers = ini.readInteger(QStringLiteral("Mode"), QStringLiteral("N_Server"), 1) == 2;
    ForceAutonomous = ini.readInteger(QStringLiteral("Mode"), QStringLiteral("C_Server"), 0) == 2;
    ShowDbErrors = ini.readBool(QStringLiteral("Mode"), QStringLiteral("ShowDbErrors"), true);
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
    AutoConnect = ini.readBool(QStringLiteral("Timer") + suffix, QStringLiteral("AutoConnect"), false);
}

void TFOracleBase::StartSessions(bool twoServers)
{
    stopThreads();
    Restarting = true;
    MirrorToReserve = false;
    MainWritable = false;
    MainAlive = false;
    ReserveAlive = false;
    ReserveIdle.set();

    Standby.reset();

    MainAlive = CheckMainServer();
    if (MirrorToReserve) ReserveAlive = CheckReserveServer();
    // A standby found by that check takes no copies from the workstations,
    // and a main server it shows to be superseded is left at once.
    MirrorToReserve = ReserveAlive && !Standby.excludesMirroring();
    if (Standby.mainSuperseded()) MainAlive = CheckMainServer();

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
    Restarting = false;

    if (AutoConnect) timer_.start();
}

void TFOracleBase::stopThreads()
{
    if (mainThread_) mainThread_->StopAndWait();
    mainThread_.reset();
    if (reserveThread_) reserveThread_->StopAndWait();
    reserveThread_.reset();
}

void TFOracleBase::StopSessions()
{
    Restarting = true;
    MirrorToReserve = false;
    MainWritable = false;
    MainAlive = false;
    ReserveAlive = false;
    stopThreads();
    ReserveIdle.set();
    LogOffQuietly(ADatabase);
    LogOffQuietly(BDatabase);
    timer_.stop();
}

bool TFOracleBase::ReadSrvRow(DbSession& session, int& main, int& second, int& ro)
{
    main = second = ro = kModeNotRead;
    try {
        if (!session.isLoggedOn()) session.logOn();
        DbStatement statement(&session);
        statement.setSql(QStringLiteral("SELECT MAIN,SECOND,RO FROM SRV"));
        statement.execute();
        if (!statement.eof()) {
            main = static_cast<int>(statement.fieldAsInteger(QStringLiteral("MAIN")));
            second = static_cast<int>(statement.fieldAsInteger(QStringLiteral("SECOND")));
            ro = static_cast<int>(statement.fieldAsInteger(QStringLiteral("RO")));
        }
        statement.close();
        applyStandbyRole(session, main, second, ro);
    } catch (...) {
        LogOffQuietly(session);
    }
    return !((main < 0 && second < 0) || main == kModeAutonomous);
}

bool TFOracleBase::CheckMainServer()
{
    int m = kModeNotRead, s = kModeNotRead, r = kModeNotRead;
    bool ok = ReadSrvRow(ADatabase, m, s, r);

    if (!TwoServers) {
        ok = ADatabase.isLoggedOn();
        MainWritable = ok && allowsChanges(r);
        MirrorToReserve = false;
        return ok;
    }

    if (ForceAutonomous) {
        if (m != kModeAutonomous && SwapServers()) ReadSrvRow(ADatabase, m, s, r);
        ok = m == kModeAutonomous;
        MainWritable = ok && allowsChanges(r);
        MirrorToReserve = false;
        return ok;
    }

    // A former primary still reads as the main server in its old SRV row.
    if (ok && Standby.mainSuperseded()) ok = false;
    if (!ok) {
        // The reserve server's own mode goes to S, its record of the other
        // server to M.
        ReadSrvRow(BDatabase, s, m, r);
        m = kModeNotRead;
        MirrorToReserve = false;
    }
    if (m == kModeMain)
        ok = true;
    else if (s != kModeMain)
        ok = false;
    else
        ok = SwapServers();

    // M, S and R are those read before any swap.
    MainWritable = ok && allowsChanges(r) && (m == kModeMain || s == kModeMain);
    MirrorToReserve = MainWritable && (m == kModeReserve || s == kModeReserve || (m == kModeMain && s == kModeMain)) &&
                      !Standby.excludesMirroring();
    return ok;
}

bool TFOracleBase::CheckReserveServer()
{
    bool result = false;
    try {
        if (!BDatabase.isLoggedOn()) BDatabase.logOn();
        DbStatement statement(&BDatabase);
        statement.setSql(QStringLiteral("SELECT MAIN,SECOND FROM SRV"));
        statement.execute();
        result = !statement.eof();
        statement.close();
    } catch (...) {
        LogOffQuietly(BDatabase);
        result = false;
    }
    if (result)
        Standby.probe(ADatabase, BDatabase);
    else
        Standby.reserveLost();
    return result;
}

bool TFOracleBase::SwapServers()
{
    LogOffQuietly(ADatabase);
    // A reserve check in progress ends first; give up waiting after 90 s.
    ReserveIdle.waitFor(kSwapWaitForReserveCheck);
    LogOffQuietly(BDatabase);

    const QString mainDatabase = ADatabase.database(), mainUser = ADatabase.user(), mainPassword = ADatabase.password();
    ADatabase.setLogon(BDatabase.database(), BDatabase.user(), BDatabase.password());
    BDatabase.setLogon(mainDatabase, mainUser, mainPassword);
    Standby.serversSwapped();

    try {
        ADatabase.logOn();
    } catch (...) {
    }
    if (MirrorToReserve) {
        try {
            BDatabase.logOn();
        } catch (...) {
        }
    }
    return ADatabase.isLoggedOn();
}

bool TFOracleBase::CheckServers()
{
    if (Restarting) return false;
    if (!MainAlive) {
        WakeMainThread();
        return false;
    }
    MainAlive = CheckMainServer();
    if (MirrorToReserve) {
        if (ReserveAlive)
            ReserveAlive = CheckReserveServer();
        else
            WakeReserveThread();
        MirrorToReserve = MirrorToReserve && ReserveAlive;
    } else if (MainAlive && Standby.excludesMirroring()) {
        // A standby gets no statements, but its replay is still watched.
        if (ReserveAlive)
            ReserveAlive = CheckReserveServer();
        else
            WakeReserveThread();
    }
    return MainAlive;
}

void TFOracleBase::RecheckServers()
{
    MirrorToReserve = false;
    MainWritable = false;
    CheckServers();
}

void TFOracleBase::CommitAll()
{
    if (!MainWritable) return;
    if (ADatabase.inTransaction()) ADatabase.commit();
    if (MirrorToReserve && BDatabase.inTransaction()) {
        // The change is stored on the main server by now; a reserve that
        // cannot commit is treated like a failed repeated statement: it leaves
        // the mirror, and the caller still sees the success of the main server.
        try {
            BDatabase.commit();
        } catch (...) {
            MirrorToReserve = false;
            try {
                BDatabase.rollback();
            } catch (...) {
            }
        }
    }
}

void TFOracleBase::RollbackAll()
{
    if (!MainWritable) return;
    if (ADatabase.inTransaction()) ADatabase.rollback();
    if (MirrorToReserve && BDatabase.inTransaction()) BDatabase.rollback();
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
    const bool ok = CheckServers();
    const bool shown = hooks_.noticeShown && hooks_.noticeShown();
    if (ok && shown) {
        if (hooks_.closeNotice) hooks_.closeNotice();
    } else if (!ok && !shown) {
        if (hooks_.showNoticeModal) hooks_.showNoticeModal();
    }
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
