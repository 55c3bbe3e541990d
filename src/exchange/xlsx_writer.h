#pragma once
// Writer of Excel 2007+ workbooks (.xlsx, Office Open XML) for sheets past
// the 65,536 rows of an .xls sheet, built on libxlsxwriter.  It takes the same
// sheet description as the .xls writer, so both files have one layout.

#include "exchange/xls_writer.h"

#include <QString>

// Rows of one .xlsx worksheet.
inline constexpr int kXlsxMaxRows = 1048576;

// The save dialog's filter entry for the format: "Excel 2007+ (*.xlsx)".
QString XlsxFilterText();

// Whether a chosen file name asks for .xlsx (ends in ".xlsx", any case).
bool IsXlsxFileName(const QString& path);

// Writes the sheet (rows, bold cells, column widths, printed footer) as an
// .xlsx workbook.  The file appears under its name only when it was written
// completely; on failure false and *error holds the reason.
bool WriteXlsxWorkbook(const QString& path, const XlsSheet& sheet, QString* error = nullptr);
