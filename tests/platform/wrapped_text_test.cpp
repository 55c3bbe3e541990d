// How a cell's text is broken into lines in the grids and on paper: only at
// blanks, after hyphens and at line feeds; a word wider than its column is
// drawn condensed rather than cut, and broken only when even the narrowest
// drawing does not fit it.  Widths are taken from the font itself, so the
// cases hold for whichever free face stands in for the designed one.

#include "platform/ui/wrapped_text.h"

#include <gtest/gtest.h>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>

namespace {

QFont gridFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

qreal advance(const QString& text) { return QFontMetricsF(gridFont()).horizontalAdvance(text); }

int fitting(const QStringList& words)
{
    qreal widest = 0;
    for (const QString& word : words) widest = std::max(widest, advance(word));
    return int(std::ceil(widest)) + 2;
}

TEST(WrappedText, BreaksOnlyBetweenWords)
{
    const struct {
        const char* name;
        QString text;
        int width;
        QStringList lines;
    } cases[] = {
        {"a name that fits", QStringLiteral("Лесной"), fitting({QStringLiteral("Лесной")}), {QStringLiteral("Лесной")}},
        {"two words, the second wraps whole",
         QStringLiteral("ПС Пригородный"),
         fitting({QStringLiteral("Пригородный")}),
         {QStringLiteral("ПС"), QStringLiteral("Пригородный")}},
        {"three words, two to a line",
         QStringLiteral("ПС Лесная Т-1"),
         fitting({QStringLiteral("ПС Лесная")}),
         {QStringLiteral("ПС Лесная"), QStringLiteral("Т-1")}},
        {"after a hyphen",
         QStringLiteral("Ново-Ивановский"),
         fitting({QStringLiteral("Ивановский")}),
         {QStringLiteral("Ново-"), QStringLiteral("Ивановский")}},
        {"never between a hyphen and a number",
         QStringLiteral("Яч.12 Ф-7"),
         fitting({QStringLiteral("Яч.12"), QStringLiteral("Ф-7")}),
         {QStringLiteral("Яч.12"), QStringLiteral("Ф-7")}},
        {"at a line feed", QStringLiteral("Яч.№ \nФидер"), 500, {QStringLiteral("Яч.№"), QStringLiteral("Фидер")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.width, 1);
        const WrappedTextLines wrapped = WrapText(gridFont(), nullptr, c.width, c.text);
        EXPECT_EQ(wrapped.lines, c.lines);
        EXPECT_EQ(wrapped.condensing, 1.0);
        const QRect taken = WrappedTextRect(gridFont(), nullptr, QRect(0, 0, c.width, 1000), Qt::AlignLeft, c.text);
        EXPECT_LE(taken.width(), c.width);
    }
}

TEST(WrappedText, WordWiderThanTheColumnIsCondensedAndBrokenOnlyPastTheLimit)
{
    const QString name = QStringLiteral("Пригородный");
    const qreal natural = advance(name);
    const struct {
        const char* name;
        double share;  // the column's width as a share of the word's
        bool whole;
    } cases[] = {
        {"a little wider", 0.97, true},
        {"much wider, still readable", kLeastTextCondensing + 0.05, true},
        {"wider than the narrowest drawing", kLeastTextCondensing - 0.15, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = int(natural * c.share);
        const WrappedTextLines wrapped = WrapText(gridFont(), nullptr, width, name);
        EXPECT_GE(wrapped.condensing, kLeastTextCondensing);
        EXPECT_LT(wrapped.condensing, 1.0);
        if (c.whole) {
            EXPECT_EQ(wrapped.lines, QStringList{name});
        } else {
            EXPECT_EQ(wrapped.condensing, kLeastTextCondensing);
            EXPECT_GT(wrapped.lines.size(), 1);
            EXPECT_EQ(wrapped.lines.join(QString()), name) << "nothing is lost";
        }
        for (const QString& line : wrapped.lines) EXPECT_LE(advance(line) * wrapped.condensing, width + 1.0);
        const QRect room(0, 0, width, 1000);
        EXPECT_LE(WrappedTextRect(gridFont(), nullptr, room, Qt::AlignLeft, name).width(), width);
    }

    // The condensing is the cell's: the other words of the text keep their place.
    const WrappedTextLines two = WrapText(gridFont(), nullptr, int(natural * 0.9), QStringLiteral("ПС Пригородный"));
    EXPECT_EQ(two.lines, (QStringList{QStringLiteral("ПС"), name}));
}

TEST(WrappedText, DrawingStaysInsideTheCell)
{
    // A condensed word is drawn within its cell: nothing is painted right of it.
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString name = QStringLiteral("Пригородный");
    const int width = int(advance(name) * 0.8);
    QPainter painter(&image);
    painter.setFont(gridFont());
    painter.setPen(Qt::black);
    const QRect cell(0, 0, width, 40);
    const QRect drawn = DrawWrappedText(painter, cell, Qt::AlignLeft, name);
    painter.end();
    EXPECT_LE(drawn.width(), width);
    EXPECT_LT(drawn.height(), 2 * QFontMetricsF(gridFont()).height()) << "one line";
    int inkRight = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) inkRight = std::max(inkRight, x);
    EXPECT_GE(inkRight, width * 3 / 4) << "the whole word is drawn";
    EXPECT_LT(inkRight, width);
}

}  // namespace
