// Printing a register page: a real PDF through the print command, checked
// with pdfinfo and pdftotext, and the measuring rules of a printed row.

#include "exchange/forms/grid_printing.h"
#include "exchange/forms/register_print.h"

#include "pdf_tools.h"
#include "qt_printers.h"
#include "support/scripted_dialogs.h"

#include "session/session_state.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Index of the register grid and page used by every test here.
constexpr int kSpecies = 0;

// Keys such as "R0007X" have a fixed width and are closed by "X", so no key is a substring of
// another. pagesOfRows' contains() test relies on that.
QString rowKey(int row) { return QStringLiteral("R%1X").arg(row, 4, 10, QChar(u'0')); }

// A register page of rows data rows whose column 1 holds a key to find each
// row by, and a Cyrillic substation text.
struct Page {
    // The grid gets rows + 1 rows because row 0 is the header. Column 0 is filled with "#" so the
    // tests can check it is left out of the print.
    RegisterPages pages;
    explicit Page(int rows)
    {
        pages.SetUpRegisterGrids();
        pages.setCurrentGrid(kSpecies);
        StringGrid* grid = pages.CurrentGrid();
        grid->setRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r) {
            grid->setCell(0, r, QStringLiteral("#"));
            grid->setCell(1, r, rowKey(r));
            grid->setCell(4, r, QStringLiteral("ПС Южная"));
        }
        // The title is expected on the first sheet only, and the bottom panel text on the last
        // only.
        pages.titleLabel(kSpecies)->setText(QStringLiteral("Аварийные отключения по РЭС 6, 10 кв  (2024)"));
        pages.bottomPanel(kSpecies)->setText(
            QStringLiteral("Количество отключений %1, суммарный недоотпуск 0 мВт*час").arg(rows));
    }
    StringGrid& grid() { return *pages.CurrentGrid(); }
};

// Prints the page through the command with the dialog answered by a PDF
// printer set to portrait (the command must turn it to landscape).
QString printToPdf(Page& page, QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("register.pdf"));
    ScriptedDialogs dialogs;
    // The scripted print dialog is answered with accept. The printer is pointed at the PDF file
    // and set to portrait.
    dialogs->expectPrint(true, [path](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageOrientation(QPageLayout::Portrait);
    });
    PrintRegisterPage(nullptr, page.pages);
    return path;
}

// Which page each row key appears on (0 when missing, -1 when seen twice).
QVector<int> pagesOfRows(const QString& path, int pages, int rows)
{
    // Sized rows + 1 so each index equals a row number. Index 0 stays 0.
    QVector<int> where(rows + 1, 0);
    for (int p = 1; p <= pages; ++p) {
        const QString text = PdfText(path, p);
        for (int r = 1; r <= rows; ++r)
            if (text.contains(rowKey(r))) where[r] = where[r] == 0 ? p : -1;
    }
    return where;
}

TEST(GridPrinting, SeveralSheetsInLandscapeWithHeaderOnEachTitleFirstAndFooterLast)
{
    // 150 rows is enough to need at least three sheets.
    constexpr int kRows = 150;
    Page page(kRows);
    QTemporaryDir dir;

    const QString path = printToPdf(page, dir);
    const PdfInfo info = ReadPdfInfo(path);
    ASSERT_GE(info.pages, 3);
    // Width greater than height shows the command turned the portrait printer to landscape.
    EXPECT_GT(info.pageSize.width(), info.pageSize.height());

    for (int p = 1; p <= info.pages; ++p) {
        const QString text = PdfText(path, p);
        SCOPED_TRACE(p);
        EXPECT_TRUE(text.contains(QStringLiteral("Район погашения"))) << "header row on every sheet";
        EXPECT_TRUE(text.contains(QStringLiteral("ПС Южная")));
        EXPECT_EQ(text.contains(QStringLiteral("Аварийные отключения по РЭС 6, 10 кв")), p == 1);
        EXPECT_EQ(text.contains(QStringLiteral("Количество отключений 150")), p == info.pages);
        // The title and footer texts contain no "#", so any "#" would come from column 0.
        EXPECT_FALSE(text.contains(QStringLiteral("#"))) << "column 0 is not printed";
    }
    // Every row once, in order, no sheet left empty.
    const QVector<int> where = pagesOfRows(path, info.pages, kRows);
    for (int r = 1; r <= kRows; ++r) {
        ASSERT_GT(where[r], 0) << rowKey(r).toStdString();
        // Page numbers that never decrease mean the rows are printed in grid order across the
        // sheets.
        if (r > 1) EXPECT_GE(where[r], where[r - 1]);
    }
    EXPECT_EQ(where[kRows], info.pages);
}

