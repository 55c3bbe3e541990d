/*
 * Interval options and database opening shared by the report commands. withIntervalOptions builds
 * the help for --year, --from and --to. reportIntervalOption turns those options into start and
 * end days and a caption. openReportModule opens the module either from a folder's sdku.ini or on
 * the database named.
 */
#include "admin/report_options.h"

#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "db/oracle_base.h"
#include "editing/interval_rules.h"
#include "platform/sql/schema_setup.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {

// Only the date part of the parsed value is kept, so the interval's start and end are whole days.
DayDate dateOption(const AdminArguments& args, const QString& option)
{
    const auto date = day_date::parseDate(args.text(option));
    if (!date)
        throw AdminUsageError(
            QStringLiteral("--%1 must be a date DD.MM.YYYY, not '%2'").arg(option, args.text(option)));
    // The option name and the text that was given both appear in the error, so the user sees what
    // was rejected.
    return day_date::datePart(*date);
}

}  // namespace

// The page option always comes first, then --year, --from and --to, then the command's own options
// in their given order.
std::vector<AdminOption> withIntervalOptions(AdminOption page, std::vector<AdminOption> others)
{
    std::vector<AdminOption> options = {
        std::move(page),
        {"year", "YYYY", false,
         "every dispatch day of the year: from 01.01 06:00 to 05:59 of 01.01 of the next year (default: the current "
         "year)"},
        {"from", "DD.MM.YYYY", false, "the interval starts at 06:00 of this day (with --to)"},
        {"to", "DD.MM.YYYY", false,
         "the interval ends at 05:59 of this day, so the dispatch day that begins at 06:00 of it is left out; for "
         "the last day D give the day after D (with --from)"},
    };
    options.insert(options.end(), others.begin(), others.end());
    return options;
}

// The checks run in order: --from and --to must come together, and then they must not be mixed
// with --year. Equal days are refused: --from D --to D holds no minute. Without --from, the year
// defaults to the current one and must lie between 1900 and 9999.
ReportInterval reportIntervalOption(const AdminArguments& args)
{
    ReportInterval interval;
    const int currentYear = QDate::currentDate().year();
    const bool from = args.has(QStringLiteral("from")), to = args.has(QStringLiteral("to"));
    if (from != to) throw AdminUsageError(QStringLiteral("give both --from and --to, or neither"));
    if (from && args.has(QStringLiteral("year")))
        throw AdminUsageError(QStringLiteral("give either --year or --from and --to"));
    if (from) {
        interval.start = dateOption(args, QStringLiteral("from"));
        interval.end = dateOption(args, QStringLiteral("to"));
        // The window refuses such an interval too: 06:00 of --from to 05:59 of
        // a --to on or before it holds no minute.
        if (interval.end <= interval.start)
            throw AdminUsageError(
                QStringLiteral("--to must lie after --from: the interval runs from 06:00 of "
                               "--from to 05:59 of --to"));
        interval.caption = IntervalStripText(interval.start, interval.end);
        return interval;
    }
    const int year = args.optionalInteger(QStringLiteral("year"), 1900, 9999).value_or(currentYear);
    const SelectionInterval whole = YearInterval(year);
    interval.start = whole.start;
    interval.end = whole.end;
    // The current year is passed so that the caption can match what the window's whole-year button
    // shows.
    interval.caption = WholeYearStripText(year, currentYear);
    return interval;
}

std::unique_ptr<TFOracleBase> openReportModule(const AdminArguments& args)
{
    const QFileInfo operand(args.operand());
    // A folder counts as an ini folder only when it holds sdku.ini; any other operand is taken as
    // a database name, relative to the current directory.
    const bool iniFolder =
        operand.isDir() && QFileInfo::exists(QDir(operand.filePath()).filePath(QStringLiteral("sdku.ini")));
    auto base = std::make_unique<TFOracleBase>(iniFolder ? operand.absoluteFilePath() : QDir::currentPath(), false);
    if (iniFolder) {
        // Only the ini path checks for register tables here; the other path leaves that check to
        // openRegisterDatabase.
        base->ADatabase.logOn();
        if (!schemaExists(base->ADatabase))
            throw AdminFailure(QStringLiteral("the database named in %1/sdku.ini has no register tables")
                                   .arg(operand.absoluteFilePath()));
    } else {
        openRegisterDatabase(base->ADatabase, args);
    }
    return base;
}
