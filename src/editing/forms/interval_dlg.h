#pragma once
// TIntervalDlg, "Установка интервала выборки": sets the selection interval
// (IntervalStart and IntervalEnd of the session state) as its buttons are
// pressed, and on apply gives the main window's interval button the strip's
// text.  Cancelling (its own cancel button, Esc or the window's close) puts
// back the interval that was in force when it opened, so the interval read is
// always the one the interval button names.

#include "platform/day_date.h"

#include <QDialog>
#include <QString>
#include <cstdint>

class QAbstractButton;
class QCalendarWidget;
class QFrame;
class QLabel;
class QToolButton;

class TIntervalDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 253;
    static constexpr int kClientHeight = 245;

    // intervalButton: the main window's SpeedButton2_1, whose caption the
    // strip starts from and receives on apply.
    explicit TIntervalDlg(QAbstractButton* intervalButton, QWidget* parent = nullptr);

    QLabel* Panel1_1 = nullptr;  // the strip naming the interval
    QFrame* Panel1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;  // "Начальная дата"
    QToolButton* SpeedButton2 = nullptr;  // "Конечная дата"
    QToolButton* SpeedButton3 = nullptr;  // "За весь год"
    QCalendarWidget* MonthCalendar1 = nullptr;
    QToolButton* SpeedButton6 = nullptr;  // one year back
    QToolButton* SpeedButton7 = nullptr;  // one year forward
    QFrame* Panel5 = nullptr;
    QToolButton* SpeedButton4 = nullptr;  // "Применить"
    QToolButton* SpeedButton5 = nullptr;  // "Отменить"

    // Every way of cancelling ends here: the interval, the date parts and the
    // strip go back to what they were when the dialog was shown.
    void reject() override;

public slots:
    void FormCreate();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void MonthCalendar1Click() {}

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What the buttons change before apply, as it was when the dialog opened.
    struct InForce {
        DayDate start = 0, end = 0;
        std::uint16_t selYear = 0, selMonth = 0, selDay = 0;
        QString strip;
    };

    void showStrip();
    QAbstractButton* intervalButton_;
    InForce inForce_;
};
