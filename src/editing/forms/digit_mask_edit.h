#pragma once
// A one-line edit over a DigitMask: digits overwrite the digit positions, the
// literals stay in place, blanks show as "_".  Used for the entry form's
// amount field and the time dialog's field.

#include "editing/digit_mask.h"

#include <QLineEdit>

class DigitMaskEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit DigitMaskEdit(const QString& pattern, QWidget* parent = nullptr);

    // The field's text as the program reads it (blanks as " ").
    QString fieldText() const { return mask_.fieldText(); }
    // Puts a text in (see DigitMask::setFieldText); the empty text blanks it.
    void setFieldText(const QString& text);
    bool isComplete() const { return mask_.isComplete(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void show(int cursor);
    void typeText(const QString& text);

    DigitMask mask_;
};
