/*
 * Walks a shown window's widget tree and lists layout faults as text. walk gathers the direct
 * child widgets of a panel that are visible relative to the window. It checks that each lies
 * inside the panel and does not overlap any later sibling, and that each label or button has room
 * for its text. It then descends into children that are plain panels, so controls inside them are
 * compared only with their own siblings.
 */
#include "support/layout_faults.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace {

QString nameOf(const QWidget* widget)
{
    const QString name = widget->objectName();
    return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
}

// Plain panels hold controls of their own; everything else is one control.
bool isPanel(const QWidget* widget)
{
    // Exact class names only: subclasses, including QLabel, which derives from QFrame, count as
    // single controls and are not entered.
    const QByteArray kind = widget->metaObject()->className();
    return kind == "QWidget" || kind == "QFrame";
}

QString withoutMnemonic(QString text)
{
    // "&&" stands for a literal ampersand, so it is parked on a placeholder while the single "&"
    // markers go: "&Save && Exit" becomes "Save & Exit".
    text.replace(QLatin1String("&&"), QChar(0x1));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

void checkLabel(const QLabel* label, QStringList& faults)
{
    // An eliding label shows its whole text in its tooltip instead.
    if (label->text().isEmpty() || !label->pixmap().isNull() || label->inherits("ElidedLabel")) return;
    const QRect room =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const QFontMetrics metrics = label->fontMetrics();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    // The 10000-pixel height leaves only the width as a limit, so a wrapping label reports the
    // full height it would need; e.g. text needing 95x16 in a room of 80x20 is a fault.
    const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 10000), flags, label->text());
    if (needed.width() > room.width() || needed.height() > room.height())
        faults << QStringLiteral("%1: text «%2» needs %3x%4, has %5x%6")
                      .arg(nameOf(label), label->text())
                      .arg(needed.width())
                      .arg(needed.height())
                      .arg(room.width())
                      .arg(room.height());
}

void checkButton(const QAbstractButton* button, QStringList& faults)
{
    const QString text = withoutMnemonic(button->text());
    if (text.isEmpty()) return;
    // Tool buttons are sized to their content; push buttons keep a frame
    // and a few pixels each side of the text.
    const int needed = qobject_cast<const QToolButton*>(button) != nullptr
                           ? button->sizeHint().width()
                           : button->fontMetrics().horizontalAdvance(text) + 8;
    // For a push button, a text advance of 60 needs 68 pixels, so a 64-pixel button is reported.
    if (needed > button->width())
        faults << QStringLiteral("%1: text «%2» needs %3 pixels, has %4")
                      .arg(nameOf(button), text)
                      .arg(needed)
                      .arg(button->width());
}

void walk(const QWidget& panel, const QWidget& window, QStringList& faults)
{
    QList<const QWidget*> controls;
    for (const QObject* child : panel.children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        // Separate windows and widgets hidden relative to the window are left out, so they count
        // neither for overlap nor for containment.
        if (widget == nullptr || widget->isWindow() || !widget->isVisibleTo(&window)) continue;
        controls << widget;
    }
    const QRect inside = panel.rect();
    for (int i = 0; i < controls.size(); ++i) {
        const QWidget* control = controls[i];
        if (!inside.contains(control->geometry()))
            faults << QStringLiteral("%1 reaches out of %2").arg(nameOf(control), nameOf(&panel));
        // Starting j after i compares each pair once, so each overlap is reported once.
        for (int j = i + 1; j < controls.size(); ++j)
            if (control->geometry().intersects(controls[j]->geometry()))
                faults << QStringLiteral("%1 and %2 overlap").arg(nameOf(control), nameOf(controls[j]));
        if (const auto* label = qobject_cast<const QLabel*>(control)) checkLabel(label, faults);
        if (const auto* button = qobject_cast<const QAbstractButton*>(control)) checkButton(button, faults);
        if (isPanel(control)) walk(*control, window, faults);
    }
}

}  // namespace

QStringList LayoutFaults(const QWidget& window)
{
    QStringList faults;
    // The window itself is the first panel, whatever its class.
    walk(window, window, faults);
    return faults;
}
