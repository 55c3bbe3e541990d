// Switching: deciding from the state rows which server is main, what it
// allows, and swapping the sessions when the other server is main.
#include "db/oracle_base.h"

#include "db/oracle_base_internal.h"

#include <chrono>

using namespace oracle_base_detail;

namespace {

constexpr std::chrono::milliseconds kSwapWaitForReserveCheck{90000};

// RO of a state row: 0 or 1 allow changes, anything else means read only.
bool allowsChanges(int ro) { return ro == 0 || ro == 1; }

}  // namespace

bool TFOracleBase::decideMainServer(const SrvReading* reading)
{
    int m = kModeNotRead, s = kModeNotRead, r = kModeNotRead;
    bool ok = false;
    if (!reading) {
        ok = ReadSrvRow(ADatabase, m, s, r);
    } else if (!reading->answered) {
        // Not waited for here: the check thread found it silent.
        LogOffQuietly(ADatabase);
    } else {
        m = reading->main;
        s = reading->second;
        r = reading->ro;
        ok = reading->rowsOk;
        // A main session that lost its connection is not logged on again
        // here: the server may have stopped answering since.  The next
        // statement does it, within its own limits.
    }
    decidedMain_ = m;
    decidedSecond_ = s;
    decidedRo_ = r;

    if (!TwoServers) {
        ok = reading ? reading->answered : ADatabase.isLoggedOn();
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
        if (reading && reading->otherRead) {
            s = reading->otherOwn;
            m = reading->otherRecord;
            r = reading->otherRo;
        } else {
            const std::lock_guard reserveLock(reserveUse_);
            ReadSrvRow(BDatabase, s, m, r);
        }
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

bool TFOracleBase::SwapServers()
{
    LogOffQuietly(ADatabase);
    // A reserve check in progress ends first; give up waiting after 90 s.
    ReserveIdle.waitFor(kSwapWaitForReserveCheck);
    // Nobody checks or copies with the reserve session while it changes servers.
    const std::lock_guard reserveLock(reserveUse_);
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
