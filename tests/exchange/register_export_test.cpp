// The Excel export of a register page, read back with xlrd and compared with
// the grid cell by cell.

#include "exchange/register_export.h"
#include "exchange/forms/register_export_command.h"
#include "exchange/workbook_kind.h"
#include "exchange/xlsx_writer.h"

#include "qt_printers.h"
#include "support/scripted_dialogs.h"
#include "xlrd_reader.h"

#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Index of the grid every test exports; Page makes it current and gives it the title and summary
// that the export writes above and below the grid.
constexpr int kSpecies = 2;
const QString kTitle = QStringLiteral("Аварийные отключения ВЛ 110 кв  (01.01.2024 - 31.12.2024)");
const QString kSummary = QStringLiteral("Количество отключений 12, суммарный недоотпуск 3,5 мВт*час");

// Builds the register grids once per test and fixes the title and summary to kTitle and kSummary,
// so exported rows can be compared with those constants.
struct Page {
    RegisterPages pages;
    Page()
    {
        pages.SetUpRegisterGrids();
        pages.setCurrentGrid(kSpecies);
        pages.titleLabel(kSpecies)->setText(kTitle);
        pages.bottomPanel(kSpecies)->setText(kSummary);
    }
    StringGrid& grid() { return *pages.CurrentGrid(); }
};

// Runs the command with the save dialog answered by chosen (and the chosen
// type, the first when none is given); returns the path the command asked to
// open (empty when it opened nothing).
QString exportPage(Page& page, const QString& chosen, const QString& type = {})
{
    QString opened;
    ScriptedDialogs dialogs;
    dialogs->expectSaveFile(chosen, type);
    ExportEnvironment environment;
    // Reports an associated application, so the export goes on past that check to the save dialog.
    environment.xlsApplicationAssociated = [] { return true; };
    // Records the path instead of launching anything; returning true reports the open as done.
    environment.openDocument = [&](const QString& path) {
        opened = path;
        return true;
    };
    ExportRegisterPage(nullptr, page.pages, environment);
    return opened;
}

// Rows read back are as wide as the grid, so expected title, blank and summary rows are filled
// with empty strings up to colCount; a row already that long comes back unchanged.
QStringList padded(QStringList row, qsizetype columns)
{
    while (row.size() < columns) row << QString();
    return row;
}

TEST(RegisterExport, EveryCellOfSeveralHundredRowsComesBack)
{
    Page page;
    StringGrid& grid = page.grid();
    constexpr int kRows = 400;
    // Row 0 holds the captions, so data fills rows 1 to kRows.
    grid.setRowCount(kRows + 1);
    for (int r = 1; r <= kRows; ++r) {
        // Every fifth row continues the outage above it: no "#" there.
        grid.setCell(0, r, r % 5 == 0 ? QString() : QStringLiteral("#"));
        // Day of month is r % 28 + 1, zero-padded to two digits: r = 5 gives "06.03.24".
        grid.setCell(1, r, QStringLiteral("%1.03.24").arg(r % 28 + 1, 2, 10, QChar(u'0')));
        grid.setCell(3, r, QStringLiteral("Северные ЭС"));
        grid.setCell(4, r, QStringLiteral("ВЛ-110 «Южная–%1» Ёлкино").arg(r));
        grid.setCell(9, r, QStringLiteral("Фаза:  B Общ.длина:  42,5"));
        // A comma decimal from r * 0.25: r = 3 gives "0,75".
        grid.setCell(10, r, QString::number(r * 0.25).replace(u'.', u','));
    }
    QTemporaryDir dir;
    // The typed name has an upper-case extension; the expected opened path has it as ".xls".
    const QString opened = exportPage(page, dir.filePath(QStringLiteral("отчет.XLS")));
    EXPECT_EQ(opened, dir.filePath(QStringLiteral("отчет.xls")));
    const XlrdSheet read = ReadXlsWithXlrd(opened);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.sheetName, QStringLiteral("Sheet 1"));

    const qsizetype columns = grid.colCount();
    // Title, blank row and caption row (3), the data rows, then a blank row and the summary (2):
    // 405 rows for 400 data rows.
    ASSERT_EQ(read.cells.size(), 3 + kRows + 2);
    EXPECT_EQ(read.cells[0], padded({kTitle}, columns));
    EXPECT_EQ(read.cells[1], padded({}, columns));
    for (int r = 0; r <= kRows; ++r) {
        QStringList expected;
        for (int c = 0; c < columns; ++c) expected << grid.cell(c, r);
        // read.cells[2] is grid row 0, the captions, so grid row r lands at index 2 + r.
        ASSERT_EQ(read.cells[2 + r], expected) << "grid row " << r;
    }
    EXPECT_EQ(read.cells[3 + kRows], padded({}, columns));
    EXPECT_EQ(read.cells[4 + kRows], padded({kSummary}, columns));
    // Column 0 is left out; from column 1 on, the caption row (index 2) is bold and the first data
    // row (index 3) is not.
    for (int c = 1; c < columns; ++c) {
        EXPECT_TRUE(read.bold[2][c]) << "caption " << c;
        EXPECT_FALSE(read.bold[3][c]);
    }
    // Widths from the content: the long line name is wider than the date.
    EXPECT_GT(read.columnWidths[4], read.columnWidths[1]);
}

