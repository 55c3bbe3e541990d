#pragma once
// Clocks and memory figures of the benchmark process and its children.

#include <sys/resource.h>
#include <QFile>
#include <algorithm>
#include <vector>

namespace bench {

// CPU time (user + system) in ms of this process or of its finished children.
inline double cpuMs(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Minor page faults of this process or of its finished children.
inline long minorFaults(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_minflt;
}

// A "Name:  N kB" field of /proc/self/status, in KB; 0 when missing.
inline long procStatusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(name)) continue;
        return line.mid(name.size()).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Peak resident memory of this process, in KB (VmHWM).  Not getrusage's
// ru_maxrss: a process started by fork and exec inherits there the peak of
// its parent at the fork, which for a probe started by this benchmark is the
// benchmark's own memory with a page read into it.
inline long peakRssKb() { return procStatusKb("VmHWM"); }

// Resident memory of this process now, in KB (VmRSS).
inline long currentRssKb() { return procStatusKb("VmRSS"); }

inline double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace bench
