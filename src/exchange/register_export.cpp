/*
 * Builds the register's spreadsheet and answers whether the desktop can open .xls files.
 * BuildRegisterSheet lays out the title, a blank row, the bold caption, the non-empty grid rows, a
 * blank row and the summary. TypedRegisterSheet turns the dates, times and undersupply of outage
 * rows into numbers. ExportFileName forces the .xls ending. IsXlsApplicationAssociated asks the
 * registry on Windows, or xdg-mime and .desktop files elsewhere.
 */
#include "exchange/register_export.h"

#include "platform/day_date.h"
#include "register/register_columns.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kXlsMimeType = QStringLiteral("application/vnd.ms-excel");

QVector<XlsCell> plainRow(const QStringList& texts, bool bold = false)
{
    QVector<XlsCell> row;
    for (const QString& text : texts) row.push_back({text, bold});
    return row;
}

bool allEmpty(const QStringList& texts)
{
    for (const QString& text : texts)
        if (!text.isEmpty()) return false;
    return true;
}

bool xdgDefaultApplicationExists()
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) return false;
    QProcess process;
    process.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), kXlsMimeType});
    // The query waits at most 10 seconds; a killed process usually leaves no output and so counts
    // as no association.
    if (!process.waitForFinished(10000)) process.kill();
    // Any non-empty answer counts as a default application.
    return !process.readAllStandardOutput().trimmed().isEmpty();
}

bool desktopFileDeclaresXls()
{
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly)) continue;
            for (const QByteArray& line : file.readAll().split('\n'))
                if (line.startsWith("MimeType=") && line.split('=').value(1).split(';').contains(kXlsMimeType.toUtf8()))
                    return true;
        }
    }
    return false;
}

}  // namespace

XlsSheet TypedRegisterSheet(XlsSheet sheet, int species)
{
    const std::vector<RegisterColumn>& columns = RegisterColumns(species);
    for (QVector<XlsCell>& row : sheet.rows) {
        // Only outage rows, whose first cell is "#", are typed; the title, caption, blank and
        // summary rows stay text.
        if (row.isEmpty() || row[0].text != QLatin1String("#")) continue;
        // Sheet columns match grid columns because BuildRegisterSheet copies rows unchanged;
        // columns past the species' list stay text.
        for (qsizetype c = 1; c < row.size() && c < qsizetype(columns.size()); ++c) {
            XlsCell& cell = row[c];
            if (cell.text.isEmpty()) continue;
            switch (columns[c].field) {
                case RegisterField::DateOff:
                case RegisterField::DateOn:
                    // Text that does not parse keeps its plain text form.
                    if (const auto date = day_date::parseDate(cell.text)) {
                        cell.number = *date;
                        cell.format = XlsNumberFormat::Date;
                    }
                    break;
                case RegisterField::TimeOff:
                case RegisterField::TimeOn:
                    if (const auto time = day_date::parseTime(cell.text)) {
                        cell.number = *time;
                        cell.format = XlsNumberFormat::Time;
                    }
                    break;
                case RegisterField::PowerNotGiven: {
                    bool ok = false;
                    // The grid writes a decimal comma; the C rules read the point.
                    const double value = QString(cell.text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
                    if (ok) cell.number = value;
                    break;
                }
                default:
                    break;
            }
        }
    }
    return sheet;
}

QString NoExcelText() { return QStringLiteral("На Вашем компьютере не установлен MS Excel."); }

XlsSheet BuildRegisterSheet(const QVector<QStringList>& gridRows, const QString& title, const QString& summary)
{
    XlsSheet sheet;
    sheet.pageFooter = QStringLiteral("Page &P of &N");
    sheet.rows.push_back(plainRow({title}));
    sheet.rows.push_back({});
    // The caption is row 2, after the title (row 0) and the blank row (row 1).
    const int captionRow = int(sheet.rows.size());
    sheet.rows.push_back(plainRow(gridRows.value(0), true));
    for (qsizetype r = 1; r < gridRows.size(); ++r)
        if (!allEmpty(gridRows[r])) sheet.rows.push_back(plainRow(gridRows[r]));
    // With no data rows, this equals captionRow.
    const int lastDataRow = int(sheet.rows.size()) - 1;
    sheet.rows.push_back({});
    sheet.rows.push_back(plainRow({summary}));
    // Widths come only from the caption and data rows, so a long title or summary does not widen
    // the columns.
    sheet.columnWidths = XlsColumnWidthsFromContent(sheet.rows, captionRow, lastDataRow);
    return sheet;
}

QString ExportFileName(const QString& chosenPath)
{
    // Without a separator, cut is -1: the whole text is the name and the folder part is empty.
    const qsizetype slash = chosenPath.lastIndexOf(u'/');
#ifdef Q_OS_WIN
    const qsizetype cut = std::max(slash, chosenPath.lastIndexOf(u'\\'));
#else
    const qsizetype cut = slash;
#endif
    QString name = chosenPath.mid(cut + 1);
    // For example, "plan.XLS" becomes "plan", which returns as "plan.xls"; "plan" also gives
    // "plan.xls".
    name.remove(QStringLiteral(".xls"), Qt::CaseInsensitive);
    return chosenPath.left(cut + 1) + name + QStringLiteral(".xls");
}

bool IsXlsApplicationAssociated()
{
#ifdef Q_OS_WIN
    // Either the Excel.Application key or a non-empty default handler for ".xls" counts as an
    // association.
    QSettings classes(QStringLiteral("HKEY_CLASSES_ROOT"), QSettings::NativeFormat);
    return classes.childGroups().contains(QStringLiteral("Excel.Application"), Qt::CaseInsensitive) ||
           !classes.value(QStringLiteral(".xls/Default")).toString().isEmpty();
#else
    // The xdg-mime default is checked first; the slower scan of .desktop files runs only when that
    // finds nothing.
    return xdgDefaultApplicationExists() || desktopFileDeclaresXls();
#endif
}
