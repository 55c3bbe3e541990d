/*
 * Gives the entry form's picker dialogs a shared frame and button logic. buildFrame, called with
 * the picker's field and size, puts the field in a sunken box above Да, Очистить and Отмена.
 * target picks the entry form's date-time button that the result belongs to. showEvent runs
 * FormActivate after the base show.
 */
#include "editing/forms/picker_dialog.h"

#include "editing/forms/edi_form.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

PickerDialog::PickerDialog(TEdiForm* ediForm, int first, int second, QWidget* parent)
    : QDialog(parent), ediForm_(ediForm), first_(first), second_(second)
{
}

void PickerDialog::buildFrame(QWidget* field, int width, int height)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(width, height);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Bevel1"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(12, 8, 12, 8);
    frameLayout->addWidget(field);

    auto make = [this](const char* name, const QString& text) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        // No button is an auto default, and only OKBtn is made the default, so Enter answers Да.
        button->setAutoDefault(false);
        return button;
    };
    OKBtn = make("OKBtn", QStringLiteral("Да"));
    BitBtn1 = make("BitBtn1", QStringLiteral("Очистить"));
    CancelBtn = make("CancelBtn", QStringLiteral("Отмена"));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &PickerDialog::OKBtnClick);
    connect(BitBtn1, &QPushButton::clicked, this, &PickerDialog::BitBtn1Click);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(OKBtn);
    row->addWidget(BitBtn1);
    row->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(frame, 1);
    layout->addLayout(row);
}

QPushButton* PickerDialog::target() const
{
    if (!ediForm_) return nullptr;
    const int number = ediForm_->PickerButton;
    // The form's PickerButton must be one of the two numbers this dialog was made for: with first
    // 1 and second 2, a PickerButton of 2 gives dateTimeButton(2), and a PickerButton of 5 gives
    // null.
    return number == first_ || number == second_ ? ediForm_->dateTimeButton(number) : nullptr;
}

QString PickerDialog::pickerText() const { return ediForm_ ? ediForm_->PickerText : QString(); }

void PickerDialog::BitBtn1Click()
{
    // Clearing empties the target button's caption and closes with accept; without a target it
    // only closes.
    if (QPushButton* button = target()) button->setText(QString());
    accept();
}

void PickerDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}
