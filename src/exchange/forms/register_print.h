#pragma once
// The print command of the register ("Печать"): the active page's grid as a
// landscape table titled with the page's heading and closed by its summary
// line.

#include <QString>

class QPrinter;
class QWidget;
class RegisterPages;
class StringGrid;

// The message for a page that has not been read.
QString EmptyTableText();

// Whether any row of the grid carries an outage (marked "#"); printing a
// grid without one shows EmptyTableText instead.
bool GridHoldsOutages(const StringGrid& grid);

// The active page's heading and summary line.
QString ActivePageTitle(const RegisterPages& pages);
QString ActivePageSummary(const RegisterPages& pages);

// Prints grid on printer as the register print does: landscape, document
// name "Ведомость отключений", 600 dots per inch, table at (200, 200) scaled
// from gridWidth screen pixels to the page width less 400, column 0 left out.
// The job is always closed again; false with *error on a failure.
bool PrintRegisterGrid(QPrinter& printer, const StringGrid& grid, int gridWidth, const QString& title,
                       const QString& summary, QString* error = nullptr);

// The command itself (SpeedButton1Click): the empty-page check, the print
// dialog, then PrintRegisterGrid; failures are shown to the user.
void PrintRegisterPage(QWidget* parent, const RegisterPages& pages);
