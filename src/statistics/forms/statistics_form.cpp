#include "statistics/forms/statistics_form.h"

#include "app/session_state.h"
#include "editing/forms/interval_dlg.h"
#include "exchange/register_export.h"
#include "exchange/xlsx_writer.h"
#include "platform/sql/db_error.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/string_grid.h"
#include "register/outage_kinds.h"
#include "statistics/forms/statistics_charts.h"
#include "statistics/forms/statistics_print.h"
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
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kErrorCaption = QStringLiteral("Ошибка");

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
    PageBox->addItem(QStringLiteral("Все страницы"), kAllSpecies);
    for (int species = 0; species < kSpeciesCount; ++species) PageBox->addItem(PageCaption(species).trimmed(), species);
    BreakdownBox = new QComboBox(this);
    BreakdownBox->setObjectName(QStringLiteral("BreakdownBox"));
    BreakdownBox->setToolTip(QStringLiteral("Разбивка"));
    BreakdownBox->addItems({QStringLiteral("По ЭС (группам РЭС)"), QStringLiteral("По РЭС"),
                            QStringLiteral("По месяцам"), QStringLiteral("По причинам"), QStringLiteral("По фидерам"),
                            QStringLiteral("Повторные отключения фидеров (3 и более)")});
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

    connect(IntervalButton, &QToolButton::clicked, this, &TStatisticsForm::IntervalButtonClick);
    connect(CountButton, &QPushButton::clicked, this, &TStatisticsForm::Calculate);
    connect(ExportButton, &QPushButton::clicked, this, &TStatisticsForm::ExportButtonClick);
    connect(PdfButton, &QPushButton::clicked, this, &TStatisticsForm::PdfButtonClick);
    connect(PrintButton, &QPushButton::clicked, this, &TStatisticsForm::PrintButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
}

TStatisticsForm::~TStatisticsForm() = default;

StatisticsRequest TStatisticsForm::currentRequest() const
{
    StatisticsRequest request;
    request.intervalStart = intervalStart_;
    request.intervalEnd = intervalEnd_;
    request.species = PageBox->currentData().toInt();
    const int entry = BreakdownBox->currentIndex();
    request.breakdown = entry == RepeatedFeeders ? StatisticsBreakdown::Feeder : StatisticsBreakdown(entry);
    return request;
}

bool TStatisticsForm::repeatedView() const { return BreakdownBox->currentIndex() == RepeatedFeeders; }

bool TStatisticsForm::Calculate()
{
    const StatisticsRequest request = currentRequest();
    StatisticsRequest byMonth = request;
    byMonth.breakdown = StatisticsBreakdown::Month;
    try {
        StatisticsResult result = ReadStatistics(session_, request);
        monthly_ = request.breakdown == StatisticsBreakdown::Month ? result : ReadStatistics(session_, byMonth);
        result_ = std::move(result);
    } catch (const DbError& error) {
        dialogs().message(this, kErrorCaption, QStringLiteral("Не удалось рассчитать статистику: ") + error.message(),
                          MessageIcon::Error, MessageButton::Ok);
        return false;
    }
    calculated_ = true;
    shownRepeated_ = repeatedView();
    showResult();
    return true;
}

void TStatisticsForm::showResult()
{
    const StatisticsBreakdown breakdown = shownRepeated_ ? StatisticsBreakdown::Feeder : result_.request.breakdown;
    const QVector<StatisticsRow> rows = shownRepeated_ ? ::RepeatedFeeders(result_) : result_.rows;
    TitleLabel->setText(StatisticsTitle(result_.request, shownRepeated_));
    FillStatisticsGrid(*TableGrid, StatisticsCaptions(breakdown), StatisticsRowTexts(result_, rows));
    SummaryLabel->setText(StatisticsSummary(result_));
    FillStatisticsGrid(*ErrorGrid, ReversedCaptions(), ReversedRowTexts(result_));
    ChartTabs->setTabText(2, QStringLiteral("Ошибки (%1)").arg(result_.reversed.size()));

    replaceChart(UndersupplyChartView, BuildMonthlyChart(monthly_, MonthlyFigure::Undersupply));
    replaceChart(OutagesChartView, BuildMonthlyChart(monthly_, MonthlyFigure::Outages));
    replaceChart(ShareChartView,
                 BuildShareChart(result_, rows, QStringLiteral("Доли отключений: ") + BreakdownCaption(breakdown)));
}

void TStatisticsForm::IntervalButtonClick()
{
    // The interval dialog works on the session's interval; the register's is
    // put back afterwards, so that only this window's interval changes.
    SessionState& state = session();
    const DayDate registerStart = state.IntervalStart, registerEnd = state.IntervalEnd;
    state.IntervalStart = intervalStart_;
    state.IntervalEnd = intervalEnd_;
    if (!intervalDlg_) intervalDlg_ = std::make_unique<TIntervalDlg>(IntervalButton, this);
    dialogs().showModal(*intervalDlg_);
    intervalStart_ = state.IntervalStart;
    intervalEnd_ = state.IntervalEnd;
    state.IntervalStart = registerStart;
    state.IntervalEnd = registerEnd;
}

bool TStatisticsForm::requireFigures()
{
    if (calculated_) return true;
    dialogs().message(this, kApplicationTitle, QStringLiteral("Сначала рассчитайте статистику."), MessageIcon::None,
                      MessageButton::Ok);
    return false;
}

void TStatisticsForm::ExportButtonClick()
{
    if (!requireFigures()) return;
    const QString chosen = dialogs().saveFileName(this, QStringLiteral("Сохранить в Excel"), QString(),
                                                  QStringLiteral("Excel (*.xls);;") + XlsxFilterText());
    if (chosen.isEmpty()) return;
    const XlsSheet sheet = BuildStatisticsSheet(result_, shownRepeated_);
    QString error;
    const bool written = IsXlsxFileName(chosen) ? WriteXlsxWorkbook(chosen, sheet, &error)
                                                : WriteXlsWorkbook(ExportFileName(chosen), sheet, &error);
    if (!written) dialogs().message(this, kErrorCaption, error, MessageIcon::Error, MessageButton::Ok);
}

void TStatisticsForm::PdfButtonClick()
{
    if (!requireFigures()) return;
    QString path =
        dialogs().saveFileName(this, QStringLiteral("Сохранить в PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    QString error;
    if (!WriteStatisticsPdf(path, result_, monthly_, shownRepeated_, &error))
        dialogs().message(this, kErrorCaption, error, MessageIcon::Error, MessageButton::Ok);
}

void TStatisticsForm::PrintButtonClick()
{
    if (!requireFigures()) return;
    QPrinter printer(QPrinter::HighResolution);
    if (!dialogs().printDialog(this, printer)) return;
    QString error;
    if (!PrintStatistics(printer, result_, monthly_, shownRepeated_, &error))
        dialogs().message(this, kErrorCaption, error, MessageIcon::Error, MessageButton::Ok);
}
