#include "editing/workstation.h"

#include "app/session_state.h"
#include "db/oracle_base.h"

#include <stdexcept>

TFOracleBase& Workstation::module() const
{
    TFOracleBase* module = base ? base : TFOracleBase::Default();
    if (!module) throw std::logic_error("editing without a database module");
    return *module;
}

QString Workstation::ComputerName() const { return computerName ? *computerName : session().ComputerName; }

int Workstation::AccessLevel() const { return accessLevel ? *accessLevel : session().AccessLevel; }

bool Workstation::mainWritable() const { return module().MainWritable.load(); }
