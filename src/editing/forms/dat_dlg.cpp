/*
 * TDatDlg shows the caption of the button that opened it in a DateField, or today when that
 * caption is empty or unreadable. On OK it reads the typed text with ReadTypedDate against the
 * current year. It writes the result back to that button as a short date, or refuses it and keeps
 * the dialog open.
 */
#include "editing/forms/dat_dlg.h"

#include "session/session_state.h"
#include "editing/forms/date_field.h"
#include "editing/typed_date_time.h"
#include "platform/day_date.h"
#include "platform/ui/dialog_service.h"

#include <QPushButton>

TDatDlg::TDatDlg(TEdiForm* ediForm, QWidget* parent) : PickerDialog(ediForm, 1, 3, parent)
{
    setObjectName(QStringLiteral("DatDlg"));
    setWindowTitle(QStringLiteral("Установка даты"));
    DateTimePicker1 = new DateField(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    buildFrame(DateTimePicker1, 313, 135);
}

void TDatDlg::FormActivate()
{
    const QString text = pickerText();
    // An empty caption skips parsing. Either an empty caption or one parseDate cannot read falls
    // back to today.
    const std::optional<DayDate> shown = text.isEmpty() ? std::nullopt : day_date::parseDate(text);
    DateTimePicker1->setDate(shown ? day_date::toQDate(*shown) : QDate::currentDate());
    DateTimePicker1->setFocus();
    DateTimePicker1->selectAll();
}

void TDatDlg::OKBtnClick()
{
    // The year is taken once, so the read and the refusal text use the same year.
    const int currentYear = QDate::currentDate().year();
    const QString typed = DateTimePicker1->text();
    const std::optional<DayDate> date = ReadTypedDate(typed, currentYear);
    if (!date) {
        // The field is focused and selected again, so that the next typing replaces the refused
        // text.
        dialogs().message(this, kApplicationTitle, DateRefusalText(typed, currentYear), MessageIcon::None,
                          MessageButton::Ok);
        DateTimePicker1->setFocus();
        DateTimePicker1->selectAll();
        return;
    }
    // When target() gives no button, the dialog still closes, and no caption changes.
    if (QPushButton* button = target()) button->setText(day_date::formatShort(*date));
    accept();
}
