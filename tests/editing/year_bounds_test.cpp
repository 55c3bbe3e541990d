// Which year's page an outage at the turn of the year falls on, on SQLite and
// PostgreSQL: through the main window's start-up interval, its interval
// dialog and register selection, and through outage-admin report --year and
// stats --year.  A year holds every one of its dispatch days, the one of
// 31 December included, which ends at 05:59 of 1 January.

#include "app/forms/main_form.h"
#include "session/session_state.h"
#include "app/startup_values.h"
#include "editing/editing_fixture.h"
#include "editing/forms/interval_dlg.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QCalendarWidget>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>

namespace {

struct TurnOfYear {
    int id;
    DayDate off;
    int year;      // the year whose page shows it
    double power;  // powers of two: a sum names the outages summed
};

const TurnOfYear kOutages[] = {
    {1, at(2025, 1, 1, 5, 59), 2024, 1},   {2, at(2025, 1, 1, 6, 0), 2025, 2},
    {3, at(2025, 12, 31, 5, 59), 2025, 4},  // the dispatch day of 30 December
    {4, at(2025, 12, 31, 6, 0), 2025, 8},  {5, at(2025, 12, 31, 12, 0), 2025, 16},
    {6, at(2026, 1, 1, 5, 59), 2025, 32},  {7, at(2026, 1, 1, 6, 0), 2026, 64},
};

std::vector<int> idsOf(int year)
{
    std::vector<int> ids;
    for (const TurnOfYear& o : kOutages)
        if (o.year == year) ids.push_back(o.id);
    return ids;
}

double powerOf(const std::vector<int>& ids)
{
    double sum = 0;
    for (int id : ids) sum += kOutages[id - 1].power;
    return sum;
}

class YearBounds : public EditingDatabaseTest {
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped()) return;
        for (const TurnOfYear& o : kOutages) {
            StoredOutage outage;
            outage.id = o.id;
            outage.group = 1;
            outage.res = 1;
            outage.off = o.off;
            outage.on = o.off + 1 / 24.0;
            outage.fider = QStringLiteral("Ф-%1").arg(o.id);
            outage.power = o.power;
            database->insert(outage);
        }
    }

    QStringList databaseArguments()
    {
        QStringList arguments{database->db().connectId()};
        if (GetParam() == Backend::Postgres) arguments << QStringLiteral("--user") << database->db().user();
        return arguments;
    }

    // outage-admin COMMAND DATABASE arguments...: exit code, and stdout and stderr together.
    std::pair<int, QString> runAdmin(const QString& command, const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral(OUTAGE_ADMIN_TOOL), QStringList{command} + databaseArguments() + arguments);
        process.waitForFinished(60000);
        return {process.exitCode(),
                QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
    }
};

std::vector<int> shownIds(const TMainForm& form)
{
    std::vector<int> ids;
    const StringGrid* grid = form.PageControl1->CurrentGrid();
    for (int row = 1; row < grid->rowCount(); ++row)
        if (grid->rowTag(row) != 0) ids.push_back(grid->rowTag(row) - RegisterPages::RowTagOffset);
    return ids;
}

// Opens the interval dialog from the main window's interval button and runs
// choose in it.
void chooseInterval(TMainForm& form, std::function<void(TIntervalDlg&)> choose)
{
    ScriptedDialogs dialogs;
    dialogs->expectModal(QStringLiteral("IntervalDlg"), [&](QDialog& dialog) {
        choose(static_cast<TIntervalDlg&>(dialog));
        return dialog.result();
    });
    form.SpeedButton2_1->click();
}

