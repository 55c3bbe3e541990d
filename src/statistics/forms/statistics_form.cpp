/*
 * A modal dialog computes outage statistics for a chosen interval, page and breakdown. It fills
 * the table, the reversed-rows grid and the share chart. The monthly bar charts need a second,
 * by-month result, which is read only when the monthly tab is shown, or before printing or saving
 * to PDF. calculated_, monthlyRead_, result_, monthly_ and shownRepeated_ record what was last
 * computed. Export, PDF and print use that computed result, not the current state of the controls.
 */
#include "statistics/forms/statistics_form.h"

#include "session/session_state.h"
#include "editing/forms/interval_dlg.h"
#include "exchange/workbook_kind.h"
#include "exchange/xlsx_writer.h"
#include "platform/sql/db_error.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/string_grid.h"
#include "register/outage_kinds.h"
#include "statistics/forms/statistics_charts.h"
#include "statistics/forms/statistics_print.h"
#include "statistics/page_columns.h"
#include "statistics/statistics_query.h"
#include "statistics/statistics_sheet.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kErrorCaption = QStringLiteral("Ошибка");

// With autoDefault off, Enter does not press whichever button has focus.
QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QChartView* makeChartView(const QString& name, QWidget* parent)
{
    auto* view = new QChartView(parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(220);
    return view;
}

// QChartView releases its previous chart without deleting it.
void replaceChart(QChartView* view, QChart* chart)
{
    // The old chart is deleted only after the view has taken the new one, so the view never holds
    // a deleted chart.
    QChart* previous = view->chart();
    view->setChart(chart);
    delete previous;
}

}  // namespace

