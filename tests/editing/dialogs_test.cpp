// The date, time and interval dialogs driven offscreen.

#include "app/session_state.h"
#include "editing/editing_fixture.h"
#include "editing/forms/dat_dlg.h"
#include "editing/forms/digit_mask_edit.h"
#include "editing/forms/edi_form.h"
#include "editing/forms/interval_dlg.h"
#include "editing/forms/tim_dlg.h"
#include "editing/interval_rules.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QCalendarWidget>
#include <QDateEdit>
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

TEST_F(PickerDialogs, TimeDialogPassesTheTimeAsTyped)
{
    open<TTimDlg>(2, "TimDlg", [](TTimDlg& dialog) {
        EXPECT_EQ(dialog.MaskEdit1->fieldText(), QStringLiteral("00:00"));
        dialog.MaskEdit1->setCursorPosition(0);
        QTest::keyClicks(dialog.MaskEdit1, QStringLiteral("2500"));
        dialog.OKBtn->click();
    });
    EXPECT_EQ(form->Button2->text(), QStringLiteral("25:00"));  // refused only when saved

    form->Button4->setText(QStringLiteral("09:30"));
    open<TTimDlg>(4, "TimDlg", [](TTimDlg& dialog) {
        EXPECT_EQ(dialog.MaskEdit1->fieldText(), QStringLiteral("09:30"));
        dialog.CancelBtn->click();
    });
    EXPECT_EQ(form->Button4->text(), QStringLiteral("09:30"));

    open<TTimDlg>(2, "TimDlg", [](TTimDlg& dialog) { dialog.BitBtn1->click(); });
    EXPECT_EQ(form->Button2->text(), QString());
}

TEST_F(PickerDialogs, TimeDialogRefusesAMissingRequiredDigit)
{
    open<TTimDlg>(2, "TimDlg", [this](TTimDlg& dialog) {
        dialog.MaskEdit1->setFieldText(QStringLiteral("12:3"));
        ScriptedDialogs inner;
        inner->expectMessage(kApplicationTitle, kIncompleteTimeText, MessageButton::Ok);
        dialog.OKBtn->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(form->Button2->text(), QString());
        dialog.MaskEdit1->setFieldText(QStringLiteral("12:30"));
        dialog.OKBtn->click();
    });
    EXPECT_EQ(form->Button2->text(), QStringLiteral("12:30"));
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
