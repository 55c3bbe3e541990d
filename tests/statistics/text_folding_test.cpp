// The statistics' own upper-casing and case folding give what Qt's give.

#include "statistics/text_folding.h"
#include "statistics/statistics_result.h"

#include <gtest/gtest.h>

namespace {

const QString kTexts[] = {
    QString(),
    QStringLiteral("МТЗ 10 кВ, яч. 10 Ф-10-16"),
    QStringLiteral("ёлка Ёлка ЁЛКА ђ Ђ ї Ї ў"),
    QStringLiteral("Straße_[x]^`{}~ ÀÉÿ µ"),
    QStringLiteral("№ 12 — «газовая» защита"),
    QStringLiteral("ǅ ﬀ ΐ Σσς"),
    QStringLiteral("abc") + QChar(u'\0') + QStringLiteral("xyz"),
};

TEST(TextFolding, UpperAndCaseFoldedAsQt)
{
    for (const QString& text : kTexts) {
        EXPECT_EQ(UpperFolded(text), text.toUpper()) << text.toStdString();
        EXPECT_EQ(CaseFolded(text), text.toCaseFolded()) << text.toStdString();
    }
}

TEST(TextFolding, ShownTextFoldsBlanksAndSeparatorsAsSimplifiedDoes)
{
    const QString stored[] = {
        QString(),
        QStringLiteral("#"),
        QStringLiteral("  ПС  Южная#ф.12# "),
        QStringLiteral("a\t\n\u00A0b\u3000c"),
        QStringLiteral("##a##b##"),
        QStringLiteral("без изменений"),
    };
    for (const QString& text : stored) {
        QString expected = text;
        expected.replace(QLatin1Char('#'), QLatin1Char(' '));
        EXPECT_EQ(ShownKeyText(text), expected.simplified()) << text.toStdString();
    }
}

}  // namespace
