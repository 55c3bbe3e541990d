#pragma once
// TTimDlg, "Установка времени": sets the outage or restoration time caption
// of the entry form button that opened it (PickerButton 2 or 4), exactly as
// typed; whether it is a possible time is checked when the outage is saved.

#include "editing/forms/picker_dialog.h"

class DigitMaskEdit;

class TTimDlg : public PickerDialog {
    Q_OBJECT

public:
    explicit TTimDlg(TEdiForm* ediForm, QWidget* parent = nullptr);

    DigitMaskEdit* MaskEdit1 = nullptr;  // "!90:00": an optional and a required hour digit, two minute digits

public slots:
    // The field shows the caption, or "00:00" when there is none.
    void FormActivate() override;
    // The caption becomes the field's text; a required digit missing is refused.
    void OKBtnClick() override;
};

// Said when "Да" is pressed with a required digit of the time missing.
inline const QString kIncompleteTimeText = QStringLiteral("Неполное время: укажите часы и минуты.");
