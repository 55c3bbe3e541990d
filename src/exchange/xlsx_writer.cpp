#include "exchange/xlsx_writer.h"

#include "platform/private_file.h"

#include <xlsxwriter.h>
#include <QFile>
#include <QFileInfo>
#include <clocale>
#include <string>
#ifndef _WIN32
#include <locale.h>
#endif

namespace {

// libxlsxwriter prints the numbers of the workbook's XML (column widths, row
// heights, margins) with printf, which follows LC_NUMERIC: under a Russian
// locale it writes "8,43" and spreadsheet programs reject the file.  The C
// numeric rules are put in force for this thread while the library works.
#ifdef _WIN32
class CNumericLocale {
public:
    CNumericLocale() : mode_(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE))
    {
        if (const char* current = std::setlocale(LC_NUMERIC, nullptr)) previous_ = current;
        std::setlocale(LC_NUMERIC, "C");
    }
    ~CNumericLocale()
    {
        std::setlocale(LC_NUMERIC, previous_.c_str());
        _configthreadlocale(mode_);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    int mode_;
    std::string previous_ = "C";
};
#else
class CNumericLocale {
public:
    CNumericLocale() : c_(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE)))
    {
        if (c_ != locale_t(0)) previous_ = uselocale(c_);
    }
    ~CNumericLocale()
    {
        if (c_ == locale_t(0)) return;
        uselocale(previous_);
        freelocale(c_);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};
#endif

QString writeFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Не удалось записать файл %1: %2").arg(path, reason);
}

}  // namespace

QString XlsxFilterText() { return QStringLiteral("Excel 2007+ (*.xlsx)"); }

bool IsXlsxFileName(const QString& path) { return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive); }

bool WriteXlsxWorkbook(const QString& path, const XlsSheet& sheet, QString* error)
{
    if (sheet.rows.size() > kXlsxMaxRows) {
        if (error)
            *error = QStringLiteral("Лист Excel 2007+ вмещает не более %1 строк, а в таблице их %2.")
                         .arg(kXlsxMaxRows)
                         .arg(sheet.rows.size());
        return false;
    }
    // Written under a name of its own beside the target, then renamed, so a
    // failure never leaves a half-written workbook under the chosen name.
    const CNumericLocale numbers;
    const QString partial = path + QStringLiteral(".part");
    const QByteArray partialName = QFile::encodeName(partial);
    // The library fills the file made here, for the user alone.
    if (!RecreateOwnerOnlyFile(partial, error)) return false;
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
    lxw_workbook* book = workbook_new_opt(partialName.constData(), &options);
    if (book == nullptr) {
        if (error) *error = writeFailure(path, QStringLiteral("не удалось создать книгу"));
        return false;
    }
    lxw_worksheet* worksheet = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format* time = workbook_add_format(book);
    format_set_num_format(time, "hh:mm");
    lxw_format* dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd.mm.yyyy hh:mm");
    auto numberFormat = [&](const XlsCell& cell) -> lxw_format* {
        switch (cell.format) {
            case XlsNumberFormat::Date:
                return date;
            case XlsNumberFormat::Time:
                return time;
            case XlsNumberFormat::DateTime:
                return dateTime;
            case XlsNumberFormat::General:
                break;
        }
        return cell.bold ? bold : nullptr;
    };
    if (!sheet.pageFooter.isEmpty()) {
        // A footer without a section code is centred, as Excel reads the .xls one.
        const bool sectioned = sheet.pageFooter.startsWith(QStringLiteral("&L")) ||
                               sheet.pageFooter.startsWith(QStringLiteral("&C")) ||
                               sheet.pageFooter.startsWith(QStringLiteral("&R"));
        const QString footer = sectioned ? sheet.pageFooter : QStringLiteral("&C") + sheet.pageFooter;
        worksheet_set_footer(worksheet, footer.toUtf8().constData());
    }
    for (qsizetype c = 0; c < sheet.columnWidths.size(); ++c)
        worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c), sheet.columnWidths[c], nullptr);

    lxw_error failure = LXW_NO_ERROR;
    for (qsizetype r = 0; r < sheet.rows.size() && failure == LXW_NO_ERROR; ++r) {
        const QVector<XlsCell>& row = sheet.rows[r];
        for (qsizetype c = 0; c < row.size() && failure == LXW_NO_ERROR; ++c) {
            if (row[c].text.isEmpty()) continue;
            if (row[c].number) {
                failure =
                    worksheet_write_number(worksheet, lxw_row_t(r), lxw_col_t(c), *row[c].number, numberFormat(row[c]));
                continue;
            }
            // A line break inside a cell is a bare LF in Office Open XML;
            // a CR would be stored as the escape "_x000D_".
            QString text = row[c].text;
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            failure = worksheet_write_string(worksheet, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(),
                                             row[c].bold ? bold : nullptr);
        }
    }
    const lxw_error closed = workbook_close(book);  // frees the book in every case
    if (failure == LXW_NO_ERROR) failure = closed;
    if (failure != LXW_NO_ERROR) {
        QFile::remove(partial);
        if (error) *error = writeFailure(path, QString::fromUtf8(lxw_strerror(failure)));
        return false;
    }
    if (QFileInfo::exists(path)) QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        if (error) *error = writeFailure(path, QStringLiteral("не удалось переименовать файл"));
        return false;
    }
    return true;
}
