#include "platform/ui/wrapped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace {

// Lays the text out in `layout`; returns the width of the widest line and
// the height of all lines.  Lines are spaced as QPainter::drawText spaces
// them (the font's leading between lines), so heights match its measuring.
QSizeF layOut(QTextLayout& layout, int lineWidth, Qt::Alignment horizontal, qreal leading)
{
    QTextOption option(horizontal | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, lineWidth));
        if (line.lineNumber() > 0) height += leading;
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();  // unrounded, as drawText adds them
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, height};
}

QString withLineSeparators(QString text)
{
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

QRect takenRect(const QRect& room, const QSizeF& size)
{
    return QRect(room.left(), room.top(), int(std::ceil(size.width())), int(std::ceil(size.height())));
}

}  // namespace

QRect WrappedTextRect(const QFont& font, QPaintDevice* device, const QRect& room, Qt::Alignment horizontal,
                      const QString& text)
{
    QTextLayout layout(withLineSeparators(text), font, device);
    return takenRect(room, layOut(layout, room.width(), horizontal, QFontMetricsF(font, device).leading()));
}

QRect DrawWrappedText(QPainter& painter, const QRect& room, Qt::Alignment horizontal, const QString& text)
{
    QTextLayout layout(withLineSeparators(text), painter.font(), painter.device());
    const QSizeF size =
        layOut(layout, room.width(), horizontal, QFontMetricsF(painter.font(), painter.device()).leading());
    painter.save();
    painter.setClipRect(room, Qt::IntersectClip);
    layout.draw(&painter, room.topLeft());
    painter.restore();
    return takenRect(room, size);
}
