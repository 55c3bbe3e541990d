#pragma once
// TTimDlg, "Установка времени": sets the outage or restoration time caption
// of the entry form button that opened it (PickerButton 2 or 4).  The time is
// typed as "7:05" or "07:05"; one that is no time of day is refused with a
// message and the dialog stays open.

#include "editing/forms/picker_dialog.h"

class DigitMaskEdit;

class TTimDlg : public PickerDialog {
    Q_OBJECT

public:
    explicit TTimDlg(TEdiForm* ediForm, QWidget* parent = nullptr);

    DigitMaskEdit* MaskEdit1 = nullptr;  // one or two hour digits, ":", two minute digits

public slots:
    // The field shows the caption, or "00:00" when there is none, all
    // selected so that typing replaces it.
    void FormActivate() override;
    // The caption becomes the typed time as "hh:mm"; any other text is refused.
    void OKBtnClick() override;
};
