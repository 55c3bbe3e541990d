#pragma once
// Writer of Excel 97-2003 workbooks (.xls): a BIFF8 "Workbook" stream inside
// an OLE2 compound file, one worksheet of text cells (every text stored as
// Unicode in the shared string table) and number cells.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

// How a number cell is shown.  Dates and times are numbers in the
// spreadsheet's day count (days since 30 December 1899, the fraction the
// time of day), the count the program keeps them in, so that they sort and
// sum as dates.
enum class XlsNumberFormat { General, Date, Time, DateTime };

struct XlsCell {
    QString text;
    bool bold = false;
    // Written as a number cell when set; text is then what the sheet shows
    // (it sizes the column).
    std::optional<double> number = std::nullopt;
    XlsNumberFormat format = XlsNumberFormat::General;
};

struct XlsSheet {
    QString name = QStringLiteral("Sheet 1");
    QString pageFooter;              // printed footer, Excel's codes (&P page, &N pages)
    QVector<QVector<XlsCell>> rows;  // row by row; a cell with an empty text is not written
    QVector<double> columnWidths;    // in characters; columns beyond the list keep Excel's default
};

// BIFF8 limits of one worksheet.
inline constexpr int kXlsMaxRows = 65536;
inline constexpr int kXlsMaxColumns = 256;

// Widths in characters that fit the longest line of every column within the
// rows first to last (inclusive), with a little room for the cell margins.
QVector<double> XlsColumnWidthsFromContent(const QVector<QVector<XlsCell>>& rows, int first, int last);

// The complete file image; empty with *error set when the sheet exceeds the
// limits of the format.
QByteArray BuildXlsWorkbook(const XlsSheet& sheet, QString* error = nullptr);

// Writes the workbook to path.  The file appears under its name only when it
// was written completely; on failure false and *error holds the reason.
bool WriteXlsWorkbook(const QString& path, const XlsSheet& sheet, QString* error = nullptr);
