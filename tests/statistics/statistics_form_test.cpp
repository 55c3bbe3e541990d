// The statistics window driven offscreen through the dialog service: the
// interval chosen with the interval dialog, the breakdown, the table, the
// charts, the export to .xlsx/.xls and PDF.
#include "statistics/forms/statistics_form.h"
#include "session/session_state.h"
#include "editing/forms/interval_dlg.h"
#include "exchange/workbook_kind.h"
#include "exchange/xlsx_writer.h"
#include "openpyxl_reader.h"
#include "platform/ui/string_grid.h"
#include "statistics/forms/statistics_charts.h"
#include "statistics_fixture.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Every test starts from the statistics fixture in its backend's database, unless the base set-up
// skipped it.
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
    // Reads whatever pdftotext printed within 30 s. An empty result makes the callers' contains
    // checks fail.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Picks 01.01.2025 - 31.12.2025 in the interval dialog and applies it.
int chooseFixtureYear(QDialog& dialog)
{
    // The handler is registered for "IntervalDlg", so the dialog passed in is the interval dialog.
    // Each date is selected before the button that takes it is clicked, and the last click applies
    // the pair.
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
    // The register's interval is set to 2026 so that the end of the test can show that choosing
    // 2025 in the form did not change it.
    const DayDate registerStart = day_date::fromParts(2026, 1, 1), registerEnd = day_date::fromParts(2026, 12, 31);
    state.IntervalStart = registerStart;
    state.IntervalEnd = registerEnd;
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("статистика.xlsx"));
    const QString xls = dir.filePath(QStringLiteral("таблица.xls"));
    // Given without an extension, so the form must add ".pdf" itself; the file is read back under
    // that name below.
    const QString pdf = dir.filePath(QStringLiteral("статистика"));

    TStatisticsForm form(this->session, registerStart, registerEnd, QStringLiteral("С начала 2026 года"));
    ScriptedDialogs dialogs;
    // Everything in this handler runs while showModal below holds the form open. The interval
    // dialog's handler must be queued before the click that opens it.
    dialogs->expectModal(QStringLiteral("StatisticsForm"), [&](QDialog&) -> int {
        dialogs->expectModal(QStringLiteral("IntervalDlg"), chooseFixtureYear);
        form.IntervalButton->click();
        // The chosen dates appear as dispatch-day bounds, 06:00 of the first day to 05:59 of the
        // last.
        EXPECT_EQ(form.IntervalButton->text(), QStringLiteral("За 01.01.25 06:00 - 31.12.25 05:59"));
        form.BreakdownBox->setCurrentIndex(TStatisticsForm::ByMonth);
        form.CountButton->click();
        EXPECT_TRUE(form.calculated());

        // Twelve months and the total, January with the outage of 1 February 03:00.
        EXPECT_EQ(form.TableGrid->rowCount(), 1 + 12 + 1);
        EXPECT_EQ(form.TableGrid->cell(0, 1), QStringLiteral("Январь 2025"));
        // cell takes the column first. Column 1 is the outage count, and January's 2 are ids 1 and
        // 5.
        EXPECT_EQ(form.TableGrid->cell(1, 1), QStringLiteral("2"));
        EXPECT_EQ(form.TableGrid->cell(0, 13), QStringLiteral("Итого"));
        // The total column holds 15 outages, 21.5 hours, 1,95 (which matches 21.5 / 11 timed
        // outages, rounded) and 17.25 undersupply, written with a decimal comma.
        EXPECT_EQ(form.TableGrid->cell(1, 13), QStringLiteral("15"));
        EXPECT_EQ(form.TableGrid->cell(3, 13), QStringLiteral("21,5"));
        EXPECT_EQ(form.TableGrid->cell(4, 13), QStringLiteral("1,95"));
        EXPECT_EQ(form.TableGrid->cell(5, 13), QStringLiteral("17,25"));
        // The error grid lists id 6, switched on before it was switched off.
        EXPECT_EQ(form.ErrorGrid->cell(0, 1), QStringLiteral("6"));
        EXPECT_TRUE(form.SummaryLabel->text().contains(QStringLiteral("включением раньше отключения: 1")));
        EXPECT_EQ(form.UndersupplyChartView->chart()->series().size(), 1);
        EXPECT_EQ(form.ShareChartView->chart()->series().size(), 1);

        // The type chosen in the dialog decides the format and adds the extension.
        dialogs->expectSaveFile(dir.filePath(QStringLiteral("статистика")), XlsxFilterText());
        form.ExportButton->click();
        // The name ends in .xlsx but the .xls filter is chosen, so the form writes таблица.xls.
        // The count of three files below shows that no таблица.xlsx was made.
        dialogs->expectSaveFile(dir.filePath(QStringLiteral("таблица.xlsx")), XlsFilterText());
        form.ExportButton->click();
        dialogs->expectSaveFile(pdf);
        form.PdfButton->click();

        // The repeated-outages view lists only the feeder switched off three times, by its place.
        form.BreakdownBox->setCurrentIndex(TStatisticsForm::RepeatedOutages);
        form.CountButton->click();
        // Header, the one repeated feeder and the total. The label carries "(№ 10)" because RES
        // 50's name folds to the same text.
        EXPECT_EQ(form.TableGrid->rowCount(), 1 + 1 + 1);
        EXPECT_EQ(form.TableGrid->cell(0, 1), QStringLiteral("Лесной, ПС Лесная, Ф-5 (№ 10)"));
        EXPECT_EQ(form.TableGrid->cell(1, 1), QStringLiteral("3"));
        // Closing ends the modal run, and the handler's result is then returned.
        form.CloseButton->click();
        return QDialog::Accepted;
    });
    DialogService::instance().showModal(form);

    // The register's own interval is left as it was.
    EXPECT_EQ(state.IntervalStart, registerStart);
    EXPECT_EQ(state.IntervalEnd, registerEnd);

    QFile book(xls);
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    EXPECT_EQ(book.read(4), QByteArray("\xD0\xCF\x11\xE0", 4));    // an OLE2 compound file: .xls
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);  // .xlsx, .xls, .pdf
    const QVector<QStringList> cells = ReadAllXlsxCells(xlsx);
    // With the header at row 2 and the total at row 15, the twelve months fill rows 3 to 14.
    ASSERT_GE(cells.size(), 16);
    EXPECT_TRUE(cells[0].value(0).startsWith(QStringLiteral("Статистика отключений: все страницы, по месяцам")));
    EXPECT_EQ(cells[2].value(0), QStringLiteral("Месяц"));
    // The dot in 17.25 comes from the reader's str() of a numeric cell; a text cell would keep the
    // table's comma.
    EXPECT_EQ(cells[15].value(0), QStringLiteral("Итого"));
    EXPECT_EQ(cells[15].value(5), QStringLiteral("17.25"));  // a number cell

    // The form added ".pdf" to the chosen name.
    const QString text = pdfText(pdf + QStringLiteral(".pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Январь 2025"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Недоотпуск по месяцам"))) << text.toStdString();  // the chart sheet
}

TEST_P(StatisticsFormTest, ADatabaseFailureIsShownAndKeepsTheFigures)
{
    TStatisticsForm form(this->session, day_date::fromParts(2025, 1, 1), day_date::fromParts(2025, 12, 31),
                         QStringLiteral("За весь 2025 год"));
    // The first calculation succeeds and leaves 15 outages in the result.
    ASSERT_TRUE(form.Calculate());
    EXPECT_EQ(form.result().total.outages, 15);
    // Dropping the RES table makes the next calculation's query fail.
    db->exec(QStringLiteral("DROP TABLE KESTRUN_RES"));
    ScriptedDialogs dialogs;
    dialogs->expectMessageContaining(QStringLiteral("Ошибка"), QStringLiteral("Не удалось рассчитать статистику"),
                                     MessageButton::Ok);
    // The failed calculation shows the scripted error message and returns false, while the earlier
    // figures stay.
    EXPECT_FALSE(form.Calculate());
    EXPECT_EQ(form.result().total.outages, 15);
}

TEST_P(StatisticsFormTest, ProtectionIsOfferedOnThePagesWithAProtectionColumn)
{
    TStatisticsForm form(this->session, day_date::fromParts(2025, 1, 1), day_date::fromParts(2025, 12, 31),
                         QStringLiteral("За весь 2025 год"));
    auto* model = qobject_cast<QStandardItemModel*>(form.BreakdownBox->model());
    ASSERT_NE(model, nullptr);
    // Protection is enabled for all pages together and for species 3 to 5, the same pages onPage
    // in the fixture keeps for that breakdown.
    for (int species : {kAllSpecies, 0, 1, 2, 3, 4, 5}) {
        form.PageBox->setCurrentIndex(form.PageBox->findData(species));
        EXPECT_EQ(model->item(TStatisticsForm::ByProtection)->isEnabled(), species == kAllSpecies || species >= 3)
            << species;
    }
    form.PageBox->setCurrentIndex(form.PageBox->findData(3));
    form.BreakdownBox->setCurrentIndex(TStatisticsForm::ByProtection);
    ASSERT_TRUE(form.Calculate());
    // On page 3 the first row is the protection of ids 14 and 15, whose two spellings fold into
    // one.
    EXPECT_EQ(form.TableGrid->cell(0, 1), QStringLiteral("Газовая защита"));
    form.PageBox->setCurrentIndex(form.PageBox->findData(1));
    // Choosing page 1 while protection is selected moves the breakdown to cause.
    EXPECT_EQ(form.BreakdownBox->currentIndex(), TStatisticsForm::ByCause);
}

// The labels the legend draws, with the part of the scene each takes.
struct ShownLabel {
    QString text;
    QRectF place;
    bool visible;
};

void collectLabels(QGraphicsItem* item, std::vector<ShownLabel>& labels)
{
    // Walks the whole subtree depth first, descending into every child including the text items.
    // Both text item kinds are checked because a legend label may be either.
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(child))
            labels.push_back({text->toPlainText(), text->sceneBoundingRect(), text->isVisible()});
        else if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(child))
            labels.push_back({simple->text(), simple->sceneBoundingRect(), simple->isVisible()});
        collectLabels(child, labels);
    }
}

