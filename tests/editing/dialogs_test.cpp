// The date, time and interval dialogs driven offscreen.

#include "session/session_state.h"
#include "editing/editing_fixture.h"
#include "editing/forms/dat_dlg.h"
#include "editing/forms/date_field.h"
#include "editing/forms/digit_mask_edit.h"
#include "editing/forms/edi_form.h"
#include "editing/forms/interval_dlg.h"
#include "editing/forms/tim_dlg.h"
#include "editing/interval_rules.h"
#include "editing/typed_date_time.h"
#include "support/scripted_dialogs.h"
#include "support/typing.h"

#include <gtest/gtest.h>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Builds an entry form over a local record and editing state, with its own date and time dialogs
// wired in. The unique_ptrs are declared form first, so the dialogs are destroyed before the form
// they were made with.
class PickerDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TEdiForm>(LocalStation(record, state));
        datDlg = std::make_unique<TDatDlg>(form.get());
        timDlg = std::make_unique<TTimDlg>(form.get());
        form->DatDlg = datDlg.get();
        form->TimDlg = timDlg.get();
    }

    // Clicks the form's date or time button and runs callback in the dialog it opens.
    template <typename Dialog>
    void open(int number, const char* dialogName, std::function<void(Dialog&)> callback)
    {
        ScriptedDialogs dialogs;
        dialogs->expectModal(QLatin1String(dialogName), [&](QDialog& dialog) {
            callback(static_cast<Dialog&>(dialog));
            return dialog.result();
        });
        form->dateTimeButton(number)->click();
    }

    Undersupply record;
    EditingState state;
    std::unique_ptr<TEdiForm> form;
    std::unique_ptr<TDatDlg> datDlg;
    std::unique_ptr<TTimDlg> timDlg;
};

TEST_F(PickerDialogs, DateDialogStartsFromTheCaptionOrToday)
{
    // With no caption on button 1 the picker starts at today, and cancel leaves the caption empty.
    open<TDatDlg>(1, "DatDlg", [](TDatDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Установка даты"));
        EXPECT_EQ(dialog.DateTimePicker1->date(), QDate::currentDate());
        dialog.CancelBtn->click();
    });
    EXPECT_EQ(form->Button1->text(), QString());

    form->Button3->setText(QStringLiteral("05.03.07"));
    // The caption "05.03.07" is read day first with a two-digit year, giving 5 March 2007.
    open<TDatDlg>(3, "DatDlg", [](TDatDlg& dialog) {
        EXPECT_EQ(dialog.DateTimePicker1->date(), QDate(2007, 3, 5));
        dialog.DateTimePicker1->setDate(QDate(2008, 2, 29));
        dialog.OKBtn->click();
    });
    // The form records which button opened the picker and that button's caption before the change;
    // button 1 is untouched.
    EXPECT_EQ(form->PickerButton, 3);
    EXPECT_EQ(form->PickerText, QStringLiteral("05.03.07"));
    EXPECT_EQ(form->Button3->text(), QStringLiteral("29.02.08"));
    EXPECT_EQ(form->Button1->text(), QString());

    // BitBtn1 clears the caption of the button that opened the dialog.
    open<TDatDlg>(3, "DatDlg", [](TDatDlg& dialog) { dialog.BitBtn1->click(); });
    EXPECT_EQ(form->Button3->text(), QString());
}

