/*
 * Paints each glyph into a transparent 24 by 24 pixmap with antialiasing and wraps it in an icon,
 * drawing a new icon on every call. The date glyphs share a white calendar sheet with a red top
 * band, and the year arrows are a white triangle on a navy square.
 */
#include "editing/forms/interval_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace {

const QColor kInk(40, 40, 40);
const QColor kRed(200, 30, 30);
const QColor kGreen(0, 140, 0);
const QColor kNavy(0, 0, 128);

// A small calendar sheet.
void drawSheet(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    // The half-pixel offsets put the 1-pixel outline on pixel centres, so it stays sharp under
    // antialiasing; the sheet spans 4.5 to 19.5, and the red band is its top 4.
    p.drawRect(QRectF(4.5, 4.5, 15, 15));
    p.setBrush(kRed);
    p.drawRect(QRectF(4.5, 4.5, 15, 4));
}

}  // namespace

QIcon intervalIcon(IntervalIcon icon)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (icon) {
        case IntervalIcon::StartDate:
        case IntervalIcon::EndDate: {
            drawSheet(p);
            p.setPen(QPen(kInk, 2));
            // A bracket opening or closing the interval.
            const bool start = icon == IntervalIcon::StartDate;
            // The start bracket stands at x 9 with arms reaching right to 12, and the end bracket
            // at x 15 with arms reaching left to 12, both running from y 11 to 18 below the band.
            const double x = start ? 9 : 15;
            const double tip = start ? 3 : -3;
            p.drawPolyline(QPolygonF({{x + tip, 11}, {x, 11}, {x, 18}, {x + tip, 18}}));
            break;
        }
        case IntervalIcon::WholeYear:
            drawSheet(p);
            p.setPen(QPen(kInk, 1.5));
            p.drawLine(QPointF(7, 14.5), QPointF(17, 14.5));
            p.drawPolyline(QPolygonF({{9, 12}, {7, 14.5}, {9, 17}}));
            p.drawPolyline(QPolygonF({{15, 12}, {17, 14.5}, {15, 17}}));
            break;
        case IntervalIcon::Apply:
            p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({{5, 12}, {10, 18}, {19, 6}}));
            break;
        case IntervalIcon::Cancel:
            p.setPen(QPen(kRed, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(6, 6), QPointF(18, 18));
            p.drawLine(QPointF(18, 6), QPointF(6, 18));
            break;
        case IntervalIcon::YearBack:
        case IntervalIcon::YearForward: {
            p.setPen(Qt::NoPen);
            p.setBrush(kNavy);
            p.drawRect(QRectF(2, 2, 20, 20));
            p.setBrush(Qt::white);
            if (icon == IntervalIcon::YearBack)
                p.drawPolygon(QPolygonF({{16, 6}, {16, 18}, {7, 12}}));
            else
                p.drawPolygon(QPolygonF({{8, 6}, {8, 18}, {17, 12}}));
            break;
        }
    }
    // Painting is finished before the pixmap is handed to the icon.
    p.end();
    return QIcon(pixmap);
}
