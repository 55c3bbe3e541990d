#pragma once
// The Excel export of a register page: what goes onto the sheet, the file
// name rule, and whether the workstation has an application for .xls files.

#include "exchange/xls_writer.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The message when no application opens .xls files.
QString NoExcelText();

// The sheet of a page: its heading and an empty line, the captions (grid row
// 0, bold), every data row with all its columns ("#" marks included), an
// empty line and the summary line.  Rows whose cells are all empty (the
// empty row of a page that has not been read) are left out.  Column widths
// follow the captions and the data.
XlsSheet BuildRegisterSheet(const QVector<QStringList>& gridRows, const QString& title, const QString& summary);

// The sheet of a page of the given species for an Excel 2007+ workbook: the
// dates, times and undersupply of the rows that carry an outage ("#") become
// typed cells that sort and sum; every other cell stays as the grid shows it.
// (The .xls export keeps the text cells it was designed with.)
XlsSheet TypedRegisterSheet(XlsSheet sheet, int species);

// The name to write: the chosen file name with every ".xls" (in any letter
// case) removed, then ".xls" appended.  Only the file name is changed, never
// the folders on the way to it.
QString ExportFileName(const QString& chosenPath);

// Whether an application is registered for .xls files: the desktop's default
// for application/vnd.ms-excel (xdg-mime), or any installed application that
// declares the type.
bool IsXlsApplicationAssociated();
