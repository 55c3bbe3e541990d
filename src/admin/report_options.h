#pragma once
// What the admin tool's reports (report, stats) share: the interval options
// (--year, or --from and --to) and the database module they read from.

#include "admin/admin_arguments.h"
#include "admin/admin_command.h"
#include "platform/day_date.h"

#include <QString>
#include <memory>
#include <vector>

class TFOracleBase;

struct ReportInterval {
    DayDate start = 0;
    DayDate end = 0;
    QString caption;  // what the window's interval button would show for it
};

// A report's options: its page option, then --year, --from and --to (with
// help that names the exact times they stand for), then its others.
std::vector<AdminOption> withIntervalOptions(AdminOption page, std::vector<AdminOption> others);

// --from/--to (dates DD.MM.YYYY) or --year (default: the current year).
// --from D --to E selects as the window's interval D to E: from 06:00 of D to
// 05:59 of E; --year Y every dispatch day of Y (YearInterval), captioned as
// the window's whole-year button would caption it.
ReportInterval reportIntervalOption(const AdminArguments& args);

// The database module: from the sdku.ini of the folder named as operand, or
// on the database named.  Throws AdminFailure when it holds no register.
std::unique_ptr<TFOracleBase> openReportModule(const AdminArguments& args);
