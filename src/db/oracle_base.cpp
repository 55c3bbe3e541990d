#include "db/oracle_base.h"

#include "app/session_state.h"
#include "db/mirror_journal.h"
#include "db/mirror_upkeep.h"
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

#include <QDir>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <mutex>
#include <utility>

namespace {

TFOracleBase* defaultModule = nullptr;

constexpr std::chrono::milliseconds kSwapWaitForReserveCheck{90000};

const QString kDefaultServerName = QStringLiteral("SERVER_OIK");
const QString kDefaultUserName = QStringLiteral("USER_OIK");

// RO of a state row: 0 or 1 allow changes, anything else means read only.
bool allowsChanges(int ro) { return ro == 0 || ro == 1; }

QString sectionSuffix(int number) { return number == 0 ? QString() : QStringLiteral("_%1").arg(number); }

const QString kJournalSource = QStringLiteral("journal");
const QString kPullSource = QStringLiteral("pull");
const QString kReplicaSource = QStringLiteral("replica");
const QString kSetAsideSource = QStringLiteral("set-aside");

void rollbackQuietly(DbSession& session)
{
    try {
        if (session.inTransaction()) session.rollback();
    } catch (...) {
    }
}

// The first line of a server's message, for the status line.
QString shortMessage(const QString& message) { return message.section(QLatin1Char('\n'), 0, 0).trimmed(); }

// Set while this thread checks the main server under the module's check lock.
thread_local bool checkingMain = false;

// The module's check lock for one check of the main server on this thread.
// Not taken by a thread that checks already (a statement of the check, or a
// dialog's event loop inside it), nor, without wait, while another thread
// checks.
class MainCheckLock {
public:
    MainCheckLock(std::mutex& mutex, bool wait)
    {
        if (checkingMain) return;
        lock_ = wait ? std::unique_lock(mutex) : std::unique_lock(mutex, std::try_to_lock);
        if (lock_.owns_lock()) checkingMain = true;
    }
    ~MainCheckLock()
    {
        if (lock_.owns_lock()) checkingMain = false;
    }
    MainCheckLock(const MainCheckLock&) = delete;
    MainCheckLock& operator=(const MainCheckLock&) = delete;
    bool owned() const { return lock_.owns_lock(); }

private:
    std::unique_lock<std::mutex> lock_;
};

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
    const bool ok = decideMainServer();
    setMainUnreachable(!ADatabase.isLoggedOn());
    return ok;
}

bool TFOracleBase::decideMainServer()
{
    int m = kModeNotRead, s = kModeNotRead, r = kModeNotRead;
    bool ok = ReadSrvRow(ADatabase, m, s, r);

    if (!TwoServers) {
        ok = ADatabase.isLoggedOn();
        MainWritable = ok && allowsChanges(r);
        MirrorToReserve = false;
        JournalChanges = false;
        return ok;
    }

    if (ForceAutonomous) {
        if (m != kModeAutonomous && SwapServers()) ReadSrvRow(ADatabase, m, s, r);
        ok = m == kModeAutonomous;
        MainWritable = ok && allowsChanges(r);
        MirrorToReserve = false;
        JournalChanges = false;
        return ok;
    }

    // A former primary still reads as the main server in its old SRV row.
    if (ok && Standby.mainSuperseded()) ok = false;
    const bool mainRead = ok;
    const int mainOwnMode = m;
    // How the server that ends up as main records the other one.
    int otherAsRecorded = s;
    if (!ok) {
        // The reserve server's own mode goes to S, its record of the other
        // server to M.
        ReadSrvRow(BDatabase, s, m, r);
        otherAsRecorded = m;
        m = kModeNotRead;
        MirrorToReserve = false;
    }
    bool swapped = false;
    if (m == kModeMain) {
        ok = true;
    } else if (s != kModeMain) {
        ok = false;
    } else {
        ok = SwapServers();
        swapped = true;
        // The new reserve has not been caught up yet.
        MirrorToReserve = false;
        ReserveAlive = false;
    }
    if (swapped) {
        mainOwnMode_ = mainRead ? kModeNotRead : s;
        partnerOwnMode_ = mainRead ? mainOwnMode : kModeNotRead;
    } else {
        mainOwnMode_ = mainRead ? mainOwnMode : kModeNotRead;
    }

    // M, S and R are those read before any swap.
    const bool writable = ok && allowsChanges(r) && (m == kModeMain || s == kModeMain);
    writableByRows_ = writable;
    mirrorByRows_ = writable && (m == kModeReserve || s == kModeReserve || (m == kModeMain && s == kModeMain));
    // Changes are journalled for the other server unless the rows say it
    // works on its own.
    journalByRows_ = writable && m != kModeAutonomous && s != kModeAutonomous && otherAsRecorded != kModeAutonomous;
    applyServerFlags();
    return ok;
}

