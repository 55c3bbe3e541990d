/*
 * Builds the selection-interval dialog and keeps the session's interval in step with its buttons.
 * The start, end and whole-year buttons write the calendar's selected date into the session state
 * at once and rewrite the strip, while the year arrows only turn the calendar. showEvent takes a
 * snapshot of the interval, the date parts and the strip each time the dialog is opened, and
 * reject writes that snapshot back. Changes therefore stand only through apply, which refuses a
 * start not before the end and copies the strip to the main window's interval button.
 */
#include "editing/forms/interval_dlg.h"

#include "session/session_state.h"
#include "editing/forms/interval_icons.h"
#include "editing/interval_rules.h"
#include "platform/ui/dialog_service.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Flat (auto-raised) tool button with a tooltip and a 24 by 24 icon, the size intervalIcon draws
// its pixmaps at.
QToolButton* MakeFlatButton(const QString& name, const QString& hint, IntervalIcon icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setIcon(intervalIcon(icon));
    button->setIconSize(QSize(24, 24));
    return button;
}

// Filling the background is what makes the palette's Window colour show; without
// setAutoFillBackground a plain frame or label is not painted in it.
void Paint(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A white strip holding a year arrow on a navy square.
QFrame* ArrowStrip(const QString& name, QToolButton* arrow, QWidget* parent)
{
    auto* strip = new QFrame(parent);
    strip->setObjectName(name);
    Paint(strip, Qt::white);
    auto* layout = new QVBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretches above and below keep the arrow centred vertically while the calendar beside it
    // sets the strip's height.
    layout->addStretch(1);
    layout->addWidget(arrow);
    layout->addStretch(1);
    arrow->setParent(strip);
    // Not auto-raised, so the arrow always shows as a framed button; the button and its icon are
    // both 20 by 20, so the navy square fills it.
    arrow->setAutoRaise(false);
    arrow->setFixedSize(20, 20);
    arrow->setIconSize(QSize(20, 20));
    return strip;
}

// The calendar's selected day as a DayDate, the type the session interval is kept in.
DayDate CalendarDate(const QCalendarWidget* calendar) { return day_date::fromQDate(calendar->selectedDate()); }

// Selects a date and turns the calendar to its month.
void ShowCalendarDate(QCalendarWidget* calendar, DayDate date)
{
    const QDate shown = day_date::toQDate(date);
    calendar->setSelectedDate(shown);
    calendar->setCurrentPage(shown.year(), shown.month());
}

}  // namespace