TEST(RegisterExport, PageThatWasNotReadGivesTitleCaptionsAndSummary)
{
    Page page;
    QTemporaryDir dir;
    // No extension typed, so ".xls" is added; with no data rows the sheet holds five rows.
    const QString opened = exportPage(page, dir.filePath(QStringLiteral("отчет")));
    EXPECT_EQ(opened, dir.filePath(QStringLiteral("отчет.xls")));
    const XlrdSheet read = ReadXlsWithXlrd(opened);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    const qsizetype columns = page.grid().colCount();
    QStringList captions;
    for (int c = 0; c < columns; ++c) captions << page.grid().cell(c, 0);
    EXPECT_EQ(read.cells, (QVector<QStringList>{padded({kTitle}, columns), padded({}, columns), captions,
                                                padded({}, columns), padded({kSummary}, columns)}));
}

TEST(RegisterExport, FileNameRule)
{
    // As these cases expect, only the file name part changes: every ".xls" in it, in any case, is
    // dropped and one ".xls" is put at the end, so "a.XlS.txt" becomes "a.txt.xls".
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("/d/отчет.XLS"), QStringLiteral("/d/отчет.xls")},
        {QStringLiteral("/d/a.xls.xls"), QStringLiteral("/d/a.xls")},
        {QStringLiteral("/d/отчет"), QStringLiteral("/d/отчет.xls")},
        {QStringLiteral("/d/a.XlS.txt"), QStringLiteral("/d/a.txt.xls")},
        {QStringLiteral("/d/old.xls files/r.xls"), QStringLiteral("/d/old.xls files/r.xls")},  // folders untouched
    };
    for (const auto& [chosen, written] : cases) EXPECT_EQ(ExportFileName(chosen), written) << chosen.toStdString();
}

TEST(RegisterExport, TheChosenTypeDecidesTheFormatAndTheExtension)
{
    // The filter texts the save dialog offers; the chosen filter, not the typed extension, picks
    // the format.
    const QString xls = XlsFilterText(), xlsx = XlsxFilterText();
    struct Case {
        QString typed, type, written;
        QByteArray magic;  // OLE2 compound file or ZIP package
    };
    // First four bytes of each container, compared with the start of the written file.
    const QByteArray ole("\xD0\xCF\x11\xE0", 4), zip("PK\x03\x04", 4);
    const std::vector<Case> cases = {
        {QStringLiteral("отчет"), xlsx, QStringLiteral("отчет.xlsx"), zip},
        {QStringLiteral("отчет.xlsx"), xls, QStringLiteral("отчет.xls"), ole},
        {QStringLiteral("отчет.xls"), xlsx, QStringLiteral("отчет.xlsx"), zip},
        {QStringLiteral("отчет"), xls, QStringLiteral("отчет.xls"), ole},
        {QStringLiteral("отчет.XLSX"), xlsx, QStringLiteral("отчет.XLSX"), zip},
    };
    // An extension that matches the chosen type stays as typed, even in upper case; a mismatching
    // one is swapped, so "отчет.xlsx" saved as xls becomes "отчет.xls".
    for (const Case& c : cases) {
        SCOPED_TRACE((c.typed + QStringLiteral(" as ") + c.type).toStdString());
        Page page;
        QTemporaryDir dir;
        const QString opened = exportPage(page, dir.filePath(c.typed), c.type);
        EXPECT_EQ(opened, dir.filePath(c.written));
        QFile file(opened);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(4), c.magic);
        // Exactly one file in the folder: swapping the extension leaves no second file.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }
}

