#include "db/server_timeouts.h"

#include "platform/ini_file.h"

namespace {

// One limit in seconds, within [least, 3600]; the default otherwise.
int readSeconds(const IniFile& ini, const char* key, int defaultValue, int least)
{
    const int value = ini.readInteger(QLatin1String(kTimeoutsSection), QLatin1String(key), defaultValue);
    return value >= least && value <= 3600 ? value : defaultValue;
}

}  // namespace

DbTimeouts ReadServerTimeouts(const IniFile& ini)
{
    const DbTimeouts defaults;
    DbTimeouts timeouts;
    // 0 switches the server-side limits off (the administrator's choice for
    // slow reports); the log-on and the keep-alives always have one.
    timeouts.statementSeconds = readSeconds(ini, "Statement", defaults.statementSeconds, 0);
    timeouts.lockSeconds = readSeconds(ini, "Lock", defaults.lockSeconds, 0);
    timeouts.connectSeconds = readSeconds(ini, "Connect", defaults.connectSeconds, 2);
    timeouts.keepAliveSeconds = readSeconds(ini, "KeepAlive", defaults.keepAliveSeconds, 1);
    return timeouts;
}
