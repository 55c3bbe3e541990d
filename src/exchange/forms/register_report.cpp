#include "exchange/forms/register_report.h"

#include "exchange/forms/register_export_command.h"
#include "exchange/forms/register_print.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"
#include "register/register_columns.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>

namespace {

bool printPdf(const QString& path, const StringGrid& grid, int species, const QString& title, const QString& summary,
              QString* error)
{
    // Printed under a name of its own beside the target, then renamed.
    const QString partial = path + QStringLiteral(".part");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(partial);
    QString printError;
    if (!PrintRegisterGrid(printer, grid, GridPanelWidth(species), title, summary, &printError)) {
        QFile::remove(partial);
        if (error) *error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, printError);
        return false;
    }
    if (QFileInfo::exists(path)) QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        if (error) *error = QStringLiteral("Не удалось записать файл %1").arg(path);
        return false;
    }
    return true;
}

}  // namespace

bool WriteRegisterReport(TFOracleBase& base, const RegisterReportRequest& request, RegisterReportResult& result,
                         QString* error)
{
    const int species = request.inputs.species;
    RegisterPages pages;
    pages.SetUpRegisterGrids();
    pages.setCurrentIndex(species);
    pages.setCurrentGrid(species);
    pages.SelectRegister(request.inputs, &base);

    const StringGrid& grid = *pages.CurrentGrid();
    result.outages = pages.OutageCount;
    result.undersupply = pages.UndersupplyTotal;
    result.title = ActivePageTitle(pages);
    result.summary = ActivePageSummary(pages);
    if (!request.xlsPath.isEmpty() &&
        !WriteRegisterWorkbook(request.xlsPath, grid, result.title, result.summary, error))
        return false;
    if (!request.xlsxPath.isEmpty() &&
        !WriteRegisterXlsxWorkbook(request.xlsxPath, grid, result.title, result.summary, error))
        return false;
    if (!request.pdfPath.isEmpty() && !printPdf(request.pdfPath, grid, species, result.title, result.summary, error))
        return false;
    return true;
}
