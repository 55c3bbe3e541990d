#pragma once
// Word-wrapped text in a fixed rectangle, as the grids and their printout
// draw it: lines break between words, and a single word wider than the
// rectangle breaks where it reaches the edge instead of being cut off.

#include <QRect>
#include <QString>

class QFont;
class QPaintDevice;
class QPainter;

// The rectangle the text takes when laid out from the top left of `room`,
// `room`'s width being the line width; its height is that of all lines.
// `horizontal` is Qt::AlignLeft or Qt::AlignHCenter.  Line feeds break lines.
QRect WrappedTextRect(const QFont& font, QPaintDevice* device, const QRect& room, Qt::Alignment horizontal,
                      const QString& text);

// Draws the text so laid out with the painter's font and pen, clipped to
// `room`, and returns the rectangle it takes.
QRect DrawWrappedText(QPainter& painter, const QRect& room, Qt::Alignment horizontal, const QString& text);
