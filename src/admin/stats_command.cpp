// stats DATABASE: the outage statistics of the statistics window (counts,
// durations, undersupply and shares by group, RES, month, cause, element or
// protection, each read from the column its page shows),
// computed by the database and written as CSV, .xls, .xlsx and/or PDF, for
// scheduled monthly reports.  Without a file option the CSV goes to stdout.
#include "admin/admin_command.h"
#include "admin/report_options.h"
#include "db/oracle_base.h"
#include "exchange/xlsx_writer.h"
#include "platform/private_file.h"
#include "platform/sql/db_error.h"
#include "register/outage_kinds.h"
#include "statistics/forms/statistics_print.h"
#include "statistics/page_columns.h"
#include "statistics/statistics_query.h"
#include "statistics/statistics_sheet.h"

#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace {

// A missing --page or the word 'all' gives kAllSpecies; anything else must be an integer from 0 to
// kSpeciesCount - 1, checked by args.integer.
int pageOption(const AdminArguments& args)
{
    const QString page = args.text(QStringLiteral("page"));
    if (!args.has(QStringLiteral("page")) || page == QLatin1String("all")) return kAllSpecies;
    return args.integer(QStringLiteral("page"), 0, kSpeciesCount - 1);
}

// Defaults to the RES breakdown; an unknown word is a usage error that quotes it.
StatisticsBreakdown breakdownOption(const AdminArguments& args)
{
    if (!args.has(QStringLiteral("by"))) return StatisticsBreakdown::Res;
    const auto breakdown = BreakdownFromWord(args.text(QStringLiteral("by")));
    if (!breakdown)
        throw AdminUsageError(QStringLiteral("--by must be res, group, month, cause, element or protection, not '%1'")
                                  .arg(args.text(QStringLiteral("by"))));
    return *breakdown;
}

// Writes through ReplaceFileContents with owner-only mode on replace, and turns its error text
// into AdminFailure.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!ReplaceFileContents(path, bytes, FileModeOnReplace::OwnerOnly, &error)) throw AdminFailure(error);
}

// Checks the options, then asks the database for the statistics once, and a second time by month
// when the PDF charts need it. It then writes each requested file; with no file option it prints
// the CSV to stdout and no summary line.
int runStats(const AdminArguments& args)
{
    const ReportInterval interval = reportIntervalOption(args);
    StatisticsRequest request;
    request.intervalStart = interval.start;
    request.intervalEnd = interval.end;
    request.species = pageOption(args);
    request.breakdown = breakdownOption(args);
    const bool repeated = args.has(QStringLiteral("repeated"));
    // --repeated forces the element breakdown, overriding --by.
    if (repeated) request.breakdown = StatisticsBreakdown::Element;
    // This check runs after --repeated is applied, so --repeated together with --by protection
    // passes it, because the breakdown is already Element.
    if (request.breakdown == StatisticsBreakdown::Protection && request.species != kAllSpecies &&
        !HasProtectionColumn(request.species))
        throw AdminUsageError(QStringLiteral("--by protection needs a page with a protection column: 3, 4, 5 or all"));
    const QString csvPath = args.text(QStringLiteral("csv")), xlsPath = args.text(QStringLiteral("xls")),
                  xlsxPath = args.text(QStringLiteral("xlsx")), pdfPath = args.text(QStringLiteral("pdf"));

    // Opened only after every option is checked, so a usage error touches no database.
    std::unique_ptr<TFOracleBase> base = openReportModule(args);
    StatisticsResult result, monthly;
    try {
        result = ReadStatistics(base->ADatabase, request);
        // The monthly table feeds only the charts of the PDF.
        StatisticsRequest byMonth = request;
        byMonth.breakdown = StatisticsBreakdown::Month;
        // With the month breakdown the main result is reused. Otherwise the month query runs only
        // when a PDF is asked for, so monthly stays empty for CSV and the sheets.
        if (request.breakdown == StatisticsBreakdown::Month)
            monthly = result;
        else if (!pdfPath.isEmpty())
            monthly = ReadStatistics(base->ADatabase, byMonth);
    } catch (const DbError& error) {
        // Only DbError is translated here; other exceptions pass through unchanged.
        throw AdminFailure(QStringLiteral("the statistics could not be read: ") + error.message());
    }

    QString error;
    QStringList files;
    // Each path is added to files only after its file is written. A later failure throws and
    // leaves the earlier files in place.
    if (!csvPath.isEmpty()) writeFile(csvPath, StatisticsCsv(result, repeated)), files << csvPath;
    if (!xlsPath.isEmpty()) {
        if (!WriteXlsWorkbook(xlsPath, BuildStatisticsSheet(result, repeated), &error)) throw AdminFailure(error);
        files << xlsPath;
    }
    if (!xlsxPath.isEmpty()) {
        if (!WriteXlsxWorkbook(xlsxPath, BuildStatisticsSheet(result, repeated), &error)) throw AdminFailure(error);
        files << xlsxPath;
    }
    if (!pdfPath.isEmpty()) {
        if (!WriteStatisticsPdf(pdfPath, result, monthly, repeated, &error)) throw AdminFailure(error);
        files << pdfPath;
    }
    // No file option was given: the CSV goes raw to stdout, flushed before returning, and nothing
    // else is printed.
    if (files.isEmpty()) {
        const QByteArray csv = StatisticsCsv(result, repeated);
        std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout);
        std::fflush(stdout);
        return 0;
    }
    // Paths are made absolute so the summary names the files whatever the working directory was.
    for (QString& path : files) path = QFileInfo(path).absoluteFilePath();
    // The paths are joined with ' and ', so two files read as 'a.csv and b.pdf'.
    printResultLine(
        QStringLiteral("stats: %1 outages, undersupply %2, %3 with switch-on before switch-off, written to %4")
            .arg(result.total.outages)
            .arg(StatisticsNumber(result.total.undersupply, 3))
            .arg(result.reversed.size())
            .arg(files.join(QStringLiteral(" and "))));
    return 0;
}

}  // namespace

// Registers the command. --page, --by and the file options are all optional, and the interval
// options come from withIntervalOptions.
AdminCommand statsCommand()
{
    return AdminCommand{
        {"stats"},
        "DATABASE",
        "Write the outage statistics of the statistics window as CSV, .xls, .xlsx and/or PDF (CSV to stdout when "
        "no file is named). DATABASE may also be a folder whose sdku.ini names the database.",
        withDatabaseOptions(
            withIntervalOptions({"page", "N|all", false, "page (species) 0 to 5, or all (default)"},
                                {
                                    {"by", "WHAT", false,
                                     "breakdown: res (default), group, month, cause, element (feeder, line, "
                                     "transformer or equipment) or protection"},
                                    {"repeated", "", false, "only elements switched off three times or more"},
                                    {"csv", "FILE", false, "write the table as CSV (UTF-8, ';' between fields)"},
                                    {"xls", "FILE", false, "write the table as an Excel workbook"},
                                    {"xlsx", "FILE", false, "write the table as an Excel 2007+ workbook"},
                                    {"pdf", "FILE", false, "print the table and the charts to a PDF file"},
                                })),
        runStats};
}
