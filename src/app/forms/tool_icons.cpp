/*
 * Draws each tool-button glyph with QPainter on a 24 by 24 logical grid and turns the drawing into
 * icons or images. paint has one case per ToolIcon and shares a few helpers for bars, an open
 * switch, a clock and a sheet. toolIcon paints onto 1x and 2x pixmaps, and toolIconImage scales
 * the same routine to any square size, so each glyph's coordinates are written only once, against
 * kSize.
 */
#include "app/forms/tool_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

// The logical edge that every coordinate in paint is written against; both entry points scale from
// it, so a 48-pixel image is drawn at a factor of 2.
constexpr int kSize = 24;

const QColor kInk(40, 40, 40);
const QColor kRed(200, 30, 30);
const QColor kGreen(20, 130, 50);
const QColor kBlue(30, 70, 170);

// Two upright bars at x 3 and x 21, from y 4 to 20, frame the interval glyphs; their marks are
// drawn between them.
void drawBars(QPainter& p)
{
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(3, 4), QPointF(3, 20));
    p.drawLine(QPointF(21, 4), QPointF(21, 20));
}

// The contact stubs sit on each side at y 16 and the blade rises from (9,16) to (15,9), so the
// right stub stays apart from the blade and the switch reads as open.
void drawOpenSwitch(QPainter& p, const QColor& color)
{
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 16), QPointF(9, 16));
    p.drawLine(QPointF(9, 16), QPointF(15, 9));
    p.drawLine(QPointF(15, 16), QPointF(19, 16));
}

// Both hands are sized as fractions of the radius (0.7 up, 0.6 to the right), so the clock looks
// the same at radius 5 and radius 7.
void drawClock(QPainter& p, QPointF centre, double radius)
{
    p.setPen(QPen(kBlue, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, radius, radius);
    p.drawLine(centre, centre + QPointF(0, -radius * 0.7));
    p.drawLine(centre, centre + QPointF(radius * 0.6, 0));
}

void drawSheet(QPainter& p, const QColor& fill)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(fill);
    p.drawRect(QRectF(4, 3, 16, 18));
}

