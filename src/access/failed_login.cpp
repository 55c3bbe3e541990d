/*
 * Computes the wait after refused log-ons and builds the log line for each refusal. The line goes
 * to a replaceable sink or, when none is set, to syslog under the auth facility.
 */
#include "access/failed_login.h"

#include <syslog.h>
#include <algorithm>
#include <mutex>

namespace {

std::mutex sinkMutex;
std::function<void(const QString&)>& sinkSlot()
{
    static std::function<void(const QString&)> sink;
    return sink;
}

QString printable(QString text)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u'?';
    return text;
}

}  // namespace

int FailedLoginDelayMs(int refusalsInARow)
{
    if (refusalsInARow <= 0) return 0;
    // The shift is capped at 3, so the waits run 1000, 2000 and 4000 ms, then 8000 ms capped to
    // 5000.
    return std::min(5000, 1000 << std::min(refusalsInARow - 1, 3));
}

QString FailedLoginLine(const QString& typedName, const QString& workstation)
{
    return QStringLiteral("outage register: failed log-on as \"%1\" from %2")
        .arg(printable(typedName.left(64)), printable(workstation));
}

void RecordFailedLogin(const QString& typedName, const QString& workstation)
{
    const QString line = FailedLoginLine(typedName, workstation);
    std::function<void(const QString&)> sink;
    {
        std::lock_guard lock(sinkMutex);
        // The sink is copied under the lock and called outside it, so a sink that calls
        // SetFailedLoginSink does not deadlock.
        sink = sinkSlot();
    }
    if (sink) {
        sink(line);
        return;
    }
    syslog(LOG_AUTH | LOG_WARNING, "%s", line.toUtf8().constData());
}

void SetFailedLoginSink(std::function<void(const QString& line)> sink)
{
    std::lock_guard lock(sinkMutex);
    sinkSlot() = std::move(sink);
}
