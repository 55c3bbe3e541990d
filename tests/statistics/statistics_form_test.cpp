// The statistics window driven offscreen through the dialog service: the
// interval chosen with the interval dialog, the breakdown, the table, the
// charts, the export to .xlsx/.xls and PDF.
#include "statistics/forms/statistics_form.h"
#include "app/session_state.h"
#include "editing/forms/interval_dlg.h"
#include "openpyxl_reader.h"
#include "platform/ui/string_grid.h"
#include "statistics_fixture.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class StatisticsFormTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped()) return;
        insertStatsFixture(*db);
    }
};

QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Picks 01.01.2025 - 31.12.2025 in the interval dialog and applies it.
int chooseFixtureYear(QDialog& dialog)
{
    auto& interval = static_cast<TIntervalDlg&>(dialog);
    interval.MonthCalendar1->setSelectedDate(QDate(2025, 1, 1));
    interval.SpeedButton1->click();
    interval.MonthCalendar1->setSelectedDate(QDate(2025, 12, 31));
    interval.SpeedButton2->click();
    interval.SpeedButton4->click();
    return QDialog::Accepted;
}

TEST_P(StatisticsFormTest, UserChoosesIntervalAndBreakdownAndExports)
{
    SessionState& state = ::session();
    const DayDate registerStart = day_date::fromParts(2026, 1, 1), registerEnd = day_date::fromParts(2026, 12, 31);
    state.IntervalStart = registerStart;
    state.IntervalEnd = registerEnd;
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("статистика.xlsx"));
    const QString pdf = dir.filePath(QStringLiteral("статистика"));

    TStatisticsForm form(this->session, registerStart, registerEnd, QStringLiteral("С начала 2026 года"));
    ScriptedDialogs dialogs;
    dialogs->expectModal(QStringLiteral("StatisticsForm"), [&](QDialog&) -> int {
        dialogs->expectModal(QStringLiteral("IntervalDlg"), chooseFixtureYear);
        form.IntervalButton->click();
        EXPECT_EQ(form.IntervalButton->text(), QStringLiteral("За 01.01.25 06:00 - 31.12.25 05:59"));
        form.BreakdownBox->setCurrentIndex(TStatisticsForm::ByMonth);
        form.CountButton->click();
        EXPECT_TRUE(form.calculated());

        // Twelve months and the total, January with the outage of 1 February 03:00.
        EXPECT_EQ(form.TableGrid->rowCount(), 1 + 12 + 1);
        EXPECT_EQ(form.TableGrid->cell(0, 1), QStringLiteral("Январь 2025"));
        EXPECT_EQ(form.TableGrid->cell(1, 1), QStringLiteral("2"));
        EXPECT_EQ(form.TableGrid->cell(0, 13), QStringLiteral("Итого"));
        EXPECT_EQ(form.TableGrid->cell(1, 13), QStringLiteral("7"));
        EXPECT_EQ(form.TableGrid->cell(3, 13), QStringLiteral("12"));
        EXPECT_EQ(form.TableGrid->cell(4, 13), QStringLiteral("2,4"));
        EXPECT_EQ(form.TableGrid->cell(5, 13), QStringLiteral("7,5"));
        EXPECT_EQ(form.ErrorGrid->cell(0, 1), QStringLiteral("6"));
        EXPECT_TRUE(form.SummaryLabel->text().contains(QStringLiteral("включением раньше отключения: 1")));
        EXPECT_EQ(form.UndersupplyChartView->chart()->series().size(), 1);
        EXPECT_EQ(form.ShareChartView->chart()->series().size(), 1);

        dialogs->expectSaveFile(xlsx);
        form.ExportButton->click();
        dialogs->expectSaveFile(pdf);
        form.PdfButton->click();

        // The repeated-outages view lists only the feeder switched off three times.
        form.BreakdownBox->setCurrentIndex(TStatisticsForm::RepeatedFeeders);
        form.CountButton->click();
        EXPECT_EQ(form.TableGrid->rowCount(), 1 + 1 + 1);
        EXPECT_EQ(form.TableGrid->cell(0, 1).toUpper(), QStringLiteral("Ф-5"));
        EXPECT_EQ(form.TableGrid->cell(1, 1), QStringLiteral("3"));
        form.CloseButton->click();
        return QDialog::Accepted;
    });
    DialogService::instance().showModal(form);

    // The register's own interval is left as it was.
    EXPECT_EQ(state.IntervalStart, registerStart);
    EXPECT_EQ(state.IntervalEnd, registerEnd);

    const QVector<QStringList> cells = ReadAllXlsxCells(xlsx);
    ASSERT_GE(cells.size(), 16);
    EXPECT_TRUE(cells[0].value(0).startsWith(QStringLiteral("Статистика отключений: все страницы, по месяцам")));
    EXPECT_EQ(cells[2].value(0), QStringLiteral("Месяц"));
    EXPECT_EQ(cells[15].value(0), QStringLiteral("Итого"));
    EXPECT_EQ(cells[15].value(5), QStringLiteral("7.5"));  // a number cell

    const QString text = pdfText(pdf + QStringLiteral(".pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Январь 2025"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Недоотпуск по месяцам"))) << text.toStdString();  // the chart sheet
}

TEST_P(StatisticsFormTest, ADatabaseFailureIsShownAndKeepsTheFigures)
{
    TStatisticsForm form(this->session, day_date::fromParts(2025, 1, 1), day_date::fromParts(2025, 12, 31),
                         QStringLiteral("За весь 2025 год"));
    ASSERT_TRUE(form.Calculate());
    EXPECT_EQ(form.result().total.outages, 7);
    db->exec(QStringLiteral("DROP TABLE KESTRUN_RES"));
    ScriptedDialogs dialogs;
    dialogs->expectMessageContaining(QStringLiteral("Ошибка"), QStringLiteral("Не удалось рассчитать статистику"),
                                     MessageButton::Ok);
    EXPECT_FALSE(form.Calculate());
    EXPECT_EQ(form.result().total.outages, 7);
}

INSTANTIATE_TEST_SUITE_P(Backends, StatisticsFormTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
