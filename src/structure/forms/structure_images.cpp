/*
 * Draws the small pictures used by the structure window and the group editor's toolbar, and
 * returns them as icons. NormalTreeImage picks a painting function by image index. icon passes
 * that function to drawn at 16, 24 and 32 pixels, and drawn scales a 16 x 16 grid, so each painter
 * gives its coordinates once for every size. No pixmap is kept between calls.
 */
#include "structure/forms/structure_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

using Painter = std::function<void(QPainter&)>;

// Draws a picture on a 16 x 16 grid at the given pixel size.
QPixmap drawn(int size, const Painter& paint)
{
    QPixmap pixmap(size, size);
    // The pixmap starts transparent, so only the drawn strokes and fills show over the background
    // of the tree or button.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scale lets the paint functions use 16-grid coordinates: at size 24 the factor is 1.5, so
    // the point (8, 3) is drawn at (12, 4.5).
    painter.scale(size / 16.0, size / 16.0);
    paint(painter);
    return pixmap;
}

// One icon holding the same picture at three sizes, so QIcon can use the pixmap nearest the size
// it is drawn at.
QIcon icon(const Painter& paint)
{
    QIcon result;
    for (int size : {16, 24, 32}) result.addPixmap(drawn(size, paint));
    return result;
}

// A district network: a substation box with a lightning bolt.
void paintRes(QPainter& p)
{
    p.setPen(QPen(QColor(40, 70, 120), 1));
    p.setBrush(QColor(225, 235, 250));
    // The .5 offsets put the 1-unit outline on pixel centres at 16 pixels, which keeps the
    // antialiased edge sharp.
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    QPainterPath bolt;
    bolt.moveTo(9.5, 2.5);
    bolt.lineTo(4.5, 9);
    bolt.lineTo(8, 9);
    bolt.lineTo(6.5, 13.5);
    bolt.lineTo(11.5, 7);
    bolt.lineTo(8, 7);
    bolt.closeSubpath();
    // The bolt is drawn after the box, so it is painted over it with its own thinner pen and fill.
    p.setPen(QPen(QColor(150, 90, 0), 0.6));
    p.setBrush(QColor(255, 200, 0));
    p.drawPath(bolt);
}

// A group: a folder holding networks.
void paintGroup(QPainter& p)
{
    p.setPen(QPen(QColor(130, 95, 20), 1));
    p.setBrush(QColor(240, 200, 90));
    QPainterPath folder;
    folder.moveTo(1.5, 3.5);
    folder.lineTo(6, 3.5);
    folder.lineTo(7.5, 5);
    folder.lineTo(14.5, 5);
    folder.lineTo(14.5, 13.5);
    folder.lineTo(1.5, 13.5);
    folder.closeSubpath();
    p.drawPath(folder);
    p.setPen(QPen(QColor(40, 70, 120), 0.8));
    p.setBrush(QColor(225, 235, 250));
    p.drawRect(QRectF(3.5, 8, 3.5, 3.5));
    p.drawRect(QRectF(9, 8, 3.5, 3.5));
    p.drawLine(QPointF(7, 9.75), QPointF(9, 9.75));
}

void paintDelete(QPainter& p)
{
    p.setPen(QPen(QColor(200, 30, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void paintAdd(QPainter& p)
{
    p.setPen(QPen(QColor(20, 140, 40), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 3), QPointF(8, 13));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
}

// Rename: a pencil over a line of text.
void paintRename(QPainter& p)
{
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
    QPainterPath pencil;
    pencil.moveTo(3, 13);
    pencil.lineTo(3.5, 10);
    pencil.lineTo(11, 2.5);
    pencil.lineTo(13.5, 5);
    pencil.lineTo(6, 12.5);
    pencil.closeSubpath();
    p.setPen(QPen(QColor(60, 60, 60), 0.7));
    p.setBrush(QColor(70, 130, 210));
    p.drawPath(pencil);
}

}  // namespace

// Drawn on each call: the few callers build their controls once, and no
// pixmap outlives the application object.
QIcon NormalTreeImage(int index)
{
    switch (index) {
        case kImageRes:
            return icon(paintRes);
        case kImageGroup:
            return icon(paintGroup);
        case kImageDelete:
            return icon(paintDelete);
        case kImageAdd:
            return icon(paintAdd);
        case kImageRename:
            return icon(paintRename);
        // Any other index gets a null icon, so a button or node given an unknown image shows no
        // picture.
        default:
            return {};
    }
}
