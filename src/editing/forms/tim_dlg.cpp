/*
 * Time picker: it fills its digit field from the caption of entry form button 2 or 4, and on OK
 * checks the typed text with ReadTypedTime. A valid time is written back as the caption; other
 * text brings up a message and the dialog stays open.
 */
#include "editing/forms/tim_dlg.h"

#include "session/session_state.h"
#include "editing/forms/digit_mask_edit.h"
#include "editing/typed_date_time.h"
#include "platform/ui/dialog_service.h"

#include <QPushButton>

TTimDlg::TTimDlg(TEdiForm* ediForm, QWidget* parent) : PickerDialog(ediForm, 2, 4, parent)
{
    setObjectName(QStringLiteral("TimDlg"));
    setWindowTitle(QStringLiteral("Установка времени"));
    MaskEdit1 = new DigitMaskEdit(digit_fields::kTimeOfDay, this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit1->setFieldText(QStringLiteral("00:00"));
    buildFrame(MaskEdit1, 258, 102);
}

void TTimDlg::FormActivate()
{
    const QString text = pickerText();
    MaskEdit1->setFieldText(text.isEmpty() ? QStringLiteral("00:00") : text);
    MaskEdit1->setFocus();
    MaskEdit1->selectAll();
}

void TTimDlg::OKBtnClick()
{
    const QString typed = MaskEdit1->fieldText();
    const std::optional<QString> time = ReadTypedTime(typed);
    if (!time) {
        dialogs().message(this, kApplicationTitle, TimeRefusalText(typed), MessageIcon::None, MessageButton::Ok);
        MaskEdit1->setFocus();
        return;
    }
    // target() may be nullptr; the dialog still accepts then, and no caption changes.
    if (QPushButton* button = target()) button->setText(*time);
    accept();
}
