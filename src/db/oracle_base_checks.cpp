// The server checks: reading the state rows, checking the main and the
// reserve server, reconnecting the main session after a lost connection.
#include "db/oracle_base.h"

#include "db/check_worker.h"
#include "db/oracle_base_internal.h"
#include "db/server_label.h"
#include "db/watch_threads.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_statement.h"

using namespace oracle_base_detail;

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

bool TFOracleBase::CheckReserveServer()
{
    bool result = false;
    const std::lock_guard reserveLock(reserveUse_);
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

bool TFOracleBase::CheckServers()
{
    if (Restarting) return false;
    if (!MainAlive) {
        WakeMainThread();
        return false;
    }
    // A check the background runs now ends first; this one starts afresh.
    // (Not while this thread checks already: that check may be what the
    // background waits for.)
    if (checkWorker_ && !checkingMain) checkWorker_->WaitIdle();
    const MainCheckLock lock(mainCheckMutex_, false);
    // The main watch thread checks right now: its result stands.
    if (!lock.owned()) return MainAlive;
    return checkServersNow();
}

void TFOracleBase::RequestServerCheck()
{
    if (checkWorker_)
        checkWorker_->Request();
    else if (MirrorToReserve)
        CatchUp();
}

bool TFOracleBase::ServerCheckBusy() const { return checkWorker_ && checkWorker_->Busy(); }

int TFOracleBase::ServerChecksDone() const { return checkWorker_ ? checkWorker_->ChecksDone() : 0; }

void TFOracleBase::backgroundCheck()
{
    if (Restarting) return;
    if (!MainAlive) {
        WakeMainThread();
        return;
    }
    // The main server's rows are read here and decided on by the tick, on
    // the user-interface thread between operations.  The reserve side waits
    // for that decision when the rows ask for a change.
    const bool mainStands = readServerRows();
    if (mainStands && MainAlive && !Restarting) checkReserveSide();
}

bool TFOracleBase::readServerRows()
{
    SrvReading reading;
    reading.database = ADatabase.database();
    {
        // Not under the reserve's lock: a silent main server must not keep
        // a swap to the reserve waiting.
        const std::lock_guard copyLock(copyMainUse_);
        if (prepareCopySession() && copyMain_.database() == reading.database) {
            reading.rowsOk = ReadSrvRow(copyMain_, reading.main, reading.second, reading.ro);
            reading.answered = copyMain_.isLoggedOn();
        }
    }
    // What the tick will look at next when the main server does not stand.
    if (TwoServers && !ForceAutonomous && (!reading.rowsOk || Standby.mainSuperseded())) {
        const std::lock_guard reserveLock(reserveUse_);
        ReadSrvRow(BDatabase, reading.otherOwn, reading.otherRecord, reading.otherRo);
        reading.otherRead = true;
    }
    // A switch while this thread read: the rows may be either server's.
    if (ADatabase.database() != reading.database) return false;
    const bool stands = reading.answered && reading.rowsOk && !reading.otherRead && reading.main == decidedMain_ &&
                        reading.second == decidedSecond_ && reading.ro == decidedRo_;
    readings_.publish(std::move(reading));
    return stands;
}

bool TFOracleBase::checkServersNow()
{
    MainAlive = CheckMainServer();
    checkReserveSide();
    return MainAlive;
}

void TFOracleBase::checkReserveSide()
{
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
    reportPendingChanges(ADatabase);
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
        if (lock.owned() && !Restarting) {
            if (checkWorker_) {
                // The action waits for the main server alone; the reserve
                // and the copy to it follow on the check thread.
                MainAlive = CheckMainServer();
                RequestServerCheck();
            } else {
                checkServersNow();
            }
        }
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
