#pragma once
// TDatDlg, "Установка даты": sets the outage or restoration date caption of
// the entry form button that opened it (PickerButton 1 or 3).  The date is
// typed ("13.12.25", "13.12.2025") or picked from a calendar; a text that is
// no date is refused with a message and the dialog stays open.

#include "editing/forms/picker_dialog.h"

class DateField;

class TDatDlg : public PickerDialog {
    Q_OBJECT

public:
    explicit TDatDlg(TEdiForm* ediForm, QWidget* parent = nullptr);

    DateField* DateTimePicker1 = nullptr;

public slots:
    // The field shows the caption's date, or today when there is none, all
    // selected so that typing replaces it.
    void FormActivate() override;
    // The caption becomes the typed date as "dd.mm.yy"; a text that is no
    // date is refused.
    void OKBtnClick() override;
};