// Dates typed over the date the dialog shows: the caption they give, or the
// message that refuses them while the dialog stays open.
TEST_F(PickerDialogs, DateDialogReadsTypedDatesOrRefusesThem)
{
    const int year = QDate::currentDate().year();
    // The current year's last two digits (2007 gives "07") are expected for a date typed without a
    // year.
    const QString thisYear = QString::number(year % 100).rightJustified(2, QLatin1Char('0'));
    // Traced: "1.2.25" pads to "01.02.25" and a four-digit year shortens to two. "31.02.25", a
    // one- or three-digit year and month 13 are refused.
    const struct {
        const char* keys;  // "K" is the keypad's decimal key
        QString caption;   // empty: refused
    } cases[] = {
        {"13.12.25", QStringLiteral("13.12.25")},
        {"13.12.2025", QStringLiteral("13.12.25")},
        {"1.2.25", QStringLiteral("01.02.25")},
        {"13K12K25", QStringLiteral("13.12.25")},
        {"13/12/2025", QStringLiteral("13.12.25")},
        {"13.12", QStringLiteral("13.12.") + thisYear},
        {"31.02.25", {}},
        {"13.12.1", {}},
        {"13.12.225", {}},
        {"13.13.25", {}},
        {"\b", {}},                             // the date shown deleted
        {"вчера", QStringLiteral("05.03.07")},  // letters cannot be typed: the date shown stays
    };
    for (const auto& c : cases) {
        // Each case starts from the same caption, so a refused case shows as the caption staying
        // "05.03.07".
        form->Button1->setText(QStringLiteral("05.03.07"));
        open<TDatDlg>(1, "DatDlg", [&](TDatDlg& dialog) {
            TypeKeys(dialog.DateTimePicker1, QString::fromUtf8(c.keys));
            if (c.caption.isEmpty()) {
                ScriptedDialogs inner;
                // The refusal message names the text left in the picker and the current year. It
                // is answered before the check that the dialog is still open.
                inner->expectMessage(kApplicationTitle, DateRefusalText(dialog.DateTimePicker1->text(), year),
                                     MessageButton::Ok);
                dialog.OKBtn->click();
                EXPECT_TRUE(dialog.isVisible()) << c.keys;
                // Cancel after a refusal, so the caption keeps its earlier value.
                dialog.CancelBtn->click();
            } else {
                dialog.OKBtn->click();
                EXPECT_FALSE(dialog.isVisible()) << c.keys;
            }
        });
        EXPECT_EQ(form->Button1->text(), c.caption.isEmpty() ? QStringLiteral("05.03.07") : c.caption) << c.keys;
    }
}

TEST_F(PickerDialogs, DateDialogCalendarPicksADate)
{
    form->Button3->setText(QStringLiteral("05.03.07"));
    open<TDatDlg>(3, "DatDlg", [](TDatDlg& dialog) {
        // The popup calendar starts at the picker's date. Activating a date closes the popup and
        // writes the four-digit-year form into the picker, while the button later gets the
        // two-digit form.
        dialog.DateTimePicker1->showCalendar();
        QCalendarWidget* calendar = dialog.DateTimePicker1->calendar();
        EXPECT_EQ(calendar->selectedDate(), QDate(2007, 3, 5));
        calendar->setSelectedDate(QDate(2007, 3, 9));
        emit calendar->activated(QDate(2007, 3, 9));
        EXPECT_FALSE(calendar->isVisible());
        EXPECT_EQ(dialog.DateTimePicker1->text(), QStringLiteral("09.03.2007"));
        dialog.OKBtn->click();
    });
    EXPECT_EQ(form->Button3->text(), QStringLiteral("09.03.07"));
}

TEST_F(PickerDialogs, TimeDialogStartsFromTheCaption)
{
    open<TTimDlg>(2, "TimDlg", [](TTimDlg& dialog) {
        // With an empty caption the field starts at 00:00, all selected, so typed digits replace
        // it and "9:30" gives "09:30".
        EXPECT_EQ(dialog.MaskEdit1->fieldText(), QStringLiteral("00:00"));
        EXPECT_TRUE(dialog.MaskEdit1->hasSelectedText());  // typing replaces it
        QTest::keyClicks(dialog.MaskEdit1, QStringLiteral("9:30"));
        dialog.OKBtn->click();
    });
    EXPECT_EQ(form->Button2->text(), QStringLiteral("09:30"));

    // A caption already set is shown unchanged, and cancel keeps it.
    form->Button4->setText(QStringLiteral("09:30"));
    open<TTimDlg>(4, "TimDlg", [](TTimDlg& dialog) {
        EXPECT_EQ(dialog.MaskEdit1->fieldText(), QStringLiteral("09:30"));
        dialog.CancelBtn->click();
    });
    EXPECT_EQ(form->Button4->text(), QStringLiteral("09:30"));

    open<TTimDlg>(2, "TimDlg", [](TTimDlg& dialog) { dialog.BitBtn1->click(); });
    EXPECT_EQ(form->Button2->text(), QString());
}