TEST_P(YearBounds, TheWindowShowsEachDispatchDayOnItsYearsPage)
{
    const SessionState saved = session();
    TMainForm form(*module);
    form.PageControl1->SetUpRegisterGrids();
    // What start-up does on 1 July 2025.
    SessionState& state = session();
    SetSelectionDate(state, QDate(2025, 7, 1));
    state.StartYear = state.SelYear;
    SetDefaultInterval(state);
    form.SpeedButton2_1->setText(IntervalButtonCaption(state.StartYear));
    Workstation station;
    station.base = module.get();
    station.computerName = QStringLiteral("PC-Y");
    station.accessLevel = 3;
    EditingDialogs editing(RegisterHostOf(form), station);
    form.Editing = &editing;
    auto read = [&] {
        form.N7Click();
        return shownIds(form);
    };
    auto title = [&] { return form.PageControl1->titleLabel(0)->text(); };

    EXPECT_EQ(read(), idsOf(2025)) << "the start-up year";
    EXPECT_TRUE(title().contains(QStringLiteral("(С начала 2025 года)"))) << title().toStdString();

    const struct {
        QDate calendar;
        const char* caption;
        std::vector<int> ids;
    } years[] = {
        {{2024, 12, 31}, "За весь 2024 год", idsOf(2024)},
        {{2026, 1, 1}, "За весь 2026 год", idsOf(2026)},
        {{2025, 12, 31}, "С начала 2025 года", idsOf(2025)},
    };
    for (const auto& y : years) {
        chooseInterval(form, [&](TIntervalDlg& dialog) {
            dialog.MonthCalendar1->setSelectedDate(y.calendar);
            dialog.SpeedButton3->click();
            dialog.SpeedButton4->click();
        });
        EXPECT_EQ(form.SpeedButton2_1->text(), QString::fromUtf8(y.caption));
        EXPECT_EQ(read(), y.ids) << y.caption;
        EXPECT_TRUE(title().contains(QString::fromUtf8(y.caption))) << title().toStdString();
    }

    // Dates chosen one by one: from 06:00 of the start to 05:59 of the end
    // date, here the dispatch day of 31 December alone.
    chooseInterval(form, [](TIntervalDlg& dialog) {
        dialog.MonthCalendar1->setSelectedDate(QDate(2025, 12, 31));
        dialog.SpeedButton1->click();
        dialog.MonthCalendar1->setSelectedDate(QDate(2026, 1, 1));
        dialog.SpeedButton2->click();
        dialog.SpeedButton4->click();
    });
    const QString lastDay = QStringLiteral("За 31.12.25 06:00 - 01.01.26 05:59");
    EXPECT_EQ(form.SpeedButton2_1->text(), lastDay);
    EXPECT_EQ(read(), (std::vector<int>{4, 5, 6}));

    // The whole year pressed, then the dialog cancelled: the page read next is
    // still the one the interval button and the title name.
    chooseInterval(form, [](TIntervalDlg& dialog) {
        dialog.MonthCalendar1->setSelectedDate(QDate(2025, 6, 1));
        dialog.SpeedButton3->click();
        dialog.SpeedButton5->click();
    });
    EXPECT_EQ(form.SpeedButton2_1->text(), lastDay);
    EXPECT_EQ(read(), (std::vector<int>{4, 5, 6}));
    EXPECT_TRUE(title().contains(lastDay)) << title().toStdString();

    form.Editing = nullptr;
    session() = saved;
}

TEST_P(YearBounds, ReportAndStatsYearHoldEachDispatchDayOfIt)
{
    QTemporaryDir out;
    const QString xls = out.filePath(QStringLiteral("page.xls")), csv = out.filePath(QStringLiteral("stats.csv"));
    const struct {
        QStringList interval;
        std::vector<int> ids;
    } cases[] = {
        {{"--year", "2024"}, idsOf(2024)},
        {{"--year", "2025"}, idsOf(2025)},
        {{"--year", "2026"}, idsOf(2026)},
        // Dates keep their bounds: 06:00 of --from to 05:59 of --to.
        {{"--from", "01.01.2025", "--to", "31.12.2025"}, {2, 3}},
        {{"--from", "31.12.2025", "--to", "01.01.2026"}, {4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval.join(' ').toStdString());
        const QString count = QString::number(c.ids.size());
        const QString power = QString::number(powerOf(c.ids));

        const auto [reportCode, report] =
            runAdmin(QStringLiteral("report"), QStringList{"--page", "0", "--xls", xls} + c.interval);
        ASSERT_EQ(reportCode, 0) << report.toStdString();
        EXPECT_TRUE(
            report.startsWith(QStringLiteral("report: page 0, %1 outages, undersupply %2 written").arg(count, power)))
            << report.toStdString();

        const auto [statsCode, stats] =
            runAdmin(QStringLiteral("stats"), QStringList{"--page", "0", "--csv", csv} + c.interval);
        ASSERT_EQ(statsCode, 0) << stats.toStdString();
        EXPECT_TRUE(stats.startsWith(QStringLiteral("stats: %1 outages, undersupply %2,").arg(count, power)))
            << stats.toStdString();
    }

    // By month, the year's last dispatch day, night to 1 January included, is
    // December's; no month of the next year appears.
    const auto [code, output] =
        runAdmin(QStringLiteral("stats"), {"--page", "0", "--year", "2025", "--by", "month", "--csv", csv});
    ASSERT_EQ(code, 0) << output.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.value(0).endsWith(QStringLiteral("(За 01.01.25 06:00 - 01.01.26 05:59)")))
        << lines.value(0).toStdString();
    QStringList months;
    for (const QString& line : lines.mid(2)) {
        const QString month = line.section(QLatin1Char(';'), 0, 0);
        if (month.endsWith(QStringLiteral(" 2025")) || month.endsWith(QStringLiteral(" 2026"))) months << month;
    }
    EXPECT_EQ(months.size(), 12) << months.join(' ').toStdString();
    EXPECT_EQ(months.value(0), QStringLiteral("Январь 2025"));
    EXPECT_EQ(months.value(11), QStringLiteral("Декабрь 2025"));
    EXPECT_EQ(lines.filter(QStringLiteral("Январь 2025;1;")).size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("Декабрь 2025;4;")).size(), 1) << lines.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, YearBounds, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