void TFOracleBase::applyServerFlags()
{
    const bool conflict = TwoMains();
    MainWritable = writableByRows_ && !conflict;
    // A streaming standby is kept by the server's own replication: nothing
    // is journalled for it or copied to it by the workstations.
    JournalChanges = journalByRows_ && !conflict && !Standby.excludesMirroring();
    if (!JournalChanges || !mirrorByRows_) MirrorToReserve = false;
    publishWarning();
}

bool TFOracleBase::TwoMains() const
{
    // A standby's SRV row is a copy of its primary's and says main too.
    return TwoServers && !ForceAutonomous && mainOwnMode_ == kModeMain && partnerOwnMode_ == kModeMain &&
           !Standby.excludesMirroring();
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
        partnerOwnMode_ = result ? static_cast<int>(statement.fieldAsInteger(QStringLiteral("MAIN"))) : kModeNotRead;
        statement.close();
    } catch (...) {
        LogOffQuietly(BDatabase);
        partnerOwnMode_ = kModeNotRead;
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
    const DbTls mainTls = ADatabase.tls();
    ADatabase.setTls(BDatabase.tls());
    BDatabase.setTls(mainTls);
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
    const MainCheckLock lock(mainCheckMutex_, false);
    // The main watch thread checks right now: its result stands.
    if (!lock.owned()) return MainAlive;
    return checkServersNow();
}

bool TFOracleBase::checkServersNow()
{
    MainAlive = CheckMainServer();
    if (journalByRows_) {
        if (ReserveAlive)
            ReserveAlive = CheckReserveServer();
        else
            WakeReserveThread();
        applyServerFlags();
        followReserve();
    } else {
        MirrorToReserve = false;
        SetReserveBehind(kJournalSource, {});
        SetReserveBehind(kPullSource, {});
        SetReserveBehind(kReplicaSource, {});
        SetReserveBehind(kSetAsideSource, {});
    }
    return MainAlive;
}

void TFOracleBase::followReserve()
{
    if (Standby.excludesMirroring()) {
        // The replica is caught up by the server itself; only its lag is told.
        MirrorToReserve = false;
        SetReserveBehind(kJournalSource, {});
        SetReserveBehind(kPullSource, {});
        SetReserveBehind(kReplicaSource, Standby.standbyWithinLag() ? QString() : Standby.stateText());
        return;
    }
    SetReserveBehind(kReplicaSource, {});
    if (ReserveAlive && BDatabase.isLoggedOn() && ADatabase.isLoggedOn()) {
        CatchUp();
        return;
    }
    MirrorToReserve = false;
    reportPendingChanges();
}

void TFOracleBase::RecheckServers()
{
    MirrorToReserve = false;
    MainWritable = false;
    CheckServers();
}

void TFOracleBase::CheckMainServerInBackground()
{
    const MainCheckLock lock(mainCheckMutex_, true);
    MainAlive = CheckMainServer();
}

bool TFOracleBase::ReconnectMain()
{
    try {
        ADatabase.reconnectIfLost();
    } catch (...) {
        // Told by the result and the status line.
    }
    return ADatabase.isLoggedOn();
}

void TFOracleBase::reconnectMainSession()
{
    {
        // A check under way on another thread decides on its own; this
        // statement then fails, and the next one finds its result.
        const MainCheckLock lock(mainCheckMutex_, false);
        if (lock.owned() && !Restarting) checkServersNow();
    }
    if (!ADatabase.isLoggedOn()) throw DbError(MainUnreachableText(), {}, QStringLiteral("08001"));
}

QString TFOracleBase::MainUnreachableText() const
{
    return QStringLiteral(
               "Нет связи с сервером баз данных %1.\nПрочитать или сохранить данные сейчас нельзя; когда сервер "
               "станет доступен, следующее действие снова подключится к нему.")
        .arg(serverLabel(ADatabase.database()));
}

bool TFOracleBase::MainUnreachable() const
{
    std::lock_guard lock(warningMutex_);
    return mainUnreachable_;
}

void TFOracleBase::NoteMainConnectionLost()
{
    if (!ADatabase.isLoggedOn()) setMainUnreachable(true);
}

