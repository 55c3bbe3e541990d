// Journal and copying: the catch-up between the servers, the repeat of a
// committed operation on the reserve, and what the users are told while the
// reserve lacks changes.
#include "db/oracle_base.h"

#include "db/mirror_journal.h"
#include "db/mirror_rows.h"
#include "db/mirror_upkeep.h"
#include "db/oracle_base_internal.h"
#include "db/server_label.h"
#include "db/server_number.h"
#include "platform/sql/db_error.h"
#include "platform/sql/history_author.h"

#include <QThread>
#include <functional>
#include <optional>
#include <utility>

using namespace oracle_base_detail;

namespace {

// How long a save's repeat on the reserve waits for a check or copy that
// holds the reserve's session: 20 looks 5 ms apart.
constexpr int kReserveLockLooks = 20;

}  // namespace

namespace {

// The status line's activity for the length of a copy.
class ActivityScope {
public:
    ActivityScope(std::function<void(const QString&)> set, const QString& text) : set_(std::move(set))
    {
        set_(text);
    }
    ~ActivityScope() { set_({}); }
    ActivityScope(const ActivityScope&) = delete;
    ActivityScope& operator=(const ActivityScope&) = delete;

private:
    std::function<void(const QString&)> set_;
};

}  // namespace

bool TFOracleBase::prepareCopySession()
{
    // The main session's log-on, read whole: a switch on the window's thread
    // changes the server under this thread, and a log-on taken half before
    // and half after it would reach one server with the other's account.
    QString database, user, password;
    do {
        database = ADatabase.database();
        user = ADatabase.user();
        password = ADatabase.password();
    } while (ADatabase.database() != database);
    if (copyMain_.database() != database || copyMain_.user() != user || copyMain_.password() != password) {
        LogOffQuietly(copyMain_);
        copyMain_.setLogon(database, user, password);
    }
    copyMain_.setTls(ADatabase.tls());
    copyMain_.setTimeouts(ADatabase.timeouts());
    if (copyMain_.isLoggedOn()) return true;
    try {
        CopyHistoryAuthor(ADatabase, copyMain_);
        copyMain_.logOn();
    } catch (...) {
        LogOffQuietly(copyMain_);
    }
    return copyMain_.isLoggedOn();
}

bool TFOracleBase::CatchUp()
{
    if (!TwoServers || ForceAutonomous) return false;
    if (QThread::currentThread() == thread() && !ADatabase.inTransaction()) {
        transactionKeys_.clear();
        deferredMirrors_.clear();
    }
    // The copy runs on a connection of its own to the main server, so that
    // it neither runs inside nor commits the user's operation; the reserve
    // session is its own for the length of the copy.
    const std::lock_guard reserveLock(reserveUse_);
    const std::lock_guard copyLock(copyMainUse_);
    DbSession& main = copyMain_;
    if (!ADatabase.isLoggedOn() || !BDatabase.isLoggedOn() || !prepareCopySession()) {
        MirrorToReserve = false;
        reportPendingChanges(ADatabase);
        return false;
    }
    rollbackQuietly(BDatabase);
    const QString mainName = serverLabel(main.database()), otherName = serverLabel(BDatabase.database());
    auto journalReady = [this](DbSession& session) {
        const QString database = session.database();
        if (journalReady_.contains(database)) return true;
        if (!mirror_journal::ensureTables(session)) return false;
        journalReady_ << database;
        return true;
    };
    if (!journalReady(main) || !journalReady(BDatabase)) {
        MirrorToReserve = false;
        SetReserveBehind(kJournalSource,
                         QStringLiteral("Нет таблиц журнала изменений на сервере %1 или %2: изменения не копируются.")
                             .arg(mainName, otherName));
        return false;
    }
    const QString pair = main.database() + QLatin1Char('\n') + BDatabase.database();
    if (mirror_upkeep::timeToSettleNumbers(pair)) server_number::settle(main, &BDatabase, mainOwnMode_);
    // First what the other server took while it was main (the changes this
    // server missed before a switch), so that they are here before the other
    // server is worked on again.
    if (writableByRows_) {
        const mirror_journal::ReplayResult pulled = mirror_journal::replay(BDatabase, main, mainName);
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
    qint64 waiting = 0;
    try {
        waiting = mirror_journal::pendingCount(main);
    } catch (...) {
        // The replay below meets the same failure and tells it.
    }
    std::optional<ActivityScope> copying;
    if (waiting > 0)
        copying.emplace([this](const QString& text) { setActivity(text); },
                        QStringLiteral("Копирование изменений на резервный сервер…"));
    const mirror_journal::ReplayResult pushed = mirror_journal::replay(main, BDatabase, otherName);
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
        SetReserveBehind(kSetAsideSource, mirror_upkeep::setAsideWarning(main, BDatabase));
    } catch (...) {
        // Told again at the next check.
    }
    if (mirror_upkeep::timeToPruneMarks(pair)) {
        mirror_journal::pruneApplied(main, BDatabase);
        mirror_journal::pruneApplied(BDatabase, main);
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

void TFOracleBase::reportPendingChanges(DbSession& main)
{
    if (!JournalChanges || !main.isLoggedOn()) return;
    qint64 pending = 0;
    try {
        pending = mirror_journal::pendingCount(main);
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
    // The flags may change under an operation (a check on another thread
    // finds two mains, or a read-only row): what the operation already
    // wrote while the server took changes is committed all the same, never
    // reported saved and left open.
    if (!MainWritable && !ADatabase.inTransaction()) {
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
            if (older == 0) {
                // A check of a reserve that answers holds the reserve's
                // session for a few milliseconds; one that waits for a server
                // that does not answer, or a long copy, holds it for longer:
                // then the change waits in the journal, and the copy that
                // follows takes it.
                std::unique_lock reserveLock(reserveUse_, std::try_to_lock);
                for (int look = 0; look < kReserveLockLooks && !reserveLock.owns_lock(); ++look) {
                    QThread::msleep(5);
                    reserveLock.try_lock();
                }
                if (reserveLock.owns_lock()) repeat = repeatOnReserve(mirrors);
            }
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
            RequestServerCheck();
        }
    }
    if (!keys.isEmpty() && !MirrorToReserve) reportPendingChanges(ADatabase);
}

void TFOracleBase::RollbackAll()
{
    deferredMirrors_.clear();
    // Whatever is open on the main session goes, also when the flags changed
    // under the operation (a transaction lost with the connection left
    // nothing on the server; forgetting it lets the session log on again).
    transactionKeys_.clear();
    if (ADatabase.inTransaction()) ADatabase.rollback();
    // The reserve session may be in use by a check or a copy: what it holds
    // then is theirs, not this operation's.
    std::unique_lock reserveLock(reserveUse_, std::try_to_lock);
    if (reserveLock.owns_lock() && BDatabase.inTransaction()) BDatabase.rollback();
}
