#include "editing/forms/digit_mask_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

DigitMaskEdit::DigitMaskEdit(const DigitFieldShape& shape, QWidget* parent) : QLineEdit(parent), mask_(shape)
{
    // Only the keys below change the text: no drops, no context menu with
    // free paste or undo.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setDragEnabled(false);
    // Keys arrive as key events, not as an input method's composed text that
    // would go past the mask.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    show(0);
}

void DigitMaskEdit::setFieldText(const QString& text)
{
    mask_.setFieldText(text);
    show(0);
}

void DigitMaskEdit::show(int cursor)
{
    QLineEdit::setText(mask_.displayText());
    setCursorPosition(cursor);
}

void DigitMaskEdit::eraseSelection() { show(mask_.erase(selectionStart(), selectionEnd())); }

void DigitMaskEdit::typeText(const QString& text)
{
    if (hasSelectedText()) eraseSelection();
    show(mask_.typeText(cursorPosition(), text));
}

void DigitMaskEdit::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Paste) {
        typeText(QApplication::clipboard()->text());
        return;
    }
    if (event == QKeySequence::Cut) {
        copy();
        if (hasSelectedText()) eraseSelection();
        return;
    }
    if (event == QKeySequence::Undo || event == QKeySequence::Redo) return;

    switch (event->key()) {
        case Qt::Key_Backspace:
            if (hasSelectedText())
                eraseSelection();
            else
                show(mask_.backspace(cursorPosition()));
            return;
        case Qt::Key_Delete:
            if (hasSelectedText())
                eraseSelection();
            else
                show(mask_.deleteForward(cursorPosition()));
            return;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            // The keypad's decimal key gives "." or "," by keyboard layout;
            // either way it means the separator.
            if (event->modifiers() & Qt::KeypadModifier) {
                typeText(QString(mask_.shape().separator));
                return;
            }
            break;
        default:
            break;
    }

    const QString text = event->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable) {
        typeText(text);  // characters that are neither digits nor separators are dropped
        return;
    }
    QLineEdit::keyPressEvent(event);  // cursor keys, selection, Tab, Enter
    // Editing shortcuts of the line edit itself (delete to the end of the
    // line and the like) must not break the positions.
    if (QLineEdit::text() != mask_.displayText()) show(cursorPosition());
}

void DigitMaskEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The press that brought the focus follows this event.
    if (event->reason() == Qt::MouseFocusReason) selectOnPress_ = true;
}

void DigitMaskEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    if (selectOnPress_ && event->button() == Qt::LeftButton) selectAll();
    selectOnPress_ = false;
}

void DigitMaskEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the selection clipboard through the mask, not
    // into the positions.
    if (event->button() == Qt::MiddleButton) {
        if (QApplication::clipboard()->supportsSelection()) {
            setCursorPosition(cursorPositionAt(event->position().toPoint()));
            typeText(QApplication::clipboard()->text(QClipboard::Selection));
        }
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void DigitMaskEdit::focusOutEvent(QFocusEvent* event)
{
    mask_.finishEntry();
    const int cursor = cursorPosition();
    QLineEdit::setText(mask_.displayText());
    setCursorPosition(cursor);
    QLineEdit::focusOutEvent(event);
}
