// The .xls writer checked by reading its files back with xlrd.

#include "exchange/xls_writer.h"
#include "qt_printers.h"
#include "xlrd_reader.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Pads every row to the same width, as a reader reports the sheet.
QVector<QStringList> rectangular(const XlsSheet& sheet)
{
    // The column count is one past the last cell with text in any row. Trailing empty cells
    // therefore add no width. In the first test row 2 has text at index 2, so there are 3 columns,
    // and the empty second row becomes three empty strings.
    qsizetype columns = 0;
    for (const auto& row : sheet.rows)
        for (qsizetype c = 0; c < row.size(); ++c)
            if (!row[c].text.isEmpty()) columns = std::max(columns, c + 1);
    QVector<QStringList> texts;
    for (const auto& row : sheet.rows) {
        QStringList line;
        // Cells missing from a short row are padded with empty strings.
        for (qsizetype c = 0; c < columns; ++c) line << (c < row.size() ? row[c].text : QString());
        texts << line;
    }
    while (!texts.isEmpty() && texts.back().join(QString()).isEmpty()) texts.pop_back();
    return texts;
}

// Always writes to the same book.xls in the given directory. Failures are non-fatal EXPECTs, so
// the caller gets a sheet with ok false and its tests carry on.
XlrdSheet writeAndRead(const XlsSheet& sheet, QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    QString error;
    EXPECT_TRUE(WriteXlsWorkbook(path, sheet, &error)) << error.toStdString();
    XlrdSheet read = ReadXlsWithXlrd(path);
    EXPECT_TRUE(read.ok) << read.error.toStdString();
    return read;
}