// Times typed after a click anywhere in the field: the caption they give, or
// the message that refuses them while the dialog stays open.
TEST_F(PickerDialogs, TimeDialogReadsTypedTimesOrRefusesThem)
{
    // The hour may take one digit, and four digits alone fill hours and minutes. A single minute
    // digit, hour 25 and minute 60 are refused.
    const struct {
        const char* keys;     // "K" is the keypad's decimal key
        const char* caption;  // nullptr: refused
    } cases[] = {
        {"7:05", "07:05"},  {"07:05", "07:05"}, {"7.05", "07:05"},  {"7K05", "07:05"}, {"0705", "07:05"},
        {"23:59", "23:59"}, {"0:00", "00:00"},  {"25:00", nullptr}, {"7:60", nullptr}, {"7:5", nullptr},
    };
    for (const auto& c : cases) {
        // Each case is typed twice: from where the dialog leaves the cursor, and after a click
        // inside the minutes. Both must give the same caption.
        for (bool clickFirst : {false, true}) {
            // Cleared each time, so a refused case shows as an empty caption.
            form->Button2->setText(QString());
            open<TTimDlg>(2, "TimDlg", [&](TTimDlg& dialog) {
                if (clickFirst) ClickAt(dialog.MaskEdit1, dialog.MaskEdit1->width() * 2 / 3);  // in the minutes
                TypeKeys(dialog.MaskEdit1, QString::fromUtf8(c.keys));
                if (!c.caption) {
                    ScriptedDialogs inner;
                    // The message quotes the field text as typed, and the dialog must stay open
                    // until cancel.
                    inner->expectMessage(kApplicationTitle, TimeRefusalText(dialog.MaskEdit1->fieldText()),
                                         MessageButton::Ok);
                    dialog.OKBtn->click();
                    EXPECT_TRUE(dialog.isVisible()) << c.keys;
                    dialog.CancelBtn->click();
                } else {
                    dialog.OKBtn->click();
                }
            });
            EXPECT_EQ(form->Button2->text(), QString::fromUtf8(c.caption ? c.caption : "")) << c.keys;
        }
    }
}

// The dialog reads and writes the global session, so SetUp saves it and TearDown restores it. The
// interval starts as the whole of StartYear 2007, and the dialog is shown modelessly so tests
// click its buttons directly.
class IntervalDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = session();
        session().StartYear = 2007;
        session().IntervalStart = at(2007, 1, 1);
        session().IntervalEnd = at(2008, 1, 1);
        button.setText(QStringLiteral("С начала 2007 года"));
        dialog = std::make_unique<TIntervalDlg>(&button);
        dialog->show();
    }
    void TearDown() override { session() = saved; }

    // Changes only the calendar selection; no interval value changes until a button is pressed.
    void pickDate(const QDate& date) { dialog->MonthCalendar1->setSelectedDate(date); }

    // The first and last minute the register reads, "DD.MM.YYYY hh:mm".
    static std::string bounds()
    {
        const auto minute = [](DayDate moment) {
            return day_date::formatLong(moment) + QLatin1Char(' ') + day_date::formatTime(moment);
        };
        return (minute(IntervalFirstMoment(session().IntervalStart)) + QStringLiteral(" - ") +
                minute(IntervalLastMoment(session().IntervalEnd)))
            .toStdString();
    }

    SessionState saved;
    QToolButton button;
    std::unique_ptr<TIntervalDlg> dialog;
};

TEST_F(IntervalDialog, StartsFromTheButtonCaptionAndToday)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Установка интервала выборки"));
    // The strip starts as a copy of the interval button's caption.
    EXPECT_EQ(dialog->Panel1_1->text(), QStringLiteral("С начала 2007 года"));
    EXPECT_EQ(dialog->MonthCalendar1->selectedDate(), QDate::currentDate());
    // The dialog is at least the client size it declares.
    EXPECT_GE(dialog->width(), TIntervalDlg::kClientWidth);
    EXPECT_GE(dialog->height(), TIntervalDlg::kClientHeight);
}

