#include "editing/forms/tim_dlg.h"

#include "app/session_state.h"
#include "editing/forms/digit_mask_edit.h"
#include "platform/ui/dialog_service.h"

#include <QPushButton>

TTimDlg::TTimDlg(TEdiForm* ediForm, QWidget* parent) : PickerDialog(ediForm, 2, 4, parent)
{
    setObjectName(QStringLiteral("TimDlg"));
    setWindowTitle(QStringLiteral("Установка времени"));
    MaskEdit1 = new DigitMaskEdit(QStringLiteral("!90:00"), this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit1->setFieldText(QStringLiteral("00:00"));
    buildFrame(MaskEdit1, 258, 102);
}

void TTimDlg::FormActivate()
{
    const QString text = pickerText();
    MaskEdit1->setFieldText(text.isEmpty() ? QStringLiteral("00:00") : text);
    MaskEdit1->setFocus();
}

void TTimDlg::OKBtnClick()
{
    // As the masked field refuses to be left with a required digit missing.
    if (!MaskEdit1->isComplete()) {
        dialogs().message(this, kApplicationTitle, kIncompleteTimeText, MessageIcon::None, MessageButton::Ok);
        MaskEdit1->setFocus();
        return;
    }
    if (QPushButton* button = target()) button->setText(MaskEdit1->fieldText());
    accept();
}
