// Excel 2007+ workbooks: read back by openpyxl, the same layout as the .xls
// sheet, and the .xls refusal past 65,536 rows naming the .xlsx choice.
#include "exchange/register_export.h"
#include "exchange/xlsx_writer.h"
#include "openpyxl_reader.h"
#include "statistics/statistics_sheet.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds one caption row, whose third cell holds a CR LF line break, followed by count numbered
// data rows.
QVector<QStringList> registerRows(int count)
{
    QVector<QStringList> rows = {
        {QString(), QStringLiteral("Дата откл."), QStringLiteral("Яч.№\r\nФидер"), QStringLiteral("Недоотп. МВт*ч")}};
    // Each data row gets a distinct RES text with its index, so the last row can be told from the
    // others when read back.
    for (int i = 0; i < count; ++i)
        rows.push_back({QStringLiteral("#"), QStringLiteral("01.02.25"), QStringLiteral("Лесной %1").arg(i),
                        QStringLiteral("1,5")});
    return rows;
}

TEST(XlsxExportTest, APagePastTheXlsLimitIsRefusedAsXlsAndWrittenAsXlsx)
{
    // 66,000 data rows plus the caption row lie past the 65,536 rows an .xls sheet holds.
    const XlsSheet sheet =
        BuildRegisterSheet(registerRows(66000), QStringLiteral("Аварийные отключения по РЭС 6, 10 кв"),
                           QStringLiteral("Количество отключений 66000, суммарный недоотпуск 99000 мВт*час"));
    QString error;
    // A refused .xls build returns an empty result and explains itself through error.
    EXPECT_TRUE(BuildXlsWorkbook(sheet, &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("65536"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Excel 2007+ (*.xlsx)"))) << error.toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ведомость.xlsx"));
    ASSERT_TRUE(WriteXlsxWorkbook(path, sheet, &error)) << error.toStdString();
    // After a successful write, no file with the ".part" suffix is left beside the workbook.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
    const OpenpyxlSheet read = ReadXlsxWithOpenpyxl(path);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.sheetName, QStringLiteral("Sheet 1"));
    // 1 title + 1 empty line + 1 caption row + 66,000 rows + 1 empty line + 1 summary = 66,005
    // rows.
    EXPECT_EQ(read.rowCount, 66000 + 5);  // title, empty line, captions, rows, empty line, summary
    EXPECT_EQ(read.head.value(0), QStringList{QStringLiteral("Аварийные отключения по РЭС 6, 10 кв")});
    EXPECT_TRUE(read.head.value(1).isEmpty());
    EXPECT_EQ(read.head.value(2).value(1), QStringLiteral("Дата откл."));
    // The CR LF written in the caption comes back from openpyxl as a single LF.
    EXPECT_EQ(read.head.value(2).value(2), QStringLiteral("Яч.№\nФидер"));  // a line break within the cell
    // The caption row is bold and the first data row is not.
    EXPECT_TRUE(read.bold.value(2).value(1));
    EXPECT_FALSE(read.bold.value(3).value(1));
    EXPECT_EQ(read.head.value(3), (QStringList{QStringLiteral("#"), QStringLiteral("01.02.25"),
                                               QStringLiteral("Лесной 0"), QStringLiteral("1,5")}));
    // The tail starts at the last data row; after it come the empty line and then the summary at
    // index 2.
    EXPECT_EQ(read.tail.value(0).value(2), QStringLiteral("Лесной 65999"));
    EXPECT_EQ(read.tail.value(2).value(0),
              QStringLiteral("Количество отключений 66000, суммарный недоотпуск 99000 мВт*час"));
}

