/*
 * Writes the active register page as an Excel workbook and opens it. GridRowTexts copies the cell
 * texts and BuildRegisterSheet frames them with the heading and summary. The sheet then goes
 * either to the .xls writer or, after TypedRegisterSheet has typed it for the page's species, to
 * the .xlsx writer. ExportEnvironment lets callers replace the association check and the opening
 * step.
 */
#include "exchange/forms/register_export_command.h"

#include "session/session_state.h"
#include "exchange/forms/register_print.h"
#include "exchange/register_export.h"
#include "exchange/workbook_kind.h"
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
        // StringGrid::cell takes the column first, then the row.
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

bool WriteRegisterXlsxWorkbook(const QString& path, const StringGrid& grid, int species, const QString& title,
                               const QString& summary, QString* error)
{
    return WriteXlsxWorkbook(path, TypedRegisterSheet(BuildRegisterSheet(GridRowTexts(grid), title, summary), species),
                             error);
}

void ExportRegisterPage(QWidget* parent, const RegisterPages& pages, const ExportEnvironment& environment)
{
    // An unset hook falls back to the real desktop query.
    const bool associated =
        environment.xlsApplicationAssociated ? environment.xlsApplicationAssociated() : IsXlsApplicationAssociated();
    if (!associated) {
        dialogs().message(parent, kApplicationTitle, NoExcelText(), MessageIcon::None, MessageButton::Ok);
        return;
    }
    QString type;
    const QString chosen =
        dialogs().saveFileName(parent, QStringLiteral("Сохранить в Excel"), QString(), WorkbookFilterText(), &type);
    const StringGrid* grid = pages.CurrentGrid();
    // The save dialog comes before the grid check, so both a cancelled dialog and a missing grid
    // end without a message.
    if (chosen.isEmpty() || grid == nullptr) return;
    // Excel 2007+ is the only kind that holds more than 65,536 rows; the
    // .xls name keeps its designed rule.
    const bool xlsx = ChosenWorkbookKind(chosen, type) == WorkbookKind::Xlsx;
    // WorkbookPath applies the naming rule of the chosen kind to the name the user typed.
    const QString path = WorkbookPath(chosen, xlsx ? WorkbookKind::Xlsx : WorkbookKind::Xls);
    QString error;
    const bool written =
        xlsx ? WriteRegisterXlsxWorkbook(path, *grid, pages.currentSpecies(), ActivePageTitle(pages),
                                         ActivePageSummary(pages), &error)
             : WriteRegisterWorkbook(path, *grid, ActivePageTitle(pages), ActivePageSummary(pages), &error);
    // On failure, the reason is shown and nothing is opened.
    if (!written) {
        dialogs().message(parent, QStringLiteral("Ошибка"), error, MessageIcon::Error, MessageButton::Ok);
        return;
    }
    // An injected opener replaces the desktop call entirely.
    if (environment.openDocument)
        environment.openDocument(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
