/*
 * Paints the register page picture into a transparent square pixmap with antialiasing. Species 0
 * to 2 get a lattice pylon with a broken wire, 3 and 4 a transformer, and the rest bus bars, each
 * with a lightning bolt. Every drawing is laid out on a 160-unit square and multiplied by size /
 * 160, so the coordinates stay fixed while the pixmap size varies.
 */
#include "register/forms/register_picture.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kSteel(70, 80, 100);
const QColor kSpark(230, 160, 20);

// The bolt outline is given in its own units relative to at and multiplied by scale; at scale 1 it
// spans 22 units across and 44 down.
void drawLightning(QPainter& p, const QPointF& at, double scale)
{
    QPainterPath bolt;
    bolt.moveTo(at + QPointF(0, 0) * scale);
    bolt.lineTo(at + QPointF(-10, 22) * scale);
    bolt.lineTo(at + QPointF(-2, 22) * scale);
    bolt.lineTo(at + QPointF(-8, 44) * scale);
    bolt.lineTo(at + QPointF(12, 16) * scale);
    bolt.lineTo(at + QPointF(3, 16) * scale);
    bolt.lineTo(at + QPointF(10, 0) * scale);
    bolt.closeSubpath();
    // The outline is a darker shade of the fill and one unit wide, not scaled.
    p.setPen(QPen(kSpark.darker(130), 1));
    p.setBrush(kSpark);
    p.drawPath(bolt);
}

void drawPylon(QPainter& p, double s)
{
    // Width 2 on the 160-unit layout, so the pen grows with the picture like the shapes.
    p.setPen(QPen(kSteel, 2 * s / 160));
    const double k = s / 160;
    // Legs, lattice and cross arms of a lattice tower.
    p.drawLine(QPointF(60, 150) * k, QPointF(76, 20) * k);
    p.drawLine(QPointF(100, 150) * k, QPointF(84, 20) * k);
    // y takes 40, 62, 84, 106 and 128, giving five crossed pairs, the last reaching y 150.
    for (int y = 40; y < 150; y += 22) {
        const double dx = (150 - y) * 16.0 / 130;
        p.drawLine(QPointF(60 + 16 - dx, y) * k, QPointF(100 - 16 + dx, y + 22) * k);
        p.drawLine(QPointF(100 - 16 + dx, y) * k, QPointF(60 + 16 - dx, y + 22) * k);
    }
    p.drawLine(QPointF(40, 45) * k, QPointF(120, 45) * k);
    p.drawLine(QPointF(50, 70) * k, QPointF(110, 70) * k);
    // Wires, one of them broken.
    p.setPen(QPen(kSteel.lighter(140), 1.5 * k));
    p.drawLine(QPointF(0, 52) * k, QPointF(40, 52) * k);
    p.drawLine(QPointF(120, 52) * k, QPointF(160, 52) * k);
    p.drawLine(QPointF(0, 77) * k, QPointF(50, 77) * k);
    // This wire ends hanging down to (135, 90) instead of reaching the edge.
    p.drawLine(QPointF(110, 77) * k, QPointF(135, 90) * k);
    // The bolt sits by the hanging wire, at 0.8 of the tower's scale.
    drawLightning(p, QPointF(140, 60) * k, k * 0.8);
}

void drawTransformer(QPainter& p, double s)
{
    const double k = s / 160;
    p.setPen(QPen(kSteel, 3 * k));
    p.setBrush(Qt::NoBrush);
    // The centres are 40 apart with radius 30, so the two windings overlap by 20 units; the leads
    // run up to y 10 and down to y 154.
    p.drawEllipse(QPointF(80, 62) * k, 30 * k, 30 * k);
    p.drawEllipse(QPointF(80, 102) * k, 30 * k, 30 * k);
    p.drawLine(QPointF(80, 10) * k, QPointF(80, 32) * k);
    p.drawLine(QPointF(80, 132) * k, QPointF(80, 154) * k);
    drawLightning(p, QPointF(128, 20) * k, k);
}

void drawBusBars(QPainter& p, double s)
{
    const double k = s / 160;
    p.setPen(QPen(kSteel, 5 * k));
    p.drawLine(QPointF(15, 40) * k, QPointF(145, 40) * k);
    p.drawLine(QPointF(15, 70) * k, QPointF(145, 70) * k);
    p.setPen(QPen(kSteel, 2 * k));
    // x takes 35, 65, 95 and 125: four feeders hang from the upper bar and cross the lower one.
    for (int x = 35; x <= 125; x += 30) {
        p.drawLine(QPointF(x, 40) * k, QPointF(x, 130) * k);
        p.drawRect(QRectF((x - 6) * k, 95 * k, 12 * k, 14 * k));  // a breaker on each feeder
    }
    drawLightning(p, QPointF(75, 80) * k, k * 0.9);
}

}  // namespace

QPixmap RegisterPicture(int species, int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // A negative species fails this test and falls to the transformer; anything above 4 gets bus
    // bars.
    if (species >= 0 && species <= 2)
        drawPylon(p, size);
    else if (species <= 4)
        drawTransformer(p, size);
    else
        drawBusBars(p, size);
    return picture;
}