void paint(QPainter& p, ToolIcon icon)
{
    // Pen and brush carry over from step to step within a case, so each case sets them itself
    // before it draws.
    p.setRenderHint(QPainter::Antialiasing);
    switch (icon) {
        case ToolIcon::Program: {
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawEllipse(QRectF(1, 1, 22, 22));
            p.setBrush(QColor(255, 210, 0));
            p.drawPolygon(QPolygonF({{13, 3}, {6, 14}, {11, 14}, {9, 21}, {18, 9}, {13, 9}, {15, 3}}));
            break;
        }
        case ToolIcon::Interval: {
            p.setPen(QPen(kInk, 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3, 5, 18, 16));
            p.setBrush(kRed);
            p.drawRect(QRectF(3, 5, 18, 4));
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            // Three rows of four 2 by 2 day marks: x runs 5.5, 9.5, 13.5, 17.5 and y runs 11,
            // 14.2, 17.4, so the last mark ends at 19.5 and 19.4, inside the frame's edge at 21.
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 4; ++col) p.drawRect(QRectF(5.5 + col * 4, 11 + row * 3.2, 2, 2));
            break;
        }
        case ToolIcon::FactsInInterval: {
            drawBars(p);
            p.setPen(QPen(kRed, 2));
            p.drawLine(QPointF(12, 4), QPointF(12, 16));
            p.setBrush(kRed);
            p.drawPolygon(QPolygonF({{7, 13}, {17, 13}, {12, 20}}));
            break;
        }
        case ToolIcon::NotOnInInterval:
            drawBars(p);
            drawOpenSwitch(p, kRed);
            break;
        case ToolIcon::NotOnNow:
            drawOpenSwitch(p, kRed);
            drawClock(p, QPointF(17, 7), 5);
            break;
        case ToolIcon::NameSelection: {
            p.setPen(QPen(kInk, 2));
            p.setBrush(QColor(210, 235, 255));
            p.drawEllipse(QPointF(10, 10), 6, 6);
            p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(15, 15), QPointF(21, 21));
            break;
        }
        case ToolIcon::GeneralSelection: {
            drawSheet(p, Qt::white);
            p.setPen(QPen(kBlue, 1));
            for (int y = 7; y <= 19; y += 4) p.drawLine(QPointF(4, y), QPointF(20, y));
            p.drawLine(QPointF(10, 3), QPointF(10, 21));
            break;
        }
        case ToolIcon::ExcelExport: {
            drawSheet(p, QColor(30, 120, 60));
            p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 8), QPointF(16, 16));
            p.drawLine(QPointF(16, 8), QPointF(8, 16));
            break;
        }
        case ToolIcon::Print: {
            p.setPen(QPen(kInk, 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7, 2, 10, 7));
            p.setBrush(QColor(150, 150, 150));
            p.drawRoundedRect(QRectF(2, 8, 20, 9), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7, 14, 10, 8));
            break;
        }
        case ToolIcon::FaultDistance: {
            p.setPen(QPen(kInk, 1));
            p.setBrush(QColor(250, 220, 120));
            p.drawRect(QRectF(2, 14, 20, 6));
            // Ruler ticks at x 4, 7, 10, 13, 16 and 19; an odd x reaches y 17 and an even x
            // reaches y 16, so the tick lengths alternate 2, 3, 2, 3, 2, 3.
            for (int x = 4; x <= 20; x += 3) p.drawLine(QPointF(x, 14), QPointF(x, x % 2 ? 17 : 16));
            p.setPen(QPen(kRed, 2));
            p.drawLine(QPointF(3, 8), QPointF(16, 8));
            p.setBrush(kRed);
            p.drawPolygon(QPolygonF({{15, 4}, {21, 8}, {15, 12}}));
            break;
        }
        case ToolIcon::MailImport: {
            p.setPen(QPen(kInk, 1));
            p.setBrush(QColor(255, 250, 220));
            p.drawRect(QRectF(2, 6, 20, 13));
            p.drawPolyline(QPolygonF({{2, 6}, {12, 14}, {22, 6}}));
            break;
        }
        case ToolIcon::EditRecord: {
            p.setPen(QPen(kInk, 1));
            p.setBrush(QColor(240, 190, 60));
            p.drawPolygon(QPolygonF({{5, 16}, {16, 5}, {19, 8}, {8, 19}}));
            p.setBrush(kInk);
            p.drawPolygon(QPolygonF({{5, 16}, {8, 19}, {3, 21}}));
            break;
        }
        case ToolIcon::AddRecord: {
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen);
            p.drawRect(QRectF(10, 3, 4, 18));
            p.drawRect(QRectF(3, 10, 18, 4));
            break;
        }
        case ToolIcon::DeleteRecord: {
            p.setPen(QPen(kRed, 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5, 5), QPointF(19, 19));
            p.drawLine(QPointF(19, 5), QPointF(5, 19));
            break;
        }
        case ToolIcon::Structure: {
            p.setPen(QPen(kInk, 1.5));
            p.drawLine(QPointF(6, 7), QPointF(6, 19));
            p.drawLine(QPointF(6, 12), QPointF(13, 12));
            p.drawLine(QPointF(6, 19), QPointF(13, 19));
            p.setBrush(kBlue);
            p.drawRect(QRectF(3, 2, 7, 5));
            p.setBrush(kGreen);
            p.drawRect(QRectF(13, 10, 8, 4));
            p.drawRect(QRectF(13, 17, 8, 4));
            break;
        }
        case ToolIcon::History: {
            // A clock with an arrow turning back round it.
            drawClock(p, QPointF(13, 13), 7);
            p.setPen(QPen(kGreen, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock,
            // so the arc starts at 120 degrees and sweeps to 270, round the left side from upper
            // left to the bottom. The arrowhead sits at the upper left.
            p.drawArc(QRectF(2, 2, 20, 20), 120 * 16, 150 * 16);
            p.setBrush(kGreen);
            p.setPen(Qt::NoPen);
            p.drawPolygon(QPolygonF({{2, 4}, {8, 5}, {3, 10}}));
            break;
        }
    }
}

}  // namespace

QIcon toolIcon(ToolIcon icon)
{
    QIcon result;
    // A 1x and a 2x pixmap each carry their device pixel ratio, so paint still draws in 24 logical
    // units while the 2x one gets 48 real pixels for dense screens.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(kSize * scale, kSize * scale);
        pixmap.setDevicePixelRatio(scale);
        // Filled transparent first, because a new pixmap's contents are undefined and the glyphs
        // cover only part of the grid.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, icon);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

QImage toolIconImage(ToolIcon icon, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Maps the 24-unit grid onto the requested edge; for example, a size of 256 gives a factor of
    // about 10.67 on each axis.
    painter.scale(double(size) / kSize, double(size) / kSize);
    paint(painter, icon);
    painter.end();
    return image;
}
