#pragma once
// What the date and time dialogs share: they set the caption of the entry
// form button that opened them (PickerButton, one of two numbers each), show
// their field inside a frame with the buttons "Да", "Очистить" and "Отмена"
// under it, and lay themselves out again on every showing.

#include <QDialog>

class QPushButton;
class TEdiForm;

class PickerDialog : public QDialog {
    Q_OBJECT

public:
    QPushButton* OKBtn = nullptr;      // "Да", the default button
    QPushButton* BitBtn1 = nullptr;    // "Очистить"
    QPushButton* CancelBtn = nullptr;  // "Отмена"

public slots:
    virtual void FormActivate() = 0;
    virtual void OKBtnClick() = 0;
    // The caption becomes empty; the dialog closes.
    void BitBtn1Click();

protected:
    // The dialog serves the buttons numbered first and second of the form.
    PickerDialog(TEdiForm* ediForm, int first, int second, QWidget* parent);
    // Puts field into the frame and the buttons under it; fixed client size.
    void buildFrame(QWidget* field, int width, int height);
    // The entry form button being set, or nullptr.
    QPushButton* target() const;
    // The caption of that button when the dialog was opened.
    QString pickerText() const;

    void showEvent(QShowEvent* event) override;

private:
    TEdiForm* ediForm_;
    int first_;
    int second_;
};
