#include "platform/ui/wrapped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

QString withLineSeparators(QString text)
{
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

int endWithoutBlanks(const QString& text, int start, int end)
{
    while (end > start && text.at(end - 1).isSpace()) --end;
    return end;
}

// The width of the widest piece of the text that no line may break: from one
// break opportunity to the next, without the blanks it ends with.
qreal widestWord(const QFontMetricsF& metrics, const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qreal widest = 0;
    int start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const int last = endWithoutBlanks(text, start, int(end));
        if (last > start) widest = std::max(widest, metrics.horizontalAdvance(text.mid(start, last - start)));
        start = int(end);
    }
    return widest;
}

// The horizontal scale at which the widest word of the text fits `width`.
double condensingFor(const QFontMetricsF& metrics, const QString& text, int width)
{
    // Most cells are shorter than their column: then every word fits.
    if (metrics.horizontalAdvance(text) <= width) return 1.0;
    const qreal widest = widestWord(metrics, text);
    if (widest <= width) return 1.0;
    const qreal needed = std::ceil(widest) + 1;  // the layout rounds its widths up
    return std::max(kLeastTextCondensing, width / needed);
}

struct Laid {
    QSizeF size;  // as drawn: the width already condensed
    double condensing = 1.0;
};

// Lays the text out in `layout` at the condensing its widest word needs.
// Lines are spaced as QPainter::drawText spaces them (the font's leading
// between lines), so heights match its measuring.
Laid layOut(QTextLayout& layout, int width, Qt::Alignment horizontal, const QFontMetricsF& metrics)
{
    const double condensing = condensingFor(metrics, layout.text(), width);
    const qreal lineWidth = std::max<qreal>(1, width / condensing);
    QTextOption option(horizontal | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        if (line.lineNumber() > 0) height += metrics.leading();
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();  // unrounded, as drawText adds them
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {{widest * condensing, height}, condensing};
}

QRect takenRect(const QRect& room, const QSizeF& size)
{
    return QRect(room.left(), room.top(), int(std::ceil(size.width())), int(std::ceil(size.height())));
}

}  // namespace

WrappedTextLines WrapText(const QFont& font, QPaintDevice* device, int width, const QString& text)
{
    QTextLayout layout(withLineSeparators(text), font, device);
    const Laid laid = layOut(layout, width, Qt::AlignLeft, QFontMetricsF(font, device));
    WrappedTextLines result;
    result.condensing = laid.condensing;
    const QString& laidText = layout.text();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const int start = line.textStart();
        result.lines.append(laidText.mid(start, endWithoutBlanks(laidText, start, start + line.textLength()) - start));
    }
    return result;
}

QRect WrappedTextRect(const QFont& font, QPaintDevice* device, const QRect& room, Qt::Alignment horizontal,
                      const QString& text)
{
    QTextLayout layout(withLineSeparators(text), font, device);
    return takenRect(room, layOut(layout, room.width(), horizontal, QFontMetricsF(font, device)).size);
}

QRect DrawWrappedText(QPainter& painter, const QRect& room, Qt::Alignment horizontal, const QString& text)
{
    QTextLayout layout(withLineSeparators(text), painter.font(), painter.device());
    const Laid laid = layOut(layout, room.width(), horizontal, QFontMetricsF(painter.font(), painter.device()));
    painter.save();
    painter.setClipRect(room, Qt::IntersectClip);
    painter.translate(room.topLeft());
    if (laid.condensing != 1.0) painter.scale(laid.condensing, 1.0);
    layout.draw(&painter, QPointF(0, 0));
    painter.restore();
    return takenRect(room, laid.size);
}
