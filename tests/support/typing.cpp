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
        } else {
            QTest::keyClicks(widget, QString(key));
        }
    }
}

std::vector<int> ClickXs(const QLineEdit* field)
{
    std::vector<int> xs;
    for (int i = 0; i < 10; ++i) xs.push_back(2 + (field->width() - 5) * i / 9);
    return xs;
}

void ClickAt(QLineEdit* field, int x) { QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(x, field->height() / 2)); }
