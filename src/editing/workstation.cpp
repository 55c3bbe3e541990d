#include "editing/workstation.h"

#include "session/session_state.h"
#include "db/oracle_base.h"
#include "platform/host_info.h"

#include <stdexcept>

TFOracleBase& Workstation::module() const
{
    TFOracleBase* module = base ? base : TFOracleBase::Default();
    if (!module) throw std::logic_error("editing without a database module");
    return *module;
}

QString Workstation::ComputerName() const
{
    const QString name = computerName ? *computerName : session().ComputerName;
    // An empty mark would be stored as NULL: the outage would never show busy
    // and every other workstation's save would pass.
    if (name.trimmed().isEmpty()) return workstationMarkName(name, hostIPv4Address());
    return name;
}

int Workstation::AccessLevel() const { return accessLevel ? *accessLevel : session().AccessLevel; }

bool Workstation::mainWritable() const
{
    // After a lost connection the flag is that of the check that missed the
    // server: check it again first.
    TFOracleBase& base = module();
    base.ReconnectMain();
    return base.MainWritable.load();
}
