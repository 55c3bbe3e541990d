/*
 * Paints the label's text cut with a trailing ellipsis to fit the contents width, and keeps the
 * tooltip set to the whole text only while the text is cut. Painting, resizing and tooltip
 * requests each recompute the tooltip from shownText, so it follows both width and text changes.
 */
#include "platform/ui/elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The ignored horizontal policy lets layouts shrink the label below its text width;
    // minimumSizeHint then reports a width of zero.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*)
{
    updateToolTip();
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

bool ElidedLabel::event(QEvent* event)
{
    // The tooltip follows the text even when it changes while hidden.
    if (event->type() == QEvent::ToolTip) updateToolTip();
    return QLabel::event(event);
}

void ElidedLabel::updateToolTip()
{
    // A text shown whole gets an empty tooltip, so none appears.
    const QString tip = shownText() == text() ? QString() : text();
    if (toolTip() != tip) setToolTip(tip);
}
