#pragma once
// What the database module's source files share: the sources of the "reserve
// behind" warning, the check lock of the main server and small helpers.  Only
// the module's own files include it.

#include "platform/sql/db_session.h"

#include <QString>
#include <mutex>

namespace oracle_base_detail {

inline const QString kJournalSource = QStringLiteral("journal");
inline const QString kPullSource = QStringLiteral("pull");
inline const QString kReplicaSource = QStringLiteral("replica");
inline const QString kSetAsideSource = QStringLiteral("set-aside");

inline void rollbackQuietly(DbSession& session)
{
    try {
        if (session.inTransaction()) session.rollback();
    } catch (...) {
    }
}

// The first line of a server's message, for the status line.
inline QString shortMessage(const QString& message) { return message.section(QLatin1Char('\n'), 0, 0).trimmed(); }

// Set while this thread checks the main server under the module's check lock.
inline thread_local bool checkingMain = false;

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

}  // namespace oracle_base_detail
