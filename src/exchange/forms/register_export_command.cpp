#include "exchange/forms/register_export_command.h"

#include "app/session_state.h"
#include "exchange/forms/register_print.h"
#include "exchange/register_export.h"
#include "exchange/xlsx_writer.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"

#include <QDesktopServices>
#include <QUrl>

QVector<QStringList> GridRowTexts(const StringGrid& grid)
{
    QVector<QStringList> rows;
    rows.reserve(grid.rowCount());
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.colCount(); ++c) cells << grid.cell(c, r);
        rows.push_back(cells);
    }
    return rows;
}

bool WriteRegisterWorkbook(const QString& path, const StringGrid& grid, const QString& title, const QString& summary,
                           QString* error)
{
    return WriteXlsWorkbook(path, BuildRegisterSheet(GridRowTexts(grid), title, summary), error);
}

bool WriteRegisterXlsxWorkbook(const QString& path, const StringGrid& grid, const QString& title,
                               const QString& summary, QString* error)
{
    return WriteXlsxWorkbook(path, BuildRegisterSheet(GridRowTexts(grid), title, summary), error);
}

void ExportRegisterPage(QWidget* parent, const RegisterPages& pages, const ExportEnvironment& environment)
{
    const bool associated =
        environment.xlsApplicationAssociated ? environment.xlsApplicationAssociated() : IsXlsApplicationAssociated();
    if (!associated) {
        dialogs().message(parent, kApplicationTitle, NoExcelText(), MessageIcon::None, MessageButton::Ok);
        return;
    }
    const QString chosen = dialogs().saveFileName(parent, QStringLiteral("Сохранить в Excel"), QString(),
                                                  QStringLiteral("Excel (*.xls);;") + XlsxFilterText());
    const StringGrid* grid = pages.CurrentGrid();
    if (chosen.isEmpty() || grid == nullptr) return;
    // A name ending in ".xlsx" asks for an Excel 2007+ workbook, the only
    // kind that holds more than 65,536 rows; any other name gets the .xls rule.
    const bool xlsx = IsXlsxFileName(chosen);
    const QString path = xlsx ? chosen : ExportFileName(chosen);
    QString error;
    const bool written =
        xlsx ? WriteRegisterXlsxWorkbook(path, *grid, ActivePageTitle(pages), ActivePageSummary(pages), &error)
             : WriteRegisterWorkbook(path, *grid, ActivePageTitle(pages), ActivePageSummary(pages), &error);
    if (!written) {
        dialogs().message(parent, QStringLiteral("Ошибка"), error, MessageIcon::Error, MessageButton::Ok);
        return;
    }
    if (environment.openDocument)
        environment.openDocument(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