TIntervalDlg::TIntervalDlg(QAbstractButton* intervalButton, QWidget* parent)
    : QDialog(parent), intervalButton_(intervalButton)
{
    setObjectName(QStringLiteral("IntervalDlg"));
    setWindowTitle(QStringLiteral("Установка интервала выборки"));
    // A dialog border without title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    Panel1_1 = new QLabel(this);
    Panel1_1->setObjectName(QStringLiteral("Panel1_1"));
    Panel1_1->setAlignment(Qt::AlignCenter);
    Panel1_1->setFrameShape(QFrame::Panel);
    Panel1_1->setFrameShadow(QFrame::Sunken);
    Panel1_1->setMinimumHeight(22);
    // The strip is a sunken, light-green label whose text names the interval; the date buttons
    // rewrite it.
    Paint(Panel1_1, QColor(213, 255, 213));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    SpeedButton1 = MakeFlatButton(QStringLiteral("SpeedButton1"), QStringLiteral("Начальная дата"),
                                  IntervalIcon::StartDate, Panel1);
    SpeedButton2 =
        MakeFlatButton(QStringLiteral("SpeedButton2"), QStringLiteral("Конечная дата"), IntervalIcon::EndDate, Panel1);
    SpeedButton3 =
        MakeFlatButton(QStringLiteral("SpeedButton3"), QStringLiteral("За весь год"), IntervalIcon::WholeYear, Panel1);
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(2, 0, 2, 0);
    top->addStretch(1);
    for (QToolButton* button : {SpeedButton1, SpeedButton2, SpeedButton3}) top->addWidget(button);
    top->addStretch(1);

    MonthCalendar1 = new QCalendarWidget(this);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MonthCalendar1->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    MonthCalendar1->setFirstDayOfWeek(Qt::Monday);
    MonthCalendar1->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    connect(MonthCalendar1, &QCalendarWidget::clicked, this, &TIntervalDlg::MonthCalendar1Click);
    SpeedButton6 = MakeFlatButton(QStringLiteral("SpeedButton6"), QString(), IntervalIcon::YearBack, this);
    SpeedButton7 = MakeFlatButton(QStringLiteral("SpeedButton7"), QString(), IntervalIcon::YearForward, this);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(ArrowStrip(QStringLiteral("Panel3"), SpeedButton6, this));
    middle->addWidget(MonthCalendar1, 1);
    middle->addWidget(ArrowStrip(QStringLiteral("Panel4"), SpeedButton7, this));

    Panel5 = new QFrame(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    SpeedButton4 =
        MakeFlatButton(QStringLiteral("SpeedButton4"), QStringLiteral("Применить"), IntervalIcon::Apply, Panel5);
    SpeedButton5 =
        MakeFlatButton(QStringLiteral("SpeedButton5"), QStringLiteral("Отменить"), IntervalIcon::Cancel, Panel5);
    auto* bottom = new QHBoxLayout(Panel5);
    bottom->setContentsMargins(2, 0, 2, 0);
    bottom->addStretch(1);
    bottom->addWidget(SpeedButton4);
    bottom->addStretch(1);
    bottom->addWidget(SpeedButton5);
    bottom->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(Panel1_1);
    layout->addWidget(Panel1);
    layout->addLayout(middle, 1);
    layout->addWidget(Panel5);

    connect(SpeedButton1, &QToolButton::clicked, this, &TIntervalDlg::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TIntervalDlg::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TIntervalDlg::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TIntervalDlg::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TIntervalDlg::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TIntervalDlg::SpeedButton6Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TIntervalDlg::SpeedButton7Click);

    // The calendar needs a little more room than the designed client area
    // on some styles; never less than the design.
    const QSize hint = sizeHint();
    // For example, a style hint of 270 by 240 gives a fixed 270 by 245, and the dialog cannot be
    // resized.
    setFixedSize(std::max(hint.width(), kClientWidth), std::max(hint.height(), kClientHeight));
    // Runs last, once the calendar and the strip exist, since it writes into both.
    FormCreate();
}

void TIntervalDlg::FormCreate()
{
    // The calendar opens on today's date, whatever the session interval holds.
    ShowCalendarDate(MonthCalendar1, day_date::today());
    // The strip starts from the interval button's caption, or stays empty when no button was
    // given.
    Panel1_1->setText(intervalButton_ ? intervalButton_->text() : QString());
}

void TIntervalDlg::showStrip()
{
    const SessionState& state = session();
    // The strip is built from the session's interval, not from the calendar, so it names what
    // start and end hold now.
    Panel1_1->setText(IntervalStripText(state.IntervalStart, state.IntervalEnd));
}

void TIntervalDlg::SpeedButton1Click()
{
    // Takes effect in the session at once; only a cancel puts it back.
    session().IntervalStart = CalendarDate(MonthCalendar1);
    showStrip();
}

void TIntervalDlg::SpeedButton2Click()
{
    // Like the start button; an end that is not after the start is refused only on apply.
    session().IntervalEnd = CalendarDate(MonthCalendar1);
    showStrip();
}

void TIntervalDlg::SpeedButton3Click()
{
    SessionState& state = session();
    const QDate date = MonthCalendar1->selectedDate();
    // The selected day's parts are kept in the session state as well, and they are among what a
    // cancel puts back.
    state.SelYear = static_cast<std::uint16_t>(date.year());
    state.SelMonth = static_cast<std::uint16_t>(date.month());
    state.SelDay = static_cast<std::uint16_t>(date.day());
    // The strip is written first, from the year and StartYear; YearInterval then gives the start
    // and end set for the selected year.
    Panel1_1->setText(WholeYearStripText(state.SelYear, state.StartYear));
    const SelectionInterval year = YearInterval(state.SelYear);
    state.IntervalStart = year.start;
    state.IntervalEnd = year.end;
}

void TIntervalDlg::SpeedButton4Click()
{
    const SessionState& state = session();
    // Equal dates are refused too. The message shows the prefix followed by the current strip, and
    // the dialog stays open with the interval as set, so the user can correct it or cancel.
    if (state.IntervalStart >= state.IntervalEnd) {
        dialogs().message(this, kApplicationTitle, kBadIntervalPrefix + Panel1_1->text(), MessageIcon::None,
                          MessageButton::Ok);
        return;
    }
    // The main window's button receives the strip only here; accept does not pass through reject,
    // so the session keeps the new interval.
    if (intervalButton_) intervalButton_->setText(Panel1_1->text());
    accept();
}

void TIntervalDlg::SpeedButton5Click() { reject(); }

void TIntervalDlg::showEvent(QShowEvent* event)
{
    // A window manager's restore is spontaneous: the dialog was already open.
    if (!event->spontaneous()) {
        const SessionState& state = session();
        // Each real opening takes a fresh snapshot, so a cancel returns to the state of this
        // opening, not of an earlier one.
        inForce_ = {state.IntervalStart, state.IntervalEnd, state.SelYear,
                    state.SelMonth,      state.SelDay,      Panel1_1->text()};
    }
    QDialog::showEvent(event);
}

void TIntervalDlg::reject()
{
    // A dialog that is not open has nothing in force to put back.
    if (!isVisible()) return QDialog::reject();
    SessionState& state = session();
    state.IntervalStart = inForce_.start;
    state.IntervalEnd = inForce_.end;
    state.SelYear = inForce_.selYear;
    state.SelMonth = inForce_.selMonth;
    state.SelDay = inForce_.selDay;
    Panel1_1->setText(inForce_.strip);
    QDialog::reject();
}

void TIntervalDlg::SpeedButton6Click()
{
    // The arrows change only the calendar's selected date and page, never the session interval,
    // until a date button is pressed; ShiftYear gets false here for the back arrow and true below
    // for the forward one.
    ShowCalendarDate(MonthCalendar1, ShiftYear(CalendarDate(MonthCalendar1), false));
}

void TIntervalDlg::SpeedButton7Click()
{
    ShowCalendarDate(MonthCalendar1, ShiftYear(CalendarDate(MonthCalendar1), true));
}
