#pragma once
// Word-wrapped text in a fixed rectangle, as the grids and their printout
// draw it.  Lines break only where a line may break: at blanks, after a
// hyphen, at line feeds.  A word wider than the rectangle (a long RES or
// substation name in a narrow column) is not cut into pieces while it can be
// shown whole: the cell's text is drawn condensed, down to
// kLeastTextCondensing of its width, until its widest word fits.  Only a word
// that is wider still breaks where it reaches the edge, so nothing is cut off.

#include <QRect>
#include <QString>
#include <QStringList>

class QFont;
class QPaintDevice;
class QPainter;

// The narrowest the text of a cell is drawn, as a share of its natural width:
// narrower than this, letters become hard to tell apart.
inline constexpr double kLeastTextCondensing = 0.7;

// How a text is laid out in a given width.
struct WrappedTextLines {
    QStringList lines;        // each line as laid out, without the blanks it ends with
    double condensing = 1.0;  // horizontal scale the text is drawn at (1 = natural width)
};

// The text laid out in lines at most `width` wide.  Line feeds break lines.
WrappedTextLines WrapText(const QFont& font, QPaintDevice* device, int width, const QString& text);

// The rectangle the text takes when laid out from the top left of `room`,
// `room`'s width being the line width; its height is that of all lines.
// `horizontal` is Qt::AlignLeft or Qt::AlignHCenter.
QRect WrappedTextRect(const QFont& font, QPaintDevice* device, const QRect& room, Qt::Alignment horizontal,
                      const QString& text);

// Draws the text so laid out with the painter's font and pen, clipped to
// `room`, and returns the rectangle it takes.
QRect DrawWrappedText(QPainter& painter, const QRect& room, Qt::Alignment horizontal, const QString& text);
