/*
 * Produces register files without a window. It builds a RegisterPages, makes the requested species
 * current, reads its outages from the database and writes each requested file from the same grid,
 * heading and summary. Files go in the order .xls, .xlsx, PDF; the first failure stops the rest
 * and keeps the files already written.
 */
#include "exchange/forms/register_report.h"

#include "exchange/forms/pdf_file.h"
#include "exchange/forms/register_export_command.h"
#include "exchange/forms/register_print.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"
#include "register/register_columns.h"

#include <QPrinter>

namespace {

bool printPdf(const QString& path, const StringGrid& grid, int species, const QString& title, const QString& summary,
              QString* error)
{
    return WritePdfFile(
        path,
        [&](QPrinter& printer, QString* printError) {
            // GridPanelWidth supplies the same screen width the window's print scales from, so the
            // PDF matches a printed page.
            return PrintRegisterGrid(printer, grid, GridPanelWidth(species), title, summary, printError);
        },
        error);
}

}  // namespace

bool WriteRegisterReport(TFOracleBase& base, const RegisterReportRequest& request, RegisterReportResult& result,
                         QString* error)
{
    const int species = request.inputs.species;
    RegisterPages pages;
    // The grids are built first. The index and current grid are then set to the species, so that
    // SelectRegister, CurrentGrid and the title lookups all act on that page.
    pages.SetUpRegisterGrids();
    pages.setCurrentIndex(species);
    pages.setCurrentGrid(species);
    pages.SelectRegister(request.inputs, &base);

    const StringGrid& grid = *pages.CurrentGrid();
    // The counts and texts are filled in before any file is written, so the caller has them even
    // when writing fails.
    result.outages = pages.OutageCount;
    result.undersupply = pages.UndersupplyTotal;
    result.title = ActivePageTitle(pages);
    result.summary = ActivePageSummary(pages);
    if (!request.xlsPath.isEmpty() &&
        !WriteRegisterWorkbook(request.xlsPath, grid, result.title, result.summary, error))
        return false;
    if (!request.xlsxPath.isEmpty() &&
        !WriteRegisterXlsxWorkbook(request.xlsxPath, grid, species, result.title, result.summary, error))
        return false;
    if (!request.pdfPath.isEmpty() && !printPdf(request.pdfPath, grid, species, result.title, result.summary, error))
        return false;
    return true;
}