TStatisticsForm::TStatisticsForm(DbSession& session, DayDate intervalStart, DayDate intervalEnd,
                                 const QString& intervalCaption, QWidget* parent)
    : QDialog(parent), session_(session), intervalStart_(intervalStart), intervalEnd_(intervalEnd)
{
    setObjectName(QStringLiteral("StatisticsForm"));
    setWindowTitle(QStringLiteral("Статистика отключений"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 720);

    IntervalButton = new QToolButton(this);
    IntervalButton->setObjectName(QStringLiteral("IntervalButton"));
    IntervalButton->setToolTip(QStringLiteral("Выбор интервала времени"));
    IntervalButton->setText(intervalCaption);
    PageBox = new QComboBox(this);
    PageBox->setObjectName(QStringLiteral("PageBox"));
    PageBox->setToolTip(QStringLiteral("Страница ведомости"));
    // Each entry carries its species as data: kAllSpecies for all pages, otherwise 0 to
    // kSpeciesCount - 1. The request reads this data, not the entry's index.
    PageBox->addItem(QStringLiteral("Все страницы"), kAllSpecies);
    for (int species = 0; species < kSpeciesCount; ++species) PageBox->addItem(PageCaption(species).trimmed(), species);
    BreakdownBox = new QComboBox(this);
    BreakdownBox->setObjectName(QStringLiteral("BreakdownBox"));
    BreakdownBox->setToolTip(QStringLiteral("Разбивка"));
    // Entry order must match the StatisticsBreakdown values and the ByRes, ByCause, ByProtection
    // and RepeatedOutages indices, because currentIndex is converted directly into a breakdown.
    BreakdownBox->addItems({QStringLiteral("По ЭС (группам РЭС)"), QStringLiteral("По РЭС"),
                            QStringLiteral("По месяцам"), QStringLiteral("По причинам"),
                            QStringLiteral("По элементам сети (фидер, линия, трансформатор)"),
                            QStringLiteral("По защитам"), QStringLiteral("Повторные отключения (3 и более раз)")});
    BreakdownBox->setCurrentIndex(ByRes);
    CountButton = makeButton(QStringLiteral("CountButton"), QStringLiteral("Рассчитать"), this);
    ExportButton = makeButton(QStringLiteral("ExportButton"), QStringLiteral("Сохранить в Excel"), this);
    PdfButton = makeButton(QStringLiteral("PdfButton"), QStringLiteral("Сохранить в PDF"), this);
    PrintButton = makeButton(QStringLiteral("PrintButton"), QStringLiteral("Печать"), this);
    CloseButton = makeButton(QStringLiteral("CloseButton"), QStringLiteral("Закрыть"), this);

    TitleLabel = new QLabel(this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setWordWrap(true);
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    TableGrid = new StringGrid(this);
    TableGrid->setObjectName(QStringLiteral("TableGrid"));
    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setAlignment(Qt::AlignCenter);

    // Tab 0 holds the monthly charts, tab 1 the shares and tab 2 the errors. The tab-change
    // handler and showResult refer to these tabs by index.
    ChartTabs = new QTabWidget(this);
    ChartTabs->setObjectName(QStringLiteral("ChartTabs"));
    auto* monthlyPage = new QWidget(ChartTabs);
    UndersupplyChartView = makeChartView(QStringLiteral("UndersupplyChartView"), monthlyPage);
    OutagesChartView = makeChartView(QStringLiteral("OutagesChartView"), monthlyPage);
    auto* monthlyLayout = new QHBoxLayout(monthlyPage);
    monthlyLayout->setContentsMargins(0, 0, 0, 0);
    monthlyLayout->addWidget(UndersupplyChartView);
    monthlyLayout->addWidget(OutagesChartView);
    ChartTabs->addTab(monthlyPage, QStringLiteral("По месяцам"));
    ShareChartView = makeChartView(QStringLiteral("ShareChartView"), ChartTabs);
    ChartTabs->addTab(ShareChartView, QStringLiteral("Доли"));
    ErrorGrid = new StringGrid(ChartTabs);
    ErrorGrid->setObjectName(QStringLiteral("ErrorGrid"));
    ChartTabs->addTab(ErrorGrid, QStringLiteral("Ошибки"));

    auto* controls = new QHBoxLayout;
    controls->addWidget(IntervalButton);
    controls->addWidget(PageBox);
    controls->addWidget(BreakdownBox);
    controls->addWidget(CountButton);
    controls->addStretch(1);
    controls->addWidget(ExportButton);
    controls->addWidget(PdfButton);
    controls->addWidget(PrintButton);
    controls->addWidget(CloseButton);

    auto* tablePart = new QWidget(this);
    auto* tableLayout = new QVBoxLayout(tablePart);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(TitleLabel);
    tableLayout->addWidget(TableGrid, 1);
    tableLayout->addWidget(SummaryLabel);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(tablePart);
    splitter->addWidget(ChartTabs);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(splitter, 1);

    // A page change only enables or disables the protection breakdown; the new page counts from
    // the next Calculate.
    connect(PageBox, &QComboBox::currentIndexChanged, this, &TStatisticsForm::PageBoxChange);
    connect(IntervalButton, &QToolButton::clicked, this, &TStatisticsForm::IntervalButtonClick);
    connect(CountButton, &QPushButton::clicked, this, &TStatisticsForm::Calculate);
    // Monthly figures are read when the monthly tab is first reached after a calculation. Later
    // visits reuse them.
    connect(ChartTabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 0 && calculated_ && !monthlyRead_ && ensureMonthly()) showMonthlyCharts();
    });
    connect(ExportButton, &QPushButton::clicked, this, &TStatisticsForm::ExportButtonClick);
    connect(PdfButton, &QPushButton::clicked, this, &TStatisticsForm::PdfButtonClick);
    connect(PrintButton, &QPushButton::clicked, this, &TStatisticsForm::PrintButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
}

TStatisticsForm::~TStatisticsForm() = default;

void TStatisticsForm::PageBoxChange()
{
    const int species = PageBox->currentData().toInt();
    // Protection figures exist for all pages together, or for a page with a protection column.
    const bool protection = species == kAllSpecies || HasProtectionColumn(species);
    if (auto* model = qobject_cast<QStandardItemModel*>(BreakdownBox->model()))
        if (QStandardItem* item = model->item(ByProtection)) item->setEnabled(protection);
    // A selected protection breakdown that is no longer allowed falls back to causes.
    if (!protection && BreakdownBox->currentIndex() == ByProtection) BreakdownBox->setCurrentIndex(ByCause);
}

StatisticsRequest TStatisticsForm::currentRequest() const
{
    StatisticsRequest request;
    request.intervalStart = intervalStart_;
    request.intervalEnd = intervalEnd_;
    request.species = PageBox->currentData().toInt();
    const int entry = BreakdownBox->currentIndex();
    // The repeated-outages entry requests the element breakdown. Its rows are filtered later, in
    // showResult.
    request.breakdown = entry == RepeatedOutages ? StatisticsBreakdown::Element : StatisticsBreakdown(entry);
    return request;
}

bool TStatisticsForm::repeatedView() const { return BreakdownBox->currentIndex() == RepeatedOutages; }

bool TStatisticsForm::Calculate()
{
    const StatisticsRequest request = currentRequest();
    try {
        // result_ is replaced only on success. After a failure the previous table and flags stay
        // as they were.
        result_ = ReadStatistics(session_, request);
    } catch (const DbError& error) {
        dialogs().message(this, kErrorCaption, QStringLiteral("Не удалось рассчитать статистику: ") + error.message(),
                          MessageIcon::Error, MessageButton::Ok);
        return false;
    }
    calculated_ = true;
    // A monthly breakdown doubles as the monthly chart data, so no second read is needed.
    monthlyRead_ = request.breakdown == StatisticsBreakdown::Month;
    if (monthlyRead_) monthly_ = result_;
    // The repeated view is fixed at calculation, so exports match the table even if the combo box
    // changes later.
    shownRepeated_ = repeatedView();
    showResult();
    // Monthly charts are drawn right away only when their tab is the current one.
    if (ChartTabs->currentIndex() == 0 && ensureMonthly()) showMonthlyCharts();
    return true;
}

bool TStatisticsForm::ensureMonthly()
{
    if (monthlyRead_) return true;
    // The month request copies the last computed request, not the current controls.
    StatisticsRequest byMonth = result_.request;
    byMonth.breakdown = StatisticsBreakdown::Month;
    try {
        monthly_ = ReadStatistics(session_, byMonth);
    } catch (const DbError& error) {
        dialogs().message(this, kErrorCaption, QStringLiteral("Не удалось рассчитать статистику: ") + error.message(),
                          MessageIcon::Error, MessageButton::Ok);
        return false;
    }
    monthlyRead_ = true;
    return true;
}

void TStatisticsForm::showMonthlyCharts()
{
    replaceChart(UndersupplyChartView, BuildMonthlyChart(monthly_, MonthlyFigure::Undersupply));
    replaceChart(OutagesChartView, BuildMonthlyChart(monthly_, MonthlyFigure::Outages));
}

void TStatisticsForm::showResult()
{
    // In the repeated view, only the elements returned by RepeatedElements are shown and charted.
    const QVector<StatisticsRow> rows = shownRepeated_ ? RepeatedElements(result_) : result_.rows;
    TitleLabel->setText(StatisticsTitle(result_.request, shownRepeated_));
    FillStatisticsGrid(*TableGrid, StatisticsCaptions(result_.request), StatisticsRowTexts(result_, rows));
    SummaryLabel->setText(StatisticsSummary(result_));
    FillStatisticsGrid(*ErrorGrid, ReversedCaptions(), ReversedRowTexts(result_));
    // Tab 2's text carries the number of reversed rows.
    ChartTabs->setTabText(2, QStringLiteral("Ошибки (%1)").arg(result_.reversed.size()));

    // Charts of an earlier table are not left standing beside this one.
    replaceChart(UndersupplyChartView, new QChart);
    replaceChart(OutagesChartView, new QChart);
    // The share chart is built at once from the rows shown. The monthly views stay empty until
    // showMonthlyCharts runs.
    replaceChart(ShareChartView, BuildShareChart(result_, rows, ShareChartTitle(result_.request)));
}

void TStatisticsForm::IntervalButtonClick()
{
    // The interval dialog works on the session's interval; the register's is
    // put back afterwards, so that only this window's interval changes.
    SessionState& state = session();
    const DayDate registerStart = state.IntervalStart, registerEnd = state.IntervalEnd;
    state.IntervalStart = intervalStart_;
    state.IntervalEnd = intervalEnd_;
    // The dialog is created on first use and kept for later clicks.
    if (!intervalDlg_) intervalDlg_ = std::make_unique<TIntervalDlg>(IntervalButton, this);
    dialogs().showModal(*intervalDlg_);
    // Whatever the dialog left in the session becomes this window's interval; it is used at the
    // next Calculate.
    intervalStart_ = state.IntervalStart;
    intervalEnd_ = state.IntervalEnd;
    state.IntervalStart = registerStart;
    state.IntervalEnd = registerEnd;
}

bool TStatisticsForm::requireFigures()
{
    // Any successful calculation, even one whose controls have since changed, is enough.
    if (calculated_) return true;
    dialogs().message(this, kApplicationTitle, QStringLiteral("Сначала рассчитайте статистику."), MessageIcon::None,
                      MessageButton::Ok);
    return false;
}

void TStatisticsForm::ExportButtonClick()
{
    if (!requireFigures()) return;
    QString type;
    const QString chosen =
        dialogs().saveFileName(this, QStringLiteral("Сохранить в Excel"), QString(), WorkbookFilterText(), &type);
    if (chosen.isEmpty()) return;
    const XlsSheet sheet = BuildStatisticsSheet(result_, shownRepeated_);
    const WorkbookKind kind = ChosenWorkbookKind(chosen, type);
    const QString path = WorkbookPath(chosen, kind);
    QString error;
    const bool written =
        kind == WorkbookKind::Xlsx ? WriteXlsxWorkbook(path, sheet, &error) : WriteXlsWorkbook(path, sheet, &error);
    if (!written) dialogs().message(this, kErrorCaption, error, MessageIcon::Error, MessageButton::Ok);
}

void TStatisticsForm::PdfButtonClick()
{
    if (!requireFigures()) return;
    QString path =
        dialogs().saveFileName(this, QStringLiteral("Сохранить в PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return;
    // A name without a .pdf ending, in any letter case, gets one appended.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    QString error;
    // The monthly figures are read only after a file is chosen. A failed read has already been
    // reported by ensureMonthly.
    if (!ensureMonthly()) return;
    if (!WriteStatisticsPdf(path, result_, monthly_, shownRepeated_, &error))
        dialogs().message(this, kErrorCaption, error, MessageIcon::Error, MessageButton::Ok);
}

void TStatisticsForm::PrintButtonClick()
{
    if (!requireFigures()) return;
    // High resolution gives the device dpi that RenderChart converts to points.
    QPrinter printer(QPrinter::HighResolution);
    if (!dialogs().printDialog(this, printer)) return;
    QString error;
    if (!ensureMonthly()) return;
    if (!PrintStatistics(printer, result_, monthly_, shownRepeated_, &error))
        dialogs().message(this, kErrorCaption, error, MessageIcon::Error, MessageButton::Ok);
}