void TFOracleBase::setMainUnreachable(bool unreachable)
{
    {
        std::lock_guard lock(warningMutex_);
        if (mainUnreachable_ == unreachable) return;
        mainUnreachable_ = unreachable;
    }
    publishWarning();
}

bool TFOracleBase::CatchUp()
{
    if (!TwoServers || ForceAutonomous) return false;
    if (!ADatabase.inTransaction()) {
        transactionKeys_.clear();
        deferredMirrors_.clear();
    }
    // Never in the middle of an operation: the replay commits.
    if (ADatabase.inTransaction() || BDatabase.inTransaction()) return MirrorToReserve;
    if (!ADatabase.isLoggedOn() || !BDatabase.isLoggedOn()) {
        MirrorToReserve = false;
        reportPendingChanges();
        return false;
    }
    const QString mainName = serverLabel(ADatabase.database()), otherName = serverLabel(BDatabase.database());
    auto journalReady = [this](DbSession& session) {
        const QString database = session.database();
        if (journalReady_.contains(database)) return true;
        if (!mirror_journal::ensureTables(session)) return false;
        journalReady_ << database;
        return true;
    };
    if (!journalReady(ADatabase) || !journalReady(BDatabase)) {
        MirrorToReserve = false;
        SetReserveBehind(kJournalSource,
                         QStringLiteral("Нет таблиц журнала изменений на сервере %1 или %2: изменения не копируются.")
                             .arg(mainName, otherName));
        return false;
    }
    const QString pair = ADatabase.database() + QLatin1Char('\n') + BDatabase.database();
    if (mirror_upkeep::timeToSettleNumbers(pair)) server_number::settle(ADatabase, &BDatabase, mainOwnMode_);
    // First what the other server took while it was main (the changes this
    // server missed before a switch), so that they are here before the other
    // server is worked on again.
    if (writableByRows_) {
        const mirror_journal::ReplayResult pulled = mirror_journal::replay(BDatabase, ADatabase, mainName);
        if (!pulled.complete && pulled.contended) return false;
        if (!pulled.complete) {
            MirrorToReserve = false;
            SetReserveBehind(kPullSource,
                             QStringLiteral("На сервере %1 нет изменений, сохранённых на сервере %2: их не удалось "
                                            "скопировать (%3).")
                                 .arg(mainName, otherName, shortMessage(pulled.failure)));
            return false;
        }
    }
    SetReserveBehind(kPullSource, {});
    const mirror_journal::ReplayResult pushed = mirror_journal::replay(ADatabase, BDatabase, otherName);
    // Others copying the same changes right now: they finish the work, and a
    // live commit still waits for whatever they leave.
    if (!pushed.complete && pushed.contended) return false;
    if (!pushed.complete) {
        MirrorToReserve = false;
        SetReserveBehind(
            kJournalSource,
            QStringLiteral("Резервный сервер %1 отстаёт: сохранённые изменения не удалось скопировать (%2).")
                .arg(otherName, shortMessage(pushed.failure)));
        return false;
    }
    SetReserveBehind(kJournalSource, {});
    try {
        SetReserveBehind(kSetAsideSource, mirror_upkeep::setAsideWarning(ADatabase, BDatabase));
    } catch (...) {
        // Told again at the next check.
    }
    if (mirror_upkeep::timeToPruneMarks(pair)) {
        mirror_journal::pruneApplied(ADatabase, BDatabase);
        mirror_journal::pruneApplied(BDatabase, ADatabase);
    }
    MirrorToReserve = JournalChanges && mirrorByRows_ && !TwoMains();
    return true;
}

int TFOracleBase::ServerNumber()
{
    int number = server_number::read(ADatabase);
    if (number == 0) {
        server_number::settle(ADatabase, nullptr, mainOwnMode_);
        number = server_number::read(ADatabase);
    }
    return number;
}

void TFOracleBase::reportPendingChanges()
{
    if (!JournalChanges || !ADatabase.isLoggedOn()) return;
    qint64 pending = 0;
    try {
        pending = mirror_journal::pendingCount(ADatabase);
    } catch (...) {
        return;  // the main server is gone: its own check tells the user
    }
    SetReserveBehind(kJournalSource,
                     pending == 0 ? QString()
                                  : QStringLiteral("Резервный сервер %1 отстаёт: на нём нет сохранённых изменений "
                                                   "(%2). Они будут скопированы, когда он станет доступен.")
                                        .arg(serverLabel(BDatabase.database()))
                                        .arg(pending));
}

