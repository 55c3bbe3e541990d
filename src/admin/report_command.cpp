// report DATABASE --page N: one register page, selected exactly as the main
// window selects it, written as an .xls workbook and/or a PDF print, for
// daily reports run from a scheduler.  DATABASE is a database or a folder
// whose sdku.ini names one.
#include "admin/admin_command.h"
#include "admin/report_options.h"
#include "admin/structure_name_option.h"
#include "app/page_controls.h"
#include "session/session_state.h"
#include "app/startup_values.h"
#include "db/ora_message.h"
#include "db/oracle_base.h"
#include "exchange/forms/register_report.h"
#include "platform/format_settings.h"
#include "platform/sql/db_error.h"
#include "register/outage_kinds.h"
#include "register/structure_list.h"

#include <QFileInfo>
#include <memory>

namespace {

// Without --mode the page is selected by interval. Any text other than the three names is a usage
// error.
SelectionMode modeOption(const AdminArguments& args)
{
    const QString mode =
        args.has(QStringLiteral("mode")) ? args.text(QStringLiteral("mode")) : QStringLiteral("interval");
    if (mode == QLatin1String("interval")) return SelectionMode::InInterval;
    if (mode == QLatin1String("not-on-in-interval")) return SelectionMode::NotOnInInterval;
    if (mode == QLatin1String("not-on-now")) return SelectionMode::NotOnNow;
    throw AdminUsageError(
        QStringLiteral("--mode must be interval, not-on-in-interval or not-on-now, not '%1'").arg(mode));
}

// Every option is checked before the database is opened, so a usage error needs no connection.
// After that, group and RES names are resolved against the database, the page is written, and one
// summary line is printed.
int runReport(const AdminArguments& args)
{
    RegisterReportRequest request;
    // The page number is limited to 0 to kSpeciesCount - 1 by args.integer itself.
    request.inputs.species = args.integer(QStringLiteral("page"), 0, kSpeciesCount - 1);
    request.inputs.mode = modeOption(args);
    const ReportInterval interval = reportIntervalOption(args);
    request.inputs.intervalStart = interval.start;
    request.inputs.intervalEnd = interval.end;
    request.inputs.intervalCaption = interval.caption;
    // The window empties and disables the lists a page has no use for; a
    // report must not filter or title a page in a way the window never can.
    const PageControls controls = PageControlsFor(request.inputs.species, 3);
    // For each of --group and --res: if the window clears that list on this page, giving the
    // option is refused rather than ignored.
    for (const auto& [option, cleared] : {std::pair{QStringLiteral("group"), controls.clearGroupList},
                                          std::pair{QStringLiteral("res"), controls.clearResList}})
        if (cleared && args.has(option))
            throw AdminUsageError(
                QStringLiteral("--%1 does not apply to page %2: the window has no %3 list there")
                    .arg(option)
                    .arg(request.inputs.species)
                    .arg(option == QLatin1String("res") ? QStringLiteral("RES") : QStringLiteral("group")));
    request.inputs.groupText = args.text(QStringLiteral("group"));
    request.inputs.resText = args.text(QStringLiteral("res"));
    // The name filter is turned on by the option's presence, separately from its text.
    request.inputs.nameFilterOn = args.has(QStringLiteral("name"));
    request.inputs.nameText = args.text(QStringLiteral("name"));
    request.xlsPath = args.text(QStringLiteral("xls"));
    request.xlsxPath = args.text(QStringLiteral("xlsx"));
    request.pdfPath = args.text(QStringLiteral("pdf"));
    // At least one output file is required, and any combination of the three is allowed.
    if (request.xlsPath.isEmpty() && request.xlsxPath.isEmpty() && request.pdfPath.isEmpty())
        throw AdminUsageError(QStringLiteral("give --xls FILE, --xlsx FILE and/or --pdf FILE"));

    session().SpeciesTitles = DesignedSpeciesTitles();
    std::unique_ptr<TFOracleBase> base = openReportModule(args);
    // The structure list is loaded only when a group or RES was given. The group is resolved
    // first, because RES names are looked up within the resolved group.
    if (!request.inputs.groupText.isEmpty() || !request.inputs.resText.isEmpty()) {
        const QStringList structure = LoadStructureList(base.get());
        if (!request.inputs.groupText.isEmpty())
            request.inputs.groupText =
                ResolveStructureName(QStringLiteral("group"), request.inputs.groupText, StructureGroupNames(structure));
        if (!request.inputs.resText.isEmpty())
            request.inputs.resText = ResolveStructureName(QStringLiteral("res"), request.inputs.resText,
                                                          StructureResNames(structure, request.inputs.groupText));
    }

    // A failed read would leave a short register that looks complete: the
    // wrappers' error report is caught here and fails the command instead.
    QString databaseError;
    // The handler keeps only the first message, which is usually the cause, and ignores the ones
    // that follow it.
    base->ShowDbErrors = true;
    SetOraMessageHandler([&](const QString& text, const QString&, OraMessageKind) {
        if (databaseError.isEmpty()) databaseError = text;
    });
    RegisterReportResult result;
    QString error;
    const bool written = WriteRegisterReport(*base, request, result, &error);
    // The handler is cleared right after writing, because it refers to the local databaseError.
    SetOraMessageHandler({});
    // A database error wins over the written flag: the report may have been written from partial
    // data.
    if (!databaseError.isEmpty())
        throw AdminFailure(QStringLiteral("the register could not be read: ") + databaseError);
    if (!written) throw AdminFailure(error);

    QStringList files;
    // Output paths are listed as absolute paths in the order xls, xlsx, pdf, joined by " and ".
    for (const QString& path : {request.xlsPath, request.xlsxPath, request.pdfPath})
        if (!path.isEmpty()) files << QFileInfo(path).absoluteFilePath();
    printResultLine(QStringLiteral("report: page %1, %2 outages, undersupply %3 written to %4")
                        .arg(request.inputs.species)
                        .arg(result.outages)
                        .arg(formatGeneralFloat(result.undersupply, 8))
                        .arg(files.join(QStringLiteral(" and "))));
    return 0;
}

}  // namespace

AdminCommand reportCommand()
{
    // --page is the only required option; the interval and database options are added around the
    // command's own options.
    return AdminCommand{
        {"report"},
        "DATABASE",
        "Write one register page, selected as in the main window, as .xls, .xlsx and/or PDF. DATABASE may also be a "
        "folder whose sdku.ini names the database.",
        withDatabaseOptions(withIntervalOptions(
            {"page", "N", true, "page (species) 0 to 5"},
            {
                {"mode", "MODE", false, "interval (default), not-on-in-interval or not-on-now"},
                {"group", "NAME", false, "RES group, as typed into the group list (not on page 5)"},
                {"res", "NAME", false, "RES, as typed into the RES list (not on pages 2 and 5)"},
                {"name", "TEXT", false, "part of the substation or line name (\"Выборка ПС или ВЛ\")"},
                {"xls", "FILE", false, "write the page as an Excel workbook"},
                {"xlsx", "FILE", false, "write the page as an Excel 2007+ workbook (no 65,536-row limit)"},
                {"pdf", "FILE", false, "print the page to a PDF file"},
            })),
        runReport};
}
