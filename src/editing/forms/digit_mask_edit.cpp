#include "editing/forms/digit_mask_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

DigitMaskEdit::DigitMaskEdit(const QString& pattern, QWidget* parent) : QLineEdit(parent), mask_(pattern)
{
    // Only the keys below change the text: no drops, no context menu with
    // free paste or undo.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setDragEnabled(false);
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

void DigitMaskEdit::typeText(const QString& text)
{
    int cursor = hasSelectedText() ? mask_.erase(selectionStart(), selectionEnd()) : cursorPosition();
    for (QChar c : text) cursor = mask_.isLiteral(c) ? mask_.typeLiteral(cursor, c) : mask_.type(cursor, c);
    show(cursor);
}

void DigitMaskEdit::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Paste) {
        typeText(QApplication::clipboard()->text());
        return;
    }
    if (event == QKeySequence::Cut) {
        copy();
        show(mask_.erase(selectionStart(), selectionEnd()));
        return;
    }
    if (event == QKeySequence::Undo || event == QKeySequence::Redo) return;

    switch (event->key()) {
        case Qt::Key_Backspace:
            show(hasSelectedText() ? mask_.erase(selectionStart(), selectionEnd()) : mask_.backspace(cursorPosition()));
            return;
        case Qt::Key_Delete:
            if (hasSelectedText())
                show(mask_.erase(selectionStart(), selectionEnd()));
            else
                show(mask_.erase(cursorPosition(), cursorPosition() + 1));
            return;
        default:
            break;
    }

    const QString text = event->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable) {
        typeText(text);  // characters that fit no position are dropped
        return;
    }
    QLineEdit::keyPressEvent(event);  // cursor keys, selection, Tab, Enter
    // Editing shortcuts of the line edit itself (delete to the end of the
    // line and the like) must not break the positions.
    if (QLineEdit::text() != mask_.displayText()) show(cursorPosition());
}

void DigitMaskEdit::focusOutEvent(QFocusEvent* event)
{
    mask_.alignFirstGroup();
    const int cursor = cursorPosition();
    QLineEdit::setText(mask_.displayText());
    setCursorPosition(cursor);
    QLineEdit::focusOutEvent(event);
}
