#include "typing.h"

#include <QLineEdit>
#include <QTest>

void TypeKeys(QWidget* widget, const QString& keys)
{
    for (QChar key : keys) {
        if (key == QLatin1Char('K') || key == QLatin1Char('k')) {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_Period,
                                key == QLatin1Char('K') ? QStringLiteral(",") : QStringLiteral("."),
                                Qt::KeypadModifier);
        } else if (key == QLatin1Char('V')) {
            QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
        } else if (key.unicode() > 0x7f) {
            // QTest knows key codes for ASCII only; a letter's key code is its
            // capital's code point.
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(key.toUpper().unicode()), QString(key), Qt::NoModifier);
        } else {
            QTest::keyClicks(widget, QString(key));
        }
    }
}

std::vector<int> ClickXs(QLineEdit* field)
{
    // One point for every cursor position a click can give, in the middle of
    // the stretch of the field that gives it, and the far right end.
    std::vector<int> xs;
    const int y = field->height() / 2;
    int start = 0;
    for (int x = 1; x <= field->width(); ++x) {
        if (x == field->width() || field->cursorPositionAt(QPoint(x, y)) != field->cursorPositionAt(QPoint(start, y))) {
            xs.push_back((start + x - 1) / 2);
            start = x;
        }
    }
    xs.push_back(field->width() - 3);
    return xs;
}

void ClickAt(QLineEdit* field, int x) { QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(x, field->height() / 2)); }
