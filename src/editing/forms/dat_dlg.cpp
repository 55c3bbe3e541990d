#include "editing/forms/dat_dlg.h"

#include "platform/day_date.h"

#include <QDateEdit>
#include <QPushButton>

TDatDlg::TDatDlg(TEdiForm* ediForm, QWidget* parent) : PickerDialog(ediForm, 1, 3, parent)
{
    setObjectName(QStringLiteral("DatDlg"));
    setWindowTitle(QStringLiteral("Установка даты"));
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    buildFrame(DateTimePicker1, 313, 135);
}

void TDatDlg::FormActivate()
{
    const QString text = pickerText();
    const std::optional<DayDate> shown = text.isEmpty() ? std::nullopt : day_date::parseDate(text);
    DateTimePicker1->setDate(shown ? day_date::toQDate(*shown) : QDate::currentDate());
    DateTimePicker1->setFocus();
}

void TDatDlg::OKBtnClick()
{
    if (QPushButton* button = target())
        button->setText(day_date::formatShort(day_date::fromQDate(DateTimePicker1->date())));
    accept();
}