TEST_P(StatisticsFormTest, EverySliceOfThePieIsNamedInTheLegendOnAScreenOf1024By768)
{
    TStatisticsForm form(this->session, day_date::fromParts(2025, 1, 1), day_date::fromParts(2025, 12, 31),
                         QStringLiteral("За весь 2025 год"));
    form.BreakdownBox->setCurrentIndex(TStatisticsForm::ByElement);
    ASSERT_TRUE(form.Calculate());
    // More rows than slices means the last slice gathers the rest.
    ASSERT_GT(form.result().rows.size(), kPieSlices);  // more elements than slices: "прочие"
    form.resize(1024, 768);
    form.ChartTabs->setCurrentWidget(form.ShareChartView);
    form.show();
    // Processing events lets the window lay out and the legend place its labels before they are
    // measured.
    QApplication::processEvents();

    QChart* chart = form.ShareChartView->chart();
    auto* pie = qobject_cast<QPieSeries*>(chart->series().value(0));
    ASSERT_NE(pie, nullptr);
    ASSERT_EQ(pie->count(), kPieSlices);
    EXPECT_TRUE(pie->slices().last()->label().startsWith(QStringLiteral("прочие: ")));
    QSet<QRgb> colours;
    for (QPieSlice* slice : pie->slices()) colours.insert(slice->color().rgb());
    EXPECT_EQ(colours.size(), kPieSlices);  // no two slices alike

    std::vector<ShownLabel> labels;
    collectLabels(chart->legend(), labels);
    const QRectF legend = chart->legend()->sceneBoundingRect();
    // The viewport's visible rectangle mapped into scene coordinates, so labels can be compared
    // with it directly.
    const QRectF screen = form.ShareChartView->mapToScene(form.ShareChartView->viewport()->rect()).boundingRect();
    for (QPieSlice* slice : pie->slices()) {
        SCOPED_TRACE(slice->label().toStdString());
        const auto shown =
            std::find_if(labels.begin(), labels.end(), [&](const ShownLabel& l) { return l.text == slice->label(); });
        // An exact text match is required, so a label drawn shortened counts as missing.
        ASSERT_NE(shown, labels.end()) << "not in the legend, or cut short";
        EXPECT_TRUE(shown->visible);
        EXPECT_TRUE(legend.contains(shown->place)) << "outside the legend";
        EXPECT_TRUE(screen.contains(shown->place)) << "outside the window";
        // Mapped back to the view, each label must be taller than 8 pixels.
        EXPECT_GT(form.ShareChartView->mapFromScene(shown->place).boundingRect().height(), 8);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StatisticsFormTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
