#pragma once
// The statistics window ("Статистика отключений"): the interval (chosen with
// the interval dialog), the page and the breakdown; the table of counts,
// durations, undersupply and shares computed by the database; the monthly
// bar charts, the share pie and the list of erroneous outages; export to
// .xls/.xlsx and PDF, and printing.

#include "platform/day_date.h"
#include "statistics/statistics_result.h"

#include <QDialog>
#include <memory>

class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class DbSession;
class StringGrid;
class TIntervalDlg;

class TStatisticsForm : public QDialog {
    Q_OBJECT

public:
    // The interval starts as the register's (dates and the interval button's
    // caption); choosing another here leaves the register's as it was.
    TStatisticsForm(DbSession& session, DayDate intervalStart, DayDate intervalEnd, const QString& intervalCaption,
                    QWidget* parent = nullptr);
    ~TStatisticsForm() override;

    // Entries of BreakdownBox, in order; the last is the repeated-outages view
    // (elements switched off three times or more).  The protection entry is
    // offered on the pages whose grid has a protection column, and on all.
    enum BreakdownEntry { ByGroup, ByRes, ByMonth, ByCause, ByElement, ByProtection, RepeatedOutages };

    QToolButton* IntervalButton = nullptr;
    QComboBox* PageBox = nullptr;       // "Все страницы", then the six pages
    QComboBox* BreakdownBox = nullptr;  // BreakdownEntry
    QPushButton* CountButton = nullptr;
    QPushButton* ExportButton = nullptr;
    QPushButton* PdfButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* CloseButton = nullptr;
    StringGrid* TableGrid = nullptr;
    QTabWidget* ChartTabs = nullptr;
    QChartView* UndersupplyChartView = nullptr;
    QChartView* OutagesChartView = nullptr;
    QChartView* ShareChartView = nullptr;
    StringGrid* ErrorGrid = nullptr;
    QLabel* TitleLabel = nullptr;
    QLabel* SummaryLabel = nullptr;

    DayDate intervalStart() const { return intervalStart_; }
    DayDate intervalEnd() const { return intervalEnd_; }
    // The figures on screen (valid after a successful Calculate).  The
    // monthly table is read only when its charts are shown, printed or saved.
    bool calculated() const { return calculated_; }
    const StatisticsResult& result() const { return result_; }
    const StatisticsResult& monthly() const { return monthly_; }
    bool monthlyRead() const { return monthlyRead_; }

public slots:
    // Reads the statistics for the controls' choice; a database failure is
    // shown and leaves the previous figures.
    bool Calculate();
    void IntervalButtonClick();
    void ExportButtonClick();
    void PdfButtonClick();
    void PrintButtonClick();

private:
    StatisticsRequest currentRequest() const;
    bool repeatedView() const;
    void PageBoxChange();
    void showResult();
    // Reads the monthly table of the figures on screen when it is not read
    // yet; a database failure is shown and answers false.
    bool ensureMonthly();
    void showMonthlyCharts();
    bool requireFigures();

    DbSession& session_;
    DayDate intervalStart_;
    DayDate intervalEnd_;
    std::unique_ptr<TIntervalDlg> intervalDlg_;
    StatisticsResult result_;
    StatisticsResult monthly_;
    bool monthlyRead_ = false;
    bool calculated_ = false;
    bool shownRepeated_ = false;
};