TEST(XlsWriter, CellsBoldWidthsAndSheetNameSurviveAnIndependentReader)
{
    XlsSheet sheet;
    // The footer never shows up in the cells; it is checked further down as raw bytes in the file.
    sheet.pageFooter = QStringLiteral("Page &P of &N");
    sheet.rows = {
        {{QStringLiteral("Аварийные отключения по РЭС 6, 10 кв")}},
        {},
        {{QString()}, {QStringLiteral("Дата откл."), true}, {QStringLiteral("Яч.№ \n\rФидер"), true}},
        {{QStringLiteral("#")}, {QStringLiteral("01.02.24")}, {QStringLiteral("ф. 12 «Южный» ёЁ")}},
        {{QString()}, {QString()}, {QStringLiteral("Ü € 𝄞 mixed")}},
    };
    sheet.columnWidths = XlsColumnWidthsFromContent(sheet.rows, 2, 4);
    QTemporaryDir dir;
    const XlrdSheet read = writeAndRead(sheet, dir);
    EXPECT_EQ(read.sheetName, QStringLiteral("Sheet 1"));
    EXPECT_EQ(read.sheetCount, 1);
    EXPECT_EQ(read.cells, rectangular(sheet));
    ASSERT_EQ(read.bold.size(), 5);
    EXPECT_TRUE(read.bold[2][1]);
    EXPECT_TRUE(read.bold[2][2]);
    EXPECT_FALSE(read.bold[3][1]);
    EXPECT_FALSE(read.bold[0][0]);
    ASSERT_EQ(read.columnWidths.size(), 3);
    // The writer's widths are in characters and xlrd reports 1/256 character, so a width of 12.5
    // must read back as 3200.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(read.columnWidths[c], qRound(sheet.columnWidths[c] * 256)) << c;
    // The widest line of column 2 is the data text, longer than either caption line.
    EXPECT_GT(sheet.columnWidths[2], QStringLiteral("ф. 12 «Южный» ёЁ").size());
    EXPECT_LT(sheet.columnWidths[2], QStringLiteral("Яч.№ \n\rФидер").size() + 8);

    QFile file(dir.filePath(QStringLiteral("book.xls")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString footer = QStringLiteral("Page &P of &N");
    // The needle is the footer's UTF-16 code units in host byte order, footer.size() * 2 bytes
    // long.
    EXPECT_TRUE(bytes.contains(QByteArray(reinterpret_cast<const char*>(footer.utf16()), footer.size() * 2)));
}

TEST(XlsWriter, NumberCellsReadBackAsNumbers)
{
    XlsSheet sheet;
    sheet.rows = {
        {{QStringLiteral("Итого"), true}, {QStringLiteral("7,5"), true, 7.5}, {QStringLiteral("12"), false, 12.0}},
        {{QStringLiteral("7,5")}, {QStringLiteral("-0,25"), false, -0.25}}};
    QTemporaryDir dir;
    const XlrdSheet read = writeAndRead(sheet, dir);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // The plain "7,5" cell has no value and stays text, while 7.5 and -0.25 come back through the
    // reader's 'g' 15 formatting. The second row has no third cell, so that position reads as
    // empty.
    EXPECT_EQ(read.cells, (QVector<QStringList>{{QStringLiteral("Итого"), QStringLiteral("7.5"), QStringLiteral("12")},
                                                {QStringLiteral("7,5"), QStringLiteral("-0.25"), QString()}}));
    EXPECT_TRUE(read.bold[0][1]);
}

// Sizes around the mini-stream cut-off, the record limit of the string table
// (strings split over CONTINUE records) and a FAT larger than one sector.
TEST(XlsWriter, LargeAndSmallSheetsReadBackCompletely)
{
    struct Case {
        int rows;
        int columns;
        int textLength;
    };
    // The cases cover an empty sheet, a single one-character cell, mid-sized and large grids, and
    // one 9000-character text.
    for (const Case& k :
         {Case{0, 0, 0}, Case{1, 1, 1}, Case{40, 3, 20}, Case{400, 12, 37}, Case{600, 11, 40}, Case{5, 2, 9000}}) {
        SCOPED_TRACE(testing::Message() << k.rows << "x" << k.columns << " text " << k.textLength);
        XlsSheet sheet;
        for (int r = 0; r < k.rows; ++r) {
            QVector<XlsCell> row;
            for (int c = 0; c < k.columns; ++c) {
                QString text = QStringLiteral("Строка %1 столбец %2 ").arg(r).arg(c);
                while (text.size() < k.textLength) text += QChar(char16_t(u'а' + (text.size() + r) % 32));
                // left() trims the prefix when textLength is shorter than it; the minimum of 1
                // keeps the 0x0x0 case from producing empty texts. Row 0 is bold.
                row.push_back({text.left(std::max(k.textLength, 1)), r == 0});
            }
            sheet.rows.push_back(row);
        }
        QTemporaryDir dir;
        const XlrdSheet read = writeAndRead(sheet, dir);
        EXPECT_EQ(read.cells, rectangular(sheet));
    }
}

TEST(XlsWriter, SharedStringsAreWrittenOnceAndStillReadEverywhere)
{
    XlsSheet sheet;
    // Only 9 distinct texts occur ("#", the name, and "0" to "6"), each repeated many times across
    // 900 cells; the digits carry no value, so they are text cells.
    for (int r = 0; r < 300; ++r)
        sheet.rows.push_back({{QStringLiteral("#")}, {QStringLiteral("ПС Южная")}, {QString::number(r % 7)}});
    QTemporaryDir dir;
    const XlrdSheet read = writeAndRead(sheet, dir);
    EXPECT_EQ(read.cells, rectangular(sheet));
}

TEST(XlsWriter, FailureLeavesNoFileAndNamesTheReason)
{
    QTemporaryDir dir;
    XlsSheet sheet;
    sheet.rows = {{{QStringLiteral("x")}}};
    QString error;
    // The subfolder is never created, so writing into it must fail and the error must include the
    // path.
    const QString missingFolder = dir.filePath(QStringLiteral("нет/book.xls"));
    EXPECT_FALSE(WriteXlsWorkbook(missingFolder, sheet, &error));
    EXPECT_TRUE(error.contains(missingFolder)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(missingFolder));

    // A failed write keeps an existing file of that name as it was.
    const QString existing = dir.filePath(QStringLiteral("old.xls"));
    {
        // The inner block closes the file before the failing write tries to replace it.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    XlsSheet tooLong;
    // One row over the limit must be refused even though every row is empty.
    tooLong.rows.resize(kXlsMaxRows + 1);
    EXPECT_FALSE(WriteXlsWorkbook(existing, tooLong, &error));
    EXPECT_FALSE(error.isEmpty());
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

}  // namespace

// A workbook beyond 109 FAT sectors (about 7 MB) needs the extra DIFAT sectors
// of the compound file: a register page of 50,000 rows gets there.
TEST(XlsWriter, WorkbookBeyondSevenMegabytesStaysReadable)
{
    XlsSheet sheet;
    // Each row holds one cell of 32000 characters plus its row number; 125 rows give well over
    // 4,000,000 characters of text.
    const QString block(32000, QChar(u'ж'));
    for (int r = 0; r < 125; ++r) sheet.rows.push_back({{QString::number(r) + block}});
    QTemporaryDir dir;
    const XlrdSheet read = writeAndRead(sheet, dir);
    ASSERT_EQ(read.cells.size(), sheet.rows.size());
    for (int r = 0; r < read.cells.size(); ++r) ASSERT_EQ(read.cells[r].value(0), sheet.rows[r][0].text) << r;
    // One 512-byte FAT sector maps 128 sectors of 512 bytes, so 109 FAT sectors cover 109 × 128 ×
    // 512 = 7,143,424 bytes; a file over 110 × 128 × 512 = 7,208,960 bytes needs more FAT sectors
    // than that.
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("book.xls"))).size(), 110 * 128 * 512);
}