TEST_F(IntervalDialog, SameDayIsRefusedAndTheDialogStaysOpen)
{
    // Start and end both fall on 5 March. The end, 05:59 of that day, comes before the start at
    // 06:00, so the apply is refused and the message carries the strip text.
    pickDate(QDate(2007, 3, 5));
    dialog->SpeedButton1->click();
    dialog->SpeedButton2->click();
    EXPECT_EQ(dialog->Panel1_1->text(), QStringLiteral("За 05.03.07 06:00 - 05.03.07 05:59"));
    ScriptedDialogs dialogs;
    dialogs->expectMessage(kApplicationTitle,
                           QStringLiteral("Неправильный интервал выборки: За 05.03.07 06:00 - 05.03.07 05:59"),
                           MessageButton::Ok);
    dialog->SpeedButton4->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(button.text(), QStringLiteral("С начала 2007 года"));
    // The refused interval stays in force while the dialog is open.
    EXPECT_EQ(session().IntervalStart, at(2007, 3, 5));
    EXPECT_EQ(session().IntervalEnd, at(2007, 3, 5));
}

TEST_F(IntervalDialog, ApplyCopiesTheStripToTheButton)
{
    pickDate(QDate(2007, 3, 5));
    dialog->SpeedButton1->click();
    EXPECT_EQ(session().IntervalStart, at(2007, 3, 5));  // at once, before any apply
    pickDate(QDate(2007, 4, 1));
    dialog->SpeedButton2->click();
    // Apply closes the dialog and copies the strip to the button.
    dialog->SpeedButton4->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(button.text(), QStringLiteral("За 05.03.07 06:00 - 01.04.07 05:59"));
    EXPECT_EQ(bounds(), "05.03.2007 06:00 - 01.04.2007 05:59");

    // Shown again, the dialog keeps the applied strip and the last picked date.
    dialog->show();
    EXPECT_EQ(dialog->Panel1_1->text(), button.text());  // the strip persists
    EXPECT_EQ(dialog->MonthCalendar1->selectedDate(), QDate(2007, 4, 1));
}

// Pressed one after another: what each button selects, to the minute.  A date
// chosen as the end stands for 05:59 of that day; a year runs to 05:59 of
// 1 January of the next, so that 31 December is a whole dispatch day of it.
TEST_F(IntervalDialog, EachButtonSelectsItsMinutes)
{
    const struct {
        // A pointer to member, so each case names which of the dialog's buttons to press.
        QToolButton* TIntervalDlg::*button;
        QDate calendar;
        const char* strip;
        const char* bounds;
    } cases[] = {
        {&TIntervalDlg::SpeedButton1,
         {2007, 3, 5},
         "За 05.03.07 06:00 - 01.01.08 05:59",
         "05.03.2007 06:00 - 01.01.2008 05:59"},
        {&TIntervalDlg::SpeedButton2,
         {2007, 12, 31},
         "За 05.03.07 06:00 - 31.12.07 05:59",
         "05.03.2007 06:00 - 31.12.2007 05:59"},
        {&TIntervalDlg::SpeedButton3, {2007, 12, 31}, "С начала 2007 года", "01.01.2007 06:00 - 01.01.2008 05:59"},
        {&TIntervalDlg::SpeedButton3, {2006, 6, 15}, "За весь 2006 год", "01.01.2006 06:00 - 01.01.2007 05:59"},
        {&TIntervalDlg::SpeedButton3, {2004, 2, 29}, "За весь 2004 год", "01.01.2004 06:00 - 01.01.2005 05:59"},
        {&TIntervalDlg::SpeedButton3, {1999, 1, 1}, "За весь 1999 год", "01.01.1999 06:00 - 01.01.2000 05:59"},
        {&TIntervalDlg::SpeedButton2,
         {1999, 12, 31},
         "За 01.01.99 06:00 - 31.12.99 05:59",
         "01.01.1999 06:00 - 31.12.1999 05:59"},
    };
    // Cases run in order on one dialog, each keeping what the previous one set. The first sets
    // only the start and leaves the fixture's end of 01.01.08. The last sets only the end, after
    // 1999's whole year set the start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strip);
        // For the whole-year button the strip text for StartYear 2007 differs from the text for
        // other years. Both select 06:00 of 1 January to 05:59 of the next 1 January.
        pickDate(c.calendar);
        (dialog.get()->*c.button)->click();
        EXPECT_EQ(dialog->Panel1_1->text(), QString::fromUtf8(c.strip));
        EXPECT_EQ(bounds(), c.bounds);
        // Whole-year presses also store the picked calendar date in the session's SelYear,
        // SelMonth and SelDay.
        if (c.button == &TIntervalDlg::SpeedButton3) {
            EXPECT_EQ(session().SelYear, c.calendar.year());
            EXPECT_EQ(session().SelMonth, c.calendar.month());
            EXPECT_EQ(session().SelDay, c.calendar.day());
        }
    }
    // Apply copies the last strip to the button.
    dialog->SpeedButton4->click();
    EXPECT_EQ(button.text(), QStringLiteral("За 01.01.99 06:00 - 31.12.99 05:59"));
}

