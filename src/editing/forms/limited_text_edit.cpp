#include "editing/forms/limited_text_edit.h"

#include "editing/transfer_rules.h"

#include <QFont>
#include <QTextCursor>
#include <algorithm>

LimitedTextEdit::LimitedTextEdit(QWidget* parent, int maxLength) : QTextEdit(parent), maxLength_(maxLength)
{
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QTextEdit::WidgetWidth);
    QFont font(QStringLiteral("Courier New"), 9);
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    setTabChangesFocus(true);
    connect(this, &QTextEdit::textChanged, this, &LimitedTextEdit::enforceLimit);
}

QStringList LimitedTextEdit::lines() const { return PlainTextLines(toPlainText()); }

void LimitedTextEdit::appendLines(const QStringList& lines)
{
    if (lines.isEmpty()) return;
    QStringList all = this->lines();
    all += lines;
    // A stored text is shown whole, also beyond the limit: another program may
    // have written it, and a save must not cut what the user did not touch.
    enforcing_ = true;
    setPlainText(all.join(QLatin1Char('\n')));
    enforcing_ = false;
    accepted_ = toPlainText();
}

void LimitedTextEdit::enforceLimit()
{
    if (enforcing_) return;
    const QString text = toPlainText();
    // A text shown longer than the limit may shrink but never grow again.
    const qsizetype allowed = std::max<qsizetype>(maxLength_, accepted_.size());
    if (text.size() <= allowed) {
        accepted_ = text;
        return;
    }
    // Keep of the change only what still fits, as a field with a maximum
    // length takes typing and pasting.
    const QString before = accepted_;
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < text.size() && before.at(prefix) == text.at(prefix)) ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < text.size() - prefix &&
           before.at(before.size() - 1 - suffix) == text.at(text.size() - 1 - suffix))
        ++suffix;
    const qsizetype kept = before.size() - (before.size() - prefix - suffix);  // what the change left of before
    const qsizetype room = std::max<qsizetype>(0, allowed - kept);
    const QString inserted = text.mid(prefix, text.size() - prefix - suffix).left(room);
    const QString result = (text.left(prefix) + inserted + text.right(suffix)).left(allowed);

    enforcing_ = true;
    setPlainText(result);
    QTextCursor cursor = textCursor();
    cursor.setPosition(static_cast<int>(std::min<qsizetype>(prefix + inserted.size(), result.size())));
    setTextCursor(cursor);
    accepted_ = result;
    enforcing_ = false;
}
