#pragma once
// The limits of every wait on a database server, from section "Timeouts" of
// sdku.ini (seconds): Statement, Lock, Connect and KeepAlive.  A missing key,
// a value that is not a number or one out of range gives the default.

#include "platform/sql/db_timeouts.h"

class IniFile;

inline const char* const kTimeoutsSection = "Timeouts";

DbTimeouts ReadServerTimeouts(const IniFile& ini);