// November is applied; the dialog is opened again, a button pressed, and the
// dialog left without applying, in each of the three ways: the interval read
// next is November again, as the interval button still says.
TEST_F(IntervalDialog, CancelPutsBackTheIntervalInForce)
{
    pickDate(QDate(2025, 11, 1));
    dialog->SpeedButton1->click();
    pickDate(QDate(2025, 11, 30));
    dialog->SpeedButton2->click();
    dialog->SpeedButton4->click();
    const QString november = QStringLiteral("За 01.11.25 06:00 - 30.11.25 05:59");
    ASSERT_EQ(button.text(), november);
    // Snapshot of the applied November interval, compared after every way of leaving.
    const SessionState inForce = session();

    const struct {
        const char* way;
        std::function<void(TIntervalDlg&)> leave;
    } ways[] = {
        {"the cancel button", [](TIntervalDlg& d) { d.SpeedButton5->click(); }},
        {"the window's close", [](TIntervalDlg& d) { d.close(); }},
        {"Esc",
         [](TIntervalDlg& d) {
             // Wherever the focus is in the dialog (the calendar when it opens).
             QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape);
         }},
    };
    const struct {
        const char* press;
        std::function<void(TIntervalDlg&)> act;
    } presses[] = {
        {"start date", [](TIntervalDlg& d) { d.SpeedButton1->click(); }},
        {"end date", [](TIntervalDlg& d) { d.SpeedButton2->click(); }},
        {"whole year", [](TIntervalDlg& d) { d.SpeedButton3->click(); }},
        {"a refused apply",
         [](TIntervalDlg& d) {
             // Start and end fall on one day, so the apply is refused as in the same-day test and
             // the dialog stays open.
             d.SpeedButton1->click();
             d.SpeedButton2->click();
             ScriptedDialogs dialogs;
             dialogs->expectMessageContaining(kApplicationTitle, kBadIntervalPrefix, MessageButton::Ok);
             d.SpeedButton4->click();
         }},
    };
    // Each of the three ways of leaving is tried after each of the four presses, giving twelve
    // rounds on one dialog.
    for (const auto& way : ways) {
        for (const auto& press : presses) {
            SCOPED_TRACE(std::string(press.press) + ", left by " + way.way);
            dialog->show();
            // Focus starts on the calendar, where the Esc way sends its key.
            dialog->MonthCalendar1->setFocus();
            // A date in another year, so any press that leaked into the session would differ from
            // November.
            pickDate(QDate(2024, 6, 15));
            press.act(*dialog);
            ASSERT_TRUE(dialog->isVisible());
            way.leave(*dialog);
            EXPECT_FALSE(dialog->isVisible());
            // Every way must reject the dialog and put back the session values, the button caption
            // and the strip.
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
            EXPECT_EQ(session().IntervalStart, inForce.IntervalStart);
            EXPECT_EQ(session().IntervalEnd, inForce.IntervalEnd);
            EXPECT_EQ(session().SelYear, inForce.SelYear);
            EXPECT_EQ(session().SelMonth, inForce.SelMonth);
            EXPECT_EQ(session().SelDay, inForce.SelDay);
            EXPECT_EQ(button.text(), november);
            EXPECT_EQ(dialog->Panel1_1->text(), november);
        }
    }
}

TEST_F(IntervalDialog, YearArrowsTurnTheCalendar)
{
    pickDate(QDate(2003, 2, 28));
    // Forward a year from 28 February 2003 is expected at 29 February 2004, and back again at 28
    // February 2003.
    dialog->SpeedButton7->click();
    EXPECT_EQ(dialog->MonthCalendar1->selectedDate(), QDate(2004, 2, 29));
    EXPECT_EQ(dialog->MonthCalendar1->yearShown(), 2004);  // the calendar turns with it
    dialog->SpeedButton6->click();
    EXPECT_EQ(dialog->MonthCalendar1->selectedDate(), QDate(2003, 2, 28));
}

}  // namespace