TEST(GridPrinting, OversizeRowIsPrintedClippedAndPrintingGoesOn)
{
    Page page(3);
    QString huge;
    // About 24,000 characters in one cell, making row 2 taller than a whole sheet.
    for (int i = 0; i < 4000; ++i) huge += QStringLiteral("слово ");
    page.grid().setCell(7, 2, huge);
    QTemporaryDir dir;
    const QString path = printToPdf(page, dir);
    const PdfInfo info = ReadPdfInfo(path);
    ASSERT_EQ(info.pages, 3);  // row 1; the oversize row 2 alone; row 3 with the footer
    const QVector<int> where = pagesOfRows(path, info.pages, 3);
    EXPECT_EQ(where, (QVector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(PdfText(path, 3).contains(QStringLiteral("Количество отключений 3")));
}

TEST(GridPrinting, PageNeverReadSaysSoAndOpensNoPrintDialog)
{
    // The grids are not set up or filled. Only a message is scripted, and no print dialog.
    RegisterPages pages;  // the header and the empty row only
    pages.setCurrentGrid(kSpecies);
    ScriptedDialogs dialogs;
    dialogs->expectMessage(kApplicationTitle, QStringLiteral("Пустая таблица. Предварительно прочтите данные."),
                           MessageButton::Ok);
    PrintRegisterPage(nullptr, pages);
}

TEST(GridPrinting, CancelledDialogPrintsNothingAndAFailedJobIsReported)
{
    Page page(2);
    QTemporaryDir dir;
    {
        ScriptedDialogs dialogs;
        // The dialog is cancelled, so the command must not create the output file.
        dialogs->expectPrint(false, [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath(QStringLiteral("no.pdf")));
        });
        PrintRegisterPage(nullptr, page.pages);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no.pdf"))));
    {
        ScriptedDialogs dialogs;
        dialogs->expectPrint(true, [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            // The output folder does not exist, so the job cannot begin and the failure is
            // reported in a message box.
            printer.setOutputFileName(dir.filePath(QStringLiteral("missing/folder/x.pdf")));
        });
        dialogs->expectMessage(QStringLiteral("Ошибка"), QStringLiteral("Не удалось начать печать."),
                               MessageButton::Ok);
        PrintRegisterPage(nullptr, page.pages);
    }
}

TEST(GridPrinting, PrintStringGridNeedsAnOpenJob)
{
    Page page(1);
    QString error;
    // A painter that was never begun gets an error text of its own.
    QPainter idle;
    EXPECT_FALSE(PrintStringGrid(idle, page.grid(), 200, 200, 1.0, 100, QString(), QString(), 1, &error));
    EXPECT_EQ(error,
              QStringLiteral("function PrintStringGrid must be called between Printer.BeginDoc and Printer.EndDoc"));

    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A painter on an image is open but is not a print job, so it gets PrintOutsideJobText. The
    // white pixel at the centre shows nothing was drawn.
    QPainter onImage(&image);
    error.clear();
    EXPECT_FALSE(PrintStringGrid(onImage, page.grid(), 10, 10, 1.0, 10, QStringLiteral("T"), QString(), 1, &error));
    EXPECT_EQ(error, PrintOutsideJobText());
    onImage.end();
    EXPECT_EQ(image.pixel(50, 50), QColor(Qt::white).rgb());  // nothing drawn
}

TEST(GridPrinting, RowHeightFollowsTheTallestWrappedCellIncludingColumnZero)
{
    Page page(3);
    StringGrid& grid = page.grid();
    grid.setCell(0, 2, QStringLiteral("длинный текст в узкой нулевой колонке"));
    // The letters are separated by spaces, so the long column 7 text can wrap between them.
    grid.setCell(7, 3, QStringLiteral("Район погашения: ") + QString(30, u'ж').split(QString()).join(u' '));
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("m.pdf")));
    // At 600 dpi the measured heights are large device-pixel numbers, which leaves room for the
    // strict comparisons below.
    writer.setResolution(600);
    QPainter canvas(&writer);
    QFont font = grid.font();
    font.setPointSize(10);
    canvas.setFont(font);
    const double scale = 8.0;
    // The pad is the scale times two, rounded half to even: 8 → 16, 1.25 → 2.5 → 2, 1.75 → 3.5 →
    // 4.
    const int pad = GridPrintPad(scale);
    EXPECT_EQ(pad, 16);
    EXPECT_EQ(GridPrintPad(1.25), 2);  // 2.5: the tie goes to the even integer
    EXPECT_EQ(GridPrintPad(1.75), 4);  // 3.5
    const int plain = GridRowPrintHeight(canvas, grid, 1, scale);
    // A row with no wrapping is one text line (measured on ":)") plus three pads.
    EXPECT_EQ(plain, canvas.boundingRect(QRect(), Qt::TextSingleLine, QStringLiteral(":)")).height() + 3 * pad);
    // Column 0 is not printed, yet its wrapped text still makes row 2 taller by more than one
    // line.
    EXPECT_GT(GridRowPrintHeight(canvas, grid, 2, scale), plain + canvas.fontMetrics().height());
    EXPECT_GT(GridRowPrintHeight(canvas, grid, 3, scale), plain);
}

}  // namespace
