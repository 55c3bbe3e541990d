// The date, time and interval dialogs driven offscreen.

#include "app/session_state.h"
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
    open<TDatDlg>(1, "DatDlg", [](TDatDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Установка даты"));
        EXPECT_EQ(dialog.DateTimePicker1->date(), QDate::currentDate());
        dialog.CancelBtn->click();
    });
    EXPECT_EQ(form->Button1->text(), QString());

    form->Button3->setText(QStringLiteral("05.03.07"));
    open<TDatDlg>(3, "DatDlg", [](TDatDlg& dialog) {
        EXPECT_EQ(dialog.DateTimePicker1->date(), QDate(2007, 3, 5));
        dialog.DateTimePicker1->setDate(QDate(2008, 2, 29));
        dialog.OKBtn->click();
    });
    EXPECT_EQ(form->PickerButton, 3);
    EXPECT_EQ(form->PickerText, QStringLiteral("05.03.07"));
    EXPECT_EQ(form->Button3->text(), QStringLiteral("29.02.08"));
    EXPECT_EQ(form->Button1->text(), QString());

    open<TDatDlg>(3, "DatDlg", [](TDatDlg& dialog) { dialog.BitBtn1->click(); });
    EXPECT_EQ(form->Button3->text(), QString());
}

// Dates typed over the date the dialog shows: the caption they give, or the
// message that refuses them while the dialog stays open.
TEST_F(PickerDialogs, DateDialogReadsTypedDatesOrRefusesThem)
{
    const int year = QDate::currentDate().year();
    const QString thisYear = QString::number(year % 100).rightJustified(2, QLatin1Char('0'));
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
        form->Button1->setText(QStringLiteral("05.03.07"));
        open<TDatDlg>(1, "DatDlg", [&](TDatDlg& dialog) {
            TypeKeys(dialog.DateTimePicker1, QString::fromUtf8(c.keys));
            if (c.caption.isEmpty()) {
                ScriptedDialogs inner;
                inner->expectMessage(kApplicationTitle, DateRefusalText(dialog.DateTimePicker1->text(), year),
                                     MessageButton::Ok);
                dialog.OKBtn->click();
                EXPECT_TRUE(dialog.isVisible()) << c.keys;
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
        EXPECT_EQ(dialog.MaskEdit1->fieldText(), QStringLiteral("00:00"));
        EXPECT_TRUE(dialog.MaskEdit1->hasSelectedText());  // typing replaces it
        QTest::keyClicks(dialog.MaskEdit1, QStringLiteral("9:30"));
        dialog.OKBtn->click();
    });
    EXPECT_EQ(form->Button2->text(), QStringLiteral("09:30"));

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
    const struct {
        const char* keys;     // "K" is the keypad's decimal key
        const char* caption;  // nullptr: refused
    } cases[] = {
        {"7:05", "07:05"},  {"07:05", "07:05"}, {"7.05", "07:05"},  {"7K05", "07:05"}, {"0705", "07:05"},
        {"23:59", "23:59"}, {"0:00", "00:00"},  {"25:00", nullptr}, {"7:60", nullptr}, {"7:5", nullptr},
    };
    for (const auto& c : cases) {
        for (bool clickFirst : {false, true}) {
            form->Button2->setText(QString());
            open<TTimDlg>(2, "TimDlg", [&](TTimDlg& dialog) {
                if (clickFirst) ClickAt(dialog.MaskEdit1, dialog.MaskEdit1->width() * 2 / 3);  // in the minutes
                TypeKeys(dialog.MaskEdit1, QString::fromUtf8(c.keys));
                if (!c.caption) {
                    ScriptedDialogs inner;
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

class IntervalDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = session();
        session().StartYear = 2007;
        session().IntervalStart = at(2007, 1, 1);
        session().IntervalEnd = at(2007, 12, 31);
        button.setText(QStringLiteral("С начала 2007 года"));
        dialog = std::make_unique<TIntervalDlg>(&button);
        dialog->show();
    }
    void TearDown() override { session() = saved; }

    void pickDate(const QDate& date) { dialog->MonthCalendar1->setSelectedDate(date); }

    SessionState saved;
    QToolButton button;
    std::unique_ptr<TIntervalDlg> dialog;
};

TEST_F(IntervalDialog, StartsFromTheButtonCaptionAndToday)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Установка интервала выборки"));
    EXPECT_EQ(dialog->Panel1_1->text(), QStringLiteral("С начала 2007 года"));
    EXPECT_EQ(dialog->MonthCalendar1->selectedDate(), QDate::currentDate());
    EXPECT_GE(dialog->width(), TIntervalDlg::kClientWidth);
    EXPECT_GE(dialog->height(), TIntervalDlg::kClientHeight);
}

TEST_F(IntervalDialog, SameDayIsRefusedAndTheDialogStaysOpen)
{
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
    // The refused interval stays in force until it is changed.
    EXPECT_EQ(session().IntervalStart, at(2007, 3, 5));
    EXPECT_EQ(session().IntervalEnd, at(2007, 3, 5));
}

TEST_F(IntervalDialog, ApplyCopiesTheStripAndCancelKeepsTheDatesTaken)
{
    pickDate(QDate(2007, 3, 5));
    dialog->SpeedButton1->click();
    EXPECT_EQ(session().IntervalStart, at(2007, 3, 5));  // at once, before any apply
    dialog->SpeedButton5->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(button.text(), QStringLiteral("С начала 2007 года"));
    EXPECT_EQ(session().IntervalStart, at(2007, 3, 5));

    dialog->show();
    EXPECT_EQ(dialog->Panel1_1->text(), QStringLiteral("За 05.03.07 06:00 - 31.12.07 05:59"));  // the strip persists
    pickDate(QDate(2007, 4, 1));
    dialog->SpeedButton2->click();
    dialog->SpeedButton4->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(button.text(), QStringLiteral("За 05.03.07 06:00 - 01.04.07 05:59"));
}

TEST_F(IntervalDialog, WholeYearButtonNamesTheYear)
{
    const struct {
        QDate date;
        const char* strip;
    } cases[] = {
        {QDate(2007, 6, 15), "С начала 2007 года"},
        {QDate(2006, 6, 15), "За весь 2006 год"},
    };
    for (const auto& c : cases) {
        pickDate(c.date);
        dialog->SpeedButton3->click();
        EXPECT_EQ(dialog->Panel1_1->text(), QString::fromUtf8(c.strip));
        EXPECT_EQ(session().IntervalStart, at(c.date.year(), 1, 1));
        EXPECT_EQ(session().IntervalEnd, at(c.date.year(), 12, 31));
        EXPECT_EQ(session().SelYear, c.date.year());
        EXPECT_EQ(session().SelMonth, 6);
        EXPECT_EQ(session().SelDay, 15);
    }
}

TEST_F(IntervalDialog, YearArrowsAndNoOtherWayOut)
{
    pickDate(QDate(2003, 2, 28));
    dialog->SpeedButton7->click();
    EXPECT_EQ(dialog->MonthCalendar1->selectedDate(), QDate(2004, 2, 29));
    EXPECT_EQ(dialog->MonthCalendar1->yearShown(), 2004);  // the calendar turns with it
    dialog->SpeedButton6->click();
    EXPECT_EQ(dialog->MonthCalendar1->selectedDate(), QDate(2003, 2, 28));

    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
}

}  // namespace
