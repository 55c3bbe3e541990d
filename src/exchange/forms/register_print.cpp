/*
 * Prints the active register page. PrintRegisterPage refuses pages with no outage rows, takes the
 * heading and summary from the page's labels and runs the print dialog. It then hands over to
 * PrintRegisterGrid, which sets up the printer and painter and lets PrintStringGrid lay out the
 * table. The PDF report reuses PrintRegisterGrid through WritePdfFile.
 */
#include "exchange/forms/register_print.h"

#include "session/session_state.h"
#include "exchange/forms/grid_printing.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"
#include "register/register_columns.h"

#include <QLabel>
#include <QPainter>
#include <QPrinter>

namespace {

using namespace print_layout;

// Column 0 holds the "#" marks, so printing starts at column 1.
constexpr int kFirstPrintedColumn = 1;

}  // namespace

QString EmptyTableText() { return QStringLiteral("Пустая таблица. Предварительно прочтите данные."); }

QString ActivePageTitle(const RegisterPages& pages)
{
    // A species with no heading label gives an empty title.
    const QLabel* label = pages.titleLabel(pages.currentSpecies());
    return label ? label->text() : QString();
}

QString ActivePageSummary(const RegisterPages& pages)
{
    const QLabel* label = pages.bottomPanel(pages.currentSpecies());
    return label ? label->text() : QString();
}

bool PrintRegisterGrid(QPrinter& printer, const StringGrid& grid, int gridWidth, const QString& title,
                       const QString& summary, QString* error)
{
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("Ведомость отключений"));
    // A fixed 600 dpi makes the print_layout pixel constants the same size on any printer.
    printer.setResolution(kResolution);
    QPainter canvas;
    if (!canvas.begin(&printer)) {
        if (error) *error = QStringLiteral("Не удалось начать печать.");
        return false;
    }
    // A device 6600 wide less 400 over a gridWidth of 1000 gives scale 6.2; the max avoids
    // dividing by zero for a width of 0.
    const double scale = double(canvas.device()->width() - kSideMargins) / std::max(1, gridWidth);
    const bool printed =
        PrintStringGrid(canvas, grid, kLeft, kTop, scale, kBottomMargin, title, summary, kFirstPrintedColumn, error);
    // A failed job is aborted so the printer discards it, and the painter is ended either way.
    if (!printed) printer.abort();
    canvas.end();
    return printed;
}

bool GridHoldsOutages(const StringGrid& grid)
{
    // A page never read still has its empty row under the header; only rows
    // marked "#" carry outages.
    for (int row = 1; row < grid.rowCount(); ++row)
        if (grid.cell(0, row) == QLatin1String("#")) return true;
    return false;
}

void PrintRegisterPage(QWidget* parent, const RegisterPages& pages)
{
    const StringGrid* grid = pages.CurrentGrid();
    if (grid == nullptr || !GridHoldsOutages(*grid)) {
        dialogs().message(parent, kApplicationTitle, EmptyTableText(), MessageIcon::None, MessageButton::Ok);
        return;
    }
    const QString title = ActivePageTitle(pages);
    const QString summary = ActivePageSummary(pages);
    QPrinter printer(QPrinter::HighResolution);
    // A cancelled dialog prints nothing and shows nothing.
    if (!dialogs().printDialog(parent, printer)) return;
    QString error;
    if (!PrintRegisterGrid(printer, *grid, GridPanelWidth(pages.currentSpecies()), title, summary, &error))
        dialogs().message(parent, QStringLiteral("Ошибка"), error, MessageIcon::Error, MessageButton::Ok);
}
