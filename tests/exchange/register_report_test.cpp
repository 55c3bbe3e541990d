// outage-admin report: the page it writes equals, cell for cell and line for
// line, the window's export and print of the same selection.

#include "exchange/forms/register_export_command.h"
#include "exchange/forms/register_print.h"

#include "pdf_tools.h"
#include "qt_printers.h"
#include "xlrd_reader.h"

#include "session/session_state.h"
#include "app/startup_values.h"
#include "editing/editing_fixture.h"
#include "editing/interval_rules.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"
#include "register/register_columns.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Exit code stays -1 until a run fills it; output joins standard output and then standard error,
// so a message on either stream can be searched.
struct AdminRun {
    int exitCode = -1;
    QString output;
};

AdminRun runAdmin(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(OUTAGE_ADMIN_TOOL), arguments);
    // Waits up to a minute; exit code and output are read whatever the outcome of the wait.
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

// Parameterised by database backend; each instance fills a fresh database with 40 outages and
// compares the admin tool's report with what the window writes for the same selection.
class RegisterReportTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // Skips the instance when that backend is not available here.
        OUTAGE_SKIP_UNLESS_AVAILABLE(GetParam());
        database = std::make_unique<EditingDatabase>(GetParam());
        int id = 0;
        for (int day = 1; day <= 40; ++day) {
            StoredOutage outage;
            outage.id = ++id;
            // Days divisible by 3 go to group 2 and RES 3, the rest to group 1 with RES by parity:
            // day 4 gives RES 1, day 5 gives RES 2.
            outage.group = day % 3 == 0 ? 2 : 1;
            outage.res = day % 3 == 0 ? 3 : 1 + day % 2;
            outage.species = 0;
            // Day of month wraps at 28 and the hour runs from 6 to 17: day 30 is switched off on 3
            // February at 12, minute 30.
            outage.off = at(2024, 2, 1 + day % 28, 6 + day % 12, day);
            // Every fifth outage has no switch-on (0) and stays off; the others come back on 0.25
            // after the switch-off.
            outage.on = day % 5 == 0 ? 0 : outage.off + 0.25;
            outage.podst = QStringLiteral("ПС Южная-%1#Т-%2#").arg(day).arg(day % 2 + 1);
            outage.fider = QStringLiteral("Ф-%1").arg(day);
            outage.region = QStringLiteral("пос. Ёлкино, длинное описание района погашения номер %1").arg(day);
            outage.reason = QStringLiteral("гроза");
            outage.power = day * 0.5;
            database->insert(outage);
        }
        module = database->newModule();
        // Titles the pages use, set on the shared session before any page is built.
        session().SpeciesTitles = DesignedSpeciesTitles();
    }

    QStringList databaseArguments() const
    {
        // Connection id, plus the user for Postgres; placed right after "report" on the command
        // line.
        QStringList arguments{database->db().connectId()};
        if (GetParam() == Backend::Postgres) arguments << QStringLiteral("--user") << database->db().user();
        return arguments;
    }

    // The window's register page for inputs, and its export and print.
    void windowFiles(const SelectionInputs& inputs, const QString& xls, const QString& pdf)
    {
        // Builds the pages as the window does: grids, current tab and grid for the species, then
        // the selection; export and print both take the current grid, title and summary, so they
        // see the same rows.
        RegisterPages pages;
        pages.SetUpRegisterGrids();
        pages.setCurrentIndex(inputs.species);
        pages.setCurrentGrid(inputs.species);
        pages.SelectRegister(inputs, module.get());
        ASSERT_TRUE(WriteRegisterWorkbook(xls, *pages.CurrentGrid(), ActivePageTitle(pages), ActivePageSummary(pages)));
        // High-resolution PDF output, compared later by page count and extracted text.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        ASSERT_TRUE(PrintRegisterGrid(printer, *pages.CurrentGrid(), GridPanelWidth(inputs.species),
                                      ActivePageTitle(pages), ActivePageSummary(pages)));
    }

    // The "not switched back on now" title names the moment of each
    // selection; the report and the window select a moment apart.
    static QString withoutMoment(QString text)
    {
        // A date with an optional time after "На "; both titles become "На <now>", so the seconds
        // between the two selections don't matter.
        static const QRegularExpression moment(QStringLiteral("На \\d\\d\\.\\d\\d\\.\\d{4}( \\d\\d:\\d\\d:\\d\\d)?"));
        return text.replace(moment, QStringLiteral("На <now>"));
    }
    static QVector<QStringList> withoutMoment(QVector<QStringList> cells)
    {
        for (QStringList& row : cells)
            for (QString& cell : row) cell = withoutMoment(cell);
        return cells;
    }

    void expectSameFiles(const QString& reportXls, const QString& windowXls, const QString& reportPdf,
                         const QString& windowPdf, int expectedDataRows)
    {
        const XlrdSheet report = ReadXlsWithXlrd(reportXls);
        const XlrdSheet window = ReadXlsWithXlrd(windowXls);
        ASSERT_TRUE(report.ok) << report.error.toStdString();
        ASSERT_TRUE(window.ok) << window.error.toStdString();
        // Cell-for-cell equality once the moment is masked; the size check then confirms the count
        // of data rows between the 3 head and 2 tail rows.
        EXPECT_EQ(withoutMoment(report.cells), withoutMoment(window.cells));
        EXPECT_EQ(report.cells.size(), 3 + expectedDataRows + 2);
        // The window's PDF sets the page count the report must match; requiring at least one page
        // keeps two empty files from passing.
        const int pages = ReadPdfInfo(windowPdf).pages;
        EXPECT_GE(pages, 1);
        EXPECT_EQ(ReadPdfInfo(reportPdf).pages, pages);
        EXPECT_EQ(withoutMoment(PdfText(reportPdf)), withoutMoment(PdfText(windowPdf)));
    }

    std::unique_ptr<EditingDatabase> database;
    std::unique_ptr<TFOracleBase> module;
    QTemporaryDir out;
};

