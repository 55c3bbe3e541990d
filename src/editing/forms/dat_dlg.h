#pragma once
// TDatDlg, "Установка даты": sets the outage or restoration date caption of
// the entry form button that opened it (PickerButton 1 or 3).

#include "editing/forms/picker_dialog.h"

class QDateEdit;

class TDatDlg : public PickerDialog {
    Q_OBJECT

public:
    explicit TDatDlg(TEdiForm* ediForm, QWidget* parent = nullptr);

    QDateEdit* DateTimePicker1 = nullptr;

public slots:
    // The picker shows the caption's date, or today when there is none.
    void FormActivate() override;
    // The caption becomes the chosen date as "dd.mm.yy".
    void OKBtnClick() override;
};
