#pragma once
// What the admin tool's reports (report, stats) share: the interval options
// (--year, or --from and --to) and the database module they read from.

#include "admin/admin_arguments.h"
#include "platform/day_date.h"

#include <QString>
#include <memory>

class TFOracleBase;

struct ReportInterval {
    DayDate start = 0;
    DayDate end = 0;
    QString caption;  // what the window's interval button would show for it
};

// --from/--to (dates DD.MM.YYYY) or --year (default: the current year).
ReportInterval reportIntervalOption(const AdminArguments& args);

// The database module: from the sdku.ini of the folder named as operand, or
// on the database named.  Throws AdminFailure when it holds no register.
std::unique_ptr<TFOracleBase> openReportModule(const AdminArguments& args);