TEST_P(RegisterReportTest, IntervalGroupAndModeAsTheWindowSelectsThem)
{
    const QString xls = out.filePath(QStringLiteral("report.xls")), pdf = out.filePath(QStringLiteral("report.pdf"));
    // Page 0 from 05.02 to 20.02 for the northern group, writing both files.
    const AdminRun run = runAdmin(QStringList{QStringLiteral("report")} + databaseArguments() +
                                  QStringList{"--page", "0", "--from", "05.02.2024", "--to", "20.02.2024", "--group",
                                              structure::kNorth, "--xls", xls, "--pdf", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Success must also say which page was reported.
    EXPECT_TRUE(run.output.contains(QStringLiteral("report: page 0, "))) << run.output.toStdString();

    SelectionInputs inputs;
    inputs.species = 0;
    inputs.intervalStart = at(2024, 2, 5);
    inputs.intervalEnd = at(2024, 2, 20);
    inputs.intervalCaption = IntervalStripText(inputs.intervalStart, inputs.intervalEnd);
    inputs.groupText = structure::kNorth;
    const QString windowXls = out.filePath(QStringLiteral("window.xls"));
    const QString windowPdf = out.filePath(QStringLiteral("window.pdf"));
    windowFiles(inputs, windowXls, windowPdf);
    // Northern outages (day % 3 != 0) switched off from 05.02 06:00 to 20.02 05:59.
    int expected = 0;
    for (int day = 1; day <= 40; ++day) {
        const DayDate off = at(2024, 2, 1 + day % 28, 6 + day % 12, day);
        // Both ends inclusive; the same at() formula as in SetUp gives each day's switch-off.
        expected += day % 3 != 0 && off >= at(2024, 2, 5, 6) && off <= at(2024, 2, 20, 5, 59) ? 1 : 0;
    }
    // A selection that matched nothing would make the comparison pass on empty pages.
    ASSERT_GT(expected, 0);
    expectSameFiles(xls, windowXls, pdf, windowPdf, expected);
}

TEST_P(RegisterReportTest, SdkuIniFolderNameFilterAndNotSwitchedOnNow)
{
    const QString xls = out.filePath(QStringLiteral("now.xls")), pdf = out.filePath(QStringLiteral("now.pdf"));
    // Here the database is named by its folder instead of the connection arguments, and no dates
    // are given.
    const AdminRun run = runAdmin({QStringLiteral("report"), database->folder(), "--page", "0", "--mode", "not-on-now",
                                   "--name", QStringLiteral("южная-1"), "--xls", xls, "--pdf", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    SelectionInputs inputs;
    inputs.species = 0;
    inputs.mode = SelectionMode::NotOnNow;
    // The current year's interval, which the window uses when no dates are chosen.
    const int year = QDate::currentDate().year();
    inputs.intervalStart = YearInterval(year).start;
    inputs.intervalEnd = YearInterval(year).end;
    inputs.intervalCaption = IntervalButtonCaption(year);
    inputs.nameFilterOn = true;
    // The same lower-case text as the report, so both sides apply the same name matching.
    inputs.nameText = QStringLiteral("южная-1");
    const QString windowXls = out.filePath(QStringLiteral("w.xls")), windowPdf = out.filePath(QStringLiteral("w.pdf"));
    windowFiles(inputs, windowXls, windowPdf);
    // Still off: every fifth day; of those the names "ПС Южная-1…": 10 and 15.
    expectSameFiles(xls, windowXls, pdf, windowPdf, 2);
}

TEST_P(RegisterReportTest, BadCommandLinesAndUnwritableFilesFailClearly)
{
    const QStringList db = databaseArguments();
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* fragment;
    };
    const QString missing = out.filePath(QStringLiteral("нет/r.xls"));
    // Each case holds the arguments after the database, the exit code (2 for a bad command line, 1
    // for a file that cannot be written, 0 for success) and a fragment the output must contain.
    for (const Case& c : {
             Case{{"--page", "0"}, 2, "--xls"},
             Case{{"--page", "6", "--xls", "a.xls"}, 2, "--page"},
             Case{{"--page", "0", "--mode", "all", "--xls", "a.xls"}, 2, "--mode"},
             Case{{"--page", "0", "--from", "01.02.2024", "--xls", "a.xls"}, 2, "--to"},
             Case{{"--page", "0", "--from", "31.02.2024", "--to", "01.03.2024", "--xls", "a.xls"}, 2, "31.02.2024"},
             // 06:00 to 05:59 of the same day holds no minute; the window refuses it too.
             Case{{"--page", "0", "--from", "05.02.2024", "--to", "05.02.2024", "--xls", "a.xls"},
                  2,
                  "--to must lie after --from"},
             Case{{"--page", "0", "--xls", missing}, 1, "нет/r.xls"},
             // The window has no RES list on page 2 and neither list on page 5.
             Case{{"--page", "2", "--res", "Лесной", "--xls", "a.xls"}, 2, "--res does not apply to page 2"},
             Case{{"--page", "5", "--group", "Северные ЭС", "--xls", "a.xls"}, 2, "--group does not apply to page 5"},
             Case{{"--page", "5", "--res", "Лесной", "--xls", "a.xls"}, 2, "--res does not apply to page 5"},
             // A name that names nothing would give an empty page that looks like a quiet period.
             Case{{"--page", "0", "--group", "Западные ЭС", "--xls", "a.xls"},
                  2,
                  "--group 'Западные ЭС' names no group of this database; there are: Северные ЭС, Южные ЭС, Пустая"},
             Case{{"--page", "0", "--group", "Южные ЭС", "--res", "Лесной", "--xls", "a.xls"},
                  2,
                  "--res 'Лесной' names no RES of this database; there are: Речной"},
             Case{{"--page", "0", "--res", "Лесн", "--xls", "a.xls"}, 2, "there are: Лесной, Полевой, Речной"},
             // Typed in another case, a name still finds its group and RES.
             Case{{"--page", "0", "--group", "северные эс", "--res", "ПОЛЕВОЙ", "--xls", out.filePath("g.xls")},
                  0,
                  "report: page 0"},
         }) {
        const AdminRun run = runAdmin(QStringList{QStringLiteral("report")} + db + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString() << "\n" << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.fragment))) << run.output.toStdString();
        // Every outcome, success included, must print exactly one line.
        EXPECT_EQ(run.output.count(u'\n'), 1) << "one line: " << run.output.toStdString();
    }
    // The failed write must leave no file behind.
    EXPECT_FALSE(QFile::exists(missing));
}

// One instance per backend from allBackends, named by backendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, RegisterReportTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
