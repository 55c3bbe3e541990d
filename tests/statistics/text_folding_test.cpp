// The statistics' own upper-casing and case folding give what Qt's give.

#include "statistics/text_folding.h"
#include "statistics/statistics_result.h"

#include <gtest/gtest.h>

namespace {

// Covers a null QString, Cyrillic with ё and Serbian and Ukrainian letters, Latin with ß and
// accents, a titlecase digraph, a ligature, a Greek final sigma, and an embedded NUL.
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
        // Qt's own toUpper and toCaseFolded are the reference, so any text on which the
        // statistics' versions differ fails here.
        EXPECT_EQ(UpperFolded(text), text.toUpper()) << text.toStdString();
        EXPECT_EQ(CaseFolded(text), text.toCaseFolded()) << text.toStdString();
    }
}

TEST(TextFolding, FoldedShownTextHashesAlikeExactlyWhenTheTextsFoldAlike)
{
    // Pairs that fold alike on the quick path and on the general one (ſ and
    // ß upper-case into Latin letters), and texts that do not.
    QStringList texts = {QStringLiteral("Ёлка"),    QStringLiteral("ЕЛКА"), QStringLiteral("елка"),
                         QStringLiteral("ſ"),       QStringLiteral("S"),    QStringLiteral("straße"),
                         QStringLiteral("STRASSE"), QStringLiteral("ёлки"), QStringLiteral("ПС Южная, яч. 5")};
    // The shown forms of kTexts are added, so the hash is also tried on texts after blank and '#'
    // folding.
    for (const QString& text : kTexts) texts << ShownKeyText(text);
    // Every ordered pair is checked, 81 pairs of the nine listed texts alone. Equal folded texts
    // must hash alike, and among these texts unequal folded texts must not share a hash.
    for (const QString& a : texts)
        for (const QString& b : texts)
            EXPECT_EQ(FoldedShownTextHash(a) == FoldedShownTextHash(b), FoldedShownText(a) == FoldedShownText(b))
                << a.toStdString() << " / " << b.toStdString();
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
        // Example: "  ПС  Южная#ф.12# " becomes "  ПС  Южная ф.12  " and then, simplified, "ПС
        // Южная ф.12".
        QString expected = text;
        expected.replace(QLatin1Char('#'), QLatin1Char(' '));
        EXPECT_EQ(ShownKeyText(text), expected.simplified()) << text.toStdString();
    }
}

}  // namespace