void TFOracleBase::NoteJournalled(const QString& key) { transactionKeys_ << key; }

void TFOracleBase::NoteMirrorFailure(const QString& message)
{
    MirrorToReserve = false;
    // What the reserve holds uncommitted of this operation must not be stored
    // by a later commit; the journal copies the whole operation later.
    rollbackQuietly(BDatabase);
    SetReserveBehind(kJournalSource,
                     QStringLiteral("Резервный сервер %1 отстаёт: изменение не удалось повторить на нём (%2).")
                         .arg(serverLabel(BDatabase.database()), shortMessage(message)));
}

void TFOracleBase::DeferMirror(MirrorChange change) { deferredMirrors_.push_back(std::move(change)); }

// Stores the committed operation's changes on the reserve in one transaction
// of its own, with the journal's marks.  Each mark goes first, as in a
// replay: a workstation replaying the journal at this moment has either
// stored the change already (the mark clashes, and the replay finishes the
// work) or waits for this transaction.  A reserve that fails, refuses or
// holds other rows turns the mirror off; the replay then sets aside what
// it must.
TFOracleBase::ReserveRepeat TFOracleBase::repeatOnReserve(const std::vector<MirrorChange>& mirrors)
{
    try {
        for (const MirrorChange& change : mirrors) {
            mirror_journal::ApplyResult result;
            try {
                result = mirror_journal::apply(BDatabase, change);
            } catch (const mirror_journal::MarkClash&) {
                rollbackQuietly(BDatabase);
                return ReserveRepeat::StoredByReplay;
            }
            if (result.outcome == mirror_journal::ApplyResult::Conflict) {
                NoteMirrorFailure(
                    QStringLiteral("строка %1 %2 там не такая, как здесь")
                        .arg(change.table->tableName(), mirror_rows::describeKey(*change.table, change.key)));
                return ReserveRepeat::Failed;
            }
        }
        if (BDatabase.inTransaction()) BDatabase.commit();
        return ReserveRepeat::Stored;
    } catch (const std::exception& error) {
        const auto* dbError = dynamic_cast<const DbError*>(&error);
        NoteMirrorFailure(dbError ? dbError->message() : QString::fromLocal8Bit(error.what()));
    }
    return ReserveRepeat::Failed;
}

void TFOracleBase::CommitAll()
{
    if (!MainWritable) {
        // Nothing is repeated from an operation that did not commit here; the
        // journal still holds whatever reaches the main server later.
        deferredMirrors_.clear();
        return;
    }
    const QStringList keys = std::exchange(transactionKeys_, {});
    const auto mirrors = std::exchange(deferredMirrors_, {});
    if (ADatabase.inTransaction()) ADatabase.commit();
    // The change is stored on the main server by now; a reserve that cannot
    // take it leaves the mirror, and the caller still sees the success of the
    // main server.
    if (!mirrors.empty()) {
        ReserveRepeat repeat = ReserveRepeat::NotTried;
        if (MirrorToReserve) {
            // The reserve takes the operation as it stands only when nothing
            // older waits in the journal; otherwise the replay copies
            // everything in the main server's order.  Older rows are mostly
            // other workstations between their two commits; give them a
            // moment before replaying everything.
            qint64 older = 0;
            for (int look = 0; look < 4; ++look) {
                try {
                    older = mirror_journal::pendingCount(ADatabase, keys);
                } catch (...) {
                    older = 0;  // the main server is gone: the reserve still takes the copy
                }
                if (older == 0) break;
                QThread::msleep(15);
            }
            if (older == 0) repeat = repeatOnReserve(mirrors);
        }
        if (repeat == ReserveRepeat::Stored) {
            try {
                mirror_journal::forget(ADatabase, keys);
            } catch (...) {
                // The reserve's marks keep a later replay from applying the
                // change twice.
                rollbackQuietly(ADatabase);
            }
        } else if (MirrorToReserve) {
            CatchUp();
        }
    }
    if (!keys.isEmpty() && !MirrorToReserve) reportPendingChanges();
}

void TFOracleBase::RollbackAll()
{
    deferredMirrors_.clear();
    if (!MainWritable) {
        // A transaction lost with the connection left nothing on the server;
        // forgetting it lets the session log on again.
        if (ADatabase.inTransaction() && !ADatabase.isLoggedOn()) ADatabase.rollback();
        return;
    }
    transactionKeys_.clear();
    if (ADatabase.inTransaction()) ADatabase.rollback();
    if (BDatabase.inTransaction()) BDatabase.rollback();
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
