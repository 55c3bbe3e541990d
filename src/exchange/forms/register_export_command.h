#pragma once
// The "Сохранить в Excel" command of the main window: the active page is
// written as an .xls workbook and opened in the application that the desktop
// associates with it.

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QWidget;
class RegisterPages;
class StringGrid;

// Every cell text of the grid, row by row (row 0 the header row).
QVector<QStringList> GridRowTexts(const StringGrid& grid);

// Writes the grid as the register export does; false with *error on failure.
bool WriteRegisterWorkbook(const QString& path, const StringGrid& grid, const QString& title, const QString& summary,
                           QString* error = nullptr);

// The same sheet as an Excel 2007+ workbook (.xlsx), for pages past the
// 65,536 rows of an .xls sheet, with typed dates, times and undersupply.
bool WriteRegisterXlsxWorkbook(const QString& path, const StringGrid& grid, int species, const QString& title,
                               const QString& summary, QString* error = nullptr);

// What the command takes from the desktop; tests put in their own.
struct ExportEnvironment {
    std::function<bool()> xlsApplicationAssociated;    // IsXlsApplicationAssociated when unset
    std::function<bool(const QString&)> openDocument;  // the desktop's application when unset
};

// SpeedButton2_6Click: the association check, the save dialog (whose chosen
// type decides .xls or .xlsx), the file name rule, writing and opening; a
// failure to write shows its reason.
void ExportRegisterPage(QWidget* parent, const RegisterPages& pages, const ExportEnvironment& environment = {});
