/*
 * Builds the warning about set-aside changes on the two servers and decides when periodic chores
 * are due. Each chore has its own static NowAndThen clock, which remembers per server pair the
 * last moment it said yes.
 */
#include "db/mirror_upkeep.h"

#include "db/mirror_journal.h"

#include <chrono>
#include <map>
#include <mutex>

namespace mirror_upkeep {

namespace {

class NowAndThen {
public:
    explicit NowAndThen(std::chrono::steady_clock::duration every) : every_(every) {}
    bool due(const QString& pair)
    {
        const auto now = std::chrono::steady_clock::now();
        // The mutex guards the map, since checks for different pairs may run at the same time. The
        // first call for a pair is always due, and a time is recorded only when the answer is yes.
        std::lock_guard lock(mutex_);
        const auto found = last_.find(pair);
        if (found != last_.end() && now - found->second < every_) return false;
        last_[pair] = now;
        return true;
    }

private:
    std::chrono::steady_clock::duration every_;
    std::mutex mutex_;
    std::map<QString, std::chrono::steady_clock::time_point> last_;
};

}  // namespace

QString setAsideWarning(DbSession& main, DbSession& other)
{
    qint64 count = 0;
    QString first;
    for (DbSession* session : {&main, &other}) {
        const qint64 here = mirror_journal::setAsideCount(*session);
        // Only the first server found with entries supplies the described example. The main server
        // is checked first.
        if (here > 0 && first.isEmpty()) first = mirror_journal::setAside(*session).front().describe();
        count += here;
    }
    if (count == 0) return {};
    return QStringLiteral(
               "Изменения, не скопированные на другой сервер: %1 (первое: %2). Их разбирает "
               "администратор: outage-admin sync.")
        .arg(count)
        .arg(first);
}

bool timeToPruneMarks(const QString& pair)
{
    static NowAndThen clock{std::chrono::minutes(10)};
    return clock.due(pair);
}

bool timeToSettleNumbers(const QString& pair)
{
    // A reserve restored from a copy of the main server's database takes a
    // number of its own within a minute.
    static NowAndThen clock{std::chrono::minutes(1)};
    return clock.due(pair);
}

}  // namespace mirror_upkeep