TEST(XlsxExportTest, AFailedWriteLeavesNoFileAndSaysWhy)
{
    QTemporaryDir dir;
    // The subdirectories do not exist, so the write must fail.
    const QString path = dir.filePath(QStringLiteral("нет/папки/отчёт.xlsx"));
    QString error;
    EXPECT_FALSE(
        WriteXlsxWorkbook(path, BuildRegisterSheet(registerRows(3), QStringLiteral("T"), QStringLiteral("S")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось записать файл"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(XlsxExportTest, NumbersOfTheWorkbookDoNotFollowTheProcessLocale)
{
    // The suite runs under ru_RU.UTF-8, whose decimal comma must not reach the XML.
    XlsSheet sheet = BuildRegisterSheet(registerRows(2), QStringLiteral("T"), QStringLiteral("S"));
    // Fractional widths make the writer print decimals. A comma from the locale would make the
    // workbook unreadable to openpyxl.
    sheet.columnWidths = {2.5, 10.75, 12.25, 8.5};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("widths.xlsx"));
    ASSERT_TRUE(WriteXlsxWorkbook(path, sheet));
    const OpenpyxlSheet read = ReadXlsxWithOpenpyxl(path);
    EXPECT_TRUE(read.ok) << read.error.toStdString();
}

TEST(XlsxExportTest, FileNameDecidesTheFormat)
{
    // The extension check ignores case, and it looks only at the file name, not at a directory
    // called xlsx.
    EXPECT_TRUE(IsXlsxFileName(QStringLiteral("/tmp/отчёт.XLSX")));
    EXPECT_FALSE(IsXlsxFileName(QStringLiteral("/tmp/отчёт.xls")));
    EXPECT_FALSE(IsXlsxFileName(QStringLiteral("/tmp/xlsx/отчёт")));
}

TEST(XlsxExportTest, StatisticsSheetReadsBackCellForCell)
{
    StatisticsResult result;
    result.request.intervalStart = day_date::fromParts(2025, 1, 1);
    result.request.intervalEnd = day_date::fromParts(2025, 12, 31);
    result.request.breakdown = StatisticsBreakdown::Res;
    result.rows = {{QStringLiteral("Лесной"), 2, 0, 2, 3.5, 3.5}, {QStringLiteral("Полевой"), 3, 2, 1, 6, 3.5}};
    for (const StatisticsRow& row : result.rows) result.total.add(row);
    // An outage whose second time, 09:00, lies before its first, 10:00; it is listed with the
    // erroneous outages.
    result.reversed = {{6, 0, day_date::fromParts(2025, 3, 10, 10, 0), day_date::fromParts(2025, 3, 10, 9, 0),
                        QStringLiteral("Лесной"), QStringLiteral("ПС 6"), QStringLiteral("Ф-7")}};
    const XlsSheet sheet = BuildStatisticsSheet(result);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stats.xlsx"));
    ASSERT_TRUE(WriteXlsxWorkbook(path, sheet));
    const QVector<QStringList> cells = ReadAllXlsxCells(path);
    // The reader returns one list per sheet row, so the sheet and the file have the same row
    // count.
    ASSERT_EQ(cells.size(), sheet.rows.size());
    // Expected text: date-time cells formatted as the reader formats dates, number cells with
    // their comma turned into a point, and trailing empty cells dropped because the reader leaves
    // them out.
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        QStringList expected;
        // Figures are number cells: the reader gives them back the C way,
        // dates as dates.
        for (const XlsCell& cell : sheet.rows[r])
            if (cell.number && cell.format == XlsNumberFormat::DateTime)
                expected << day_date::toQDateTime(*cell.number).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            else
                expected << (cell.number ? QString(cell.text).replace(QLatin1Char(','), QLatin1Char('.')) : cell.text);
        while (!expected.isEmpty() && expected.last().isEmpty()) expected.removeLast();
        EXPECT_EQ(cells[r], expected) << "row " << r;
    }
    // Worked figures: mean 3.5 / 2 = 1.75 hours, outage share 2 / 5 = 40 percent, undersupply
    // share 3.5 / 7 = 50 percent.
    EXPECT_EQ(cells[3],
              (QStringList{QStringLiteral("Лесной"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("3.5"),
                           QStringLiteral("1.75"), QStringLiteral("3.5"), QStringLiteral("40"), QStringLiteral("50")}));
    // Rows 3 and 4 are the two RES and row 5 is their total.
    EXPECT_EQ(cells[5].value(0), QStringLiteral("Итого"));
    // The erroneous outage: its number and times are typed cells.
    EXPECT_EQ(cells.last().mid(0, 4),
              (QStringList{QStringLiteral("6"), QStringLiteral("Авар. 6, 10 по РЭС"),
                           QStringLiteral("2025-03-10 10:00:00"), QStringLiteral("2025-03-10 09:00:00")}));
}

TEST(XlsxExportTest, RegisterXlsxHasTypedDatesTimesAndUndersupply)
{
    // Page 0: marker, date off, time off, RES, ..., date on, time on, reason, undersupply.
    QVector<QStringList> grid = {{QString(), QStringLiteral("Дата откл."), QStringLiteral("Врем. откл.")}};
    grid.push_back({QStringLiteral("#"), QStringLiteral("01.03.25"), QStringLiteral("10:30"), QStringLiteral("Лесной"),
                    QStringLiteral("ПС 1"), QStringLiteral("Ф-5"), QString(), QString(), QStringLiteral("02.03.25"),
                    QStringLiteral("06:05"), QStringLiteral("Гроза"), QStringLiteral("1,5")});
    // A continuation line of the outage above keeps its texts.
    grid.push_back({QString(), QString(), QString(), QString(), QString(), QStringLiteral("12.5")});
    // TypedRegisterSheet turns the page-0 date, time and undersupply texts into typed cells.
    const XlsSheet sheet = TypedRegisterSheet(BuildRegisterSheet(grid, QStringLiteral("T"), QStringLiteral("S")), 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.xlsx"));
    ASSERT_TRUE(WriteXlsxWorkbook(path, sheet));
    const QVector<QStringList> cells = ReadAllXlsxCells(path);
    ASSERT_GE(cells.size(), 5);
    // "01.03.25" becomes a date, "10:30" a time, and "1,5" the number 1.5; the text columns are
    // unchanged.
    EXPECT_EQ(cells[3], (QStringList{QStringLiteral("#"), QStringLiteral("2025-03-01 00:00:00"),
                                     QStringLiteral("10:30:00"), QStringLiteral("Лесной"), QStringLiteral("ПС 1"),
                                     QStringLiteral("Ф-5"), QString(), QString(), QStringLiteral("2025-03-02 00:00:00"),
                                     QStringLiteral("06:05:00"), QStringLiteral("Гроза"), QStringLiteral("1.5")}));
    EXPECT_EQ(cells[4].value(5), QStringLiteral("12.5"));
}

}  // namespace
