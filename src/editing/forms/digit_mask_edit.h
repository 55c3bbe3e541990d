#pragma once
// A one-line edit over a DigitMask: the entry form's amount field, the
// distances of the fault-distance form and the time dialog's field.  Keys,
// pastes and cuts go through the mask; the separator, "." and "," and the
// keypad's decimal key all type the separator.  A click that puts the focus
// into the field selects its whole text, so that typing replaces the value
// shown; a further click places the cursor.  Leaving the field shows the
// finished entry, the text that fieldText() gives.

#include "editing/digit_mask.h"

#include <QLineEdit>

class DigitMaskEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit DigitMaskEdit(const DigitFieldShape& shape, QWidget* parent = nullptr);

    // The text the program reads and stores (see DigitMask::fieldText).
    QString fieldText() const { return mask_.fieldText(); }
    // Puts a text in (see DigitMask::setFieldText); the empty text empties it.
    void setFieldText(const QString& text);
    bool isComplete() const { return mask_.isComplete(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void show(int cursor);
    void typeText(const QString& text);
    void eraseSelection();

    DigitMask mask_;
    bool selectOnPress_ = false;
};