TEST(RegisterExport, NoApplicationCancelledDialogAndWriteFailure)
{
    Page page;
    QTemporaryDir dir;
    bool opened = false;
    ExportEnvironment environment;
    // Sets opened on any call; it must still be false at the end, since none of the three runs
    // reaches the open step.
    environment.openDocument = [&](const QString&) { return opened = true; };
    {
        ScriptedDialogs dialogs;
        // No associated application: only the message is expected, and the save dialog is never
        // shown.
        environment.xlsApplicationAssociated = [] { return false; };
        dialogs->expectMessage(QStringLiteral("Отключения потребителей"),
                               QStringLiteral("На Вашем компьютере не установлен MS Excel."), MessageButton::Ok);
        ExportRegisterPage(nullptr, page.pages, environment);
    }
    environment.xlsApplicationAssociated = [] { return true; };
    {
        ScriptedDialogs dialogs;
        // An empty answer stands for a cancelled dialog; nothing is expected after it.
        dialogs->expectSaveFile(QString());
        ExportRegisterPage(nullptr, page.pages, environment);
    }
    {
        ScriptedDialogs dialogs;
        // A folder that does not exist makes the write fail; the error message must contain the
        // path, and no file may be left there.
        const QString missing = dir.filePath(QStringLiteral("нет такой папки/отчет.xls"));
        dialogs->expectSaveFile(missing);
        dialogs->expectMessageContaining(QStringLiteral("Ошибка"), missing, MessageButton::Ok);
        ExportRegisterPage(nullptr, page.pages, environment);
        EXPECT_FALSE(QFile::exists(missing));
    }
    EXPECT_FALSE(opened);
}

}  // namespace

namespace {

// Points the desktop's data and configuration folders at dir for one test.
class DesktopFolders {
public:
    // Saves each variable's current value, then points all four at dir, so desktop files are
    // looked up only there.
    explicit DesktopFolders(const QString& dir)
    {
        for (const char* name : kNames) {
            saved_.push_back(qgetenv(name));
            qputenv(name, QFile::encodeName(dir));
        }
    }
    // Puts back the saved values in the same order; a variable that was unset comes back set to an
    // empty value.
    ~DesktopFolders()
    {
        for (size_t i = 0; i < std::size(kNames); ++i) qputenv(kNames[i], saved_[i]);
    }

private:
    static constexpr const char* kNames[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};
    std::vector<QByteArray> saved_;
};

TEST(RegisterExport, AnInstalledApplicationForXlsCountsAsAssociated)
{
    QTemporaryDir dir;
    DesktopFolders folders(dir.path());
    // Only when xdg-mime is absent is the check made that nothing counts as associated before any
    // desktop file exists.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        EXPECT_FALSE(IsXlsApplicationAssociated());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("applications")));
    QFile desktop(dir.filePath(QStringLiteral("applications/calc.desktop")));
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    // A desktop entry listing application/vnd.ms-excel among its types; its presence in the
    // applications folder is what the last expectation relies on.
    desktop.write(
        "[Desktop Entry]\nType=Application\nName=Calc\nExec=calc %U\n"
        "MimeType=text/csv;application/vnd.ms-excel;\n");
    desktop.close();
    EXPECT_TRUE(IsXlsApplicationAssociated());
}

}  // namespace
