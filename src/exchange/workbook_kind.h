#pragma once
// Which workbook a save dialog asked for.  The dialog offers "Excel (*.xls)"
// and "Excel 2007+ (*.xlsx)"; the type the user picked decides the format,
// whatever extension was typed or left out, and the file gets its extension.

#include <QString>

enum class WorkbookKind { Xls, Xlsx };

// "Excel (*.xls)".
QString XlsFilterText();
// The save dialog's filter: the .xls type first, then the .xlsx one.
QString WorkbookFilterText();

// The kind asked for by the chosen type; a dialog that tells no type leaves
// the decision to the name's extension.
WorkbookKind ChosenWorkbookKind(const QString& chosenPath, const QString& selectedType);

// The path to write: for .xlsx the name with ".xlsx" added when it lacks it
// (a typed ".xls" replaced);
// for .xls the export's name rule (ExportFileName), a typed ".xlsx" dropped
// first so that "a.xlsx" saved as .xls becomes "a.xls".
QString WorkbookPath(const QString& chosenPath, WorkbookKind kind);
