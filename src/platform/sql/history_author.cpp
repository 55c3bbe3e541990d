/*
 * Keeps a process-wide map, guarded by one mutex, from a session's address to the login and
 * workstation recorded as its history author. It pushes those values to the session's driver when
 * they are set and whenever the session logs on.
 */
#include "platform/sql/history_author.h"

#include "platform/sql/db_driver.h"
#include "platform/sql/db_session.h"

#include <map>
#include <mutex>

namespace {

struct Author {
    QString login, workstation;
};

std::mutex& authorsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<const DbSession*, Author>& authors()
{
    static std::map<const DbSession*, Author> map;
    return map;
}

}  // namespace

void SetHistoryAuthor(DbSession& session, const QString& login, const QString& workstation)
{
    // The session lock is taken before the map's lock, the same order logOn follows when it calls
    // ApplyHistoryAuthor under the session mutex.
    std::lock_guard sessionLock(session.mutex());
    {
        std::lock_guard lock(authorsMutex());
        authors()[&session] = {login, workstation};
    }
    if (session.isLoggedOn()) session.driver().setHistoryAuthor(login, workstation);
}

void CopyHistoryAuthor(const DbSession& from, DbSession& to)
{
    Author author;
    {
        std::lock_guard lock(authorsMutex());
        const auto it = authors().find(&from);
        // A source session with no recorded author leaves the target unchanged.
        if (it == authors().end()) return;
        author = it->second;
    }
    SetHistoryAuthor(to, author.login, author.workstation);
}

void ApplyHistoryAuthor(const DbSession* session, DbDriver& driver)
{
    Author author;
    {
        std::lock_guard lock(authorsMutex());
        const auto it = authors().find(session);
        if (it == authors().end()) return;
        author = it->second;
    }
    driver.setHistoryAuthor(author.login, author.workstation);
}

void ForgetHistoryAuthor(const DbSession* session)
{
    std::lock_guard lock(authorsMutex());
    authors().erase(session);
}
