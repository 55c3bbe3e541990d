// The working record's capacities, the line lists of stored texts, their
// display form and "clearrecord".

#include "editing/work_record.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs a stored text with the five lines expected from it.
struct SplitCase {
    const char* text;
    std::array<const char*, 5> lines;
};

TEST(SplitTextLines, TakesTheFirstFiveLines)
{
    // A line is taken only when a "#" follows it, and an empty line stops the taking; the fifth
    // line holds the whole rest only when that rest still contains a "#".
    const SplitCase cases[] = {
        {"a#b#", {"a", "b", "", "", ""}},
        {"a##c#", {"a", "", "", "", ""}},  // an empty line ends the lines taken
        {"abc", {"", "", "", "", ""}},     // no separator at all
        {"1#2#3#4#5#6#", {"1", "2", "3", "4", "5#6#"}},
        {"1#2#3#4#5", {"1", "2", "3", "4", ""}},  // the rest has no "#"
        {"#a#", {"", "", "", "", ""}},
        {"", {"", "", "", "", ""}},
        {"ПС Южная#Т-1#", {"ПС Южная", "Т-1", "", "", ""}},
        {"1#2#3#4##", {"1", "2", "3", "4", ""}},
    };
    for (const SplitCase& c : cases) {
        const auto lines = SplitTextLines(QString::fromUtf8(c.text));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[i], QString::fromUtf8(c.lines[i])) << c.text << " line " << i + 1;
    }
}

TEST(SplitTextLines, BoundedLinesKeepTheirFirst35Characters)
{
    const QString forty(40, QLatin1Char('x'));
    // The 40-character first line is cut to 35 characters, and the cut does not move any text into
    // the next line.
    const TextLines lines = SplitTextLinesBounded(forty + QStringLiteral("#ПС#"));
    EXPECT_EQ(lines[0].str(), forty.left(35));
    EXPECT_EQ(lines[1].str(), QStringLiteral("ПС"));
}

TEST(WorkRecord, DisplayFormMakesEverySeparatorABlank)
{
    // Every "#" becomes a blank, with no limit of five lines.
    EXPECT_EQ(DisplayTextForm(QStringLiteral("a#b#")), QStringLiteral("a b "));
    EXPECT_EQ(DisplayTextForm(QStringLiteral("1#2#3#4#5#6#")), QStringLiteral("1 2 3 4 5 6 "));
    EXPECT_EQ(DisplayTextForm(QStringLiteral("abc")), QStringLiteral("abc"));
}

TEST(WorkRecord, ShortStringsKeepTheirFirstCharacters)
{
    Undersupply record;
    record.ResName = QStringLiteral("Краснознаменский РЭС");  // 20 characters
    // ResName keeps 12 characters, ResGroupName keeps 15, and a shorter name is kept whole.
    EXPECT_EQ(record.ResName.str(), QStringLiteral("Краснознамен"));
    record.ResGroupName = QStringLiteral("Центральные электросети");
    EXPECT_EQ(record.ResGroupName.str().size(), 15);
    record.SenderName = QStringLiteral("Иванов");
    EXPECT_EQ(record.SenderName.str(), QStringLiteral("Иванов"));
}

TEST(WorkRecord, ClearRecordKeepsSpeciesAndTexts)
{
    Undersupply record;
    record.Species = 3;
    // Every field gets a nonzero value first, so the test can see that clearing reset it.
    record.DateOff = 45000;
    record.TimeOff = 45000.25;
    record.DateOn = 45001.5;
    record.TimeOn = 45001.5;
    record.PowerNotGiven = 12.5;
    record.ResName = QStringLiteral("Лесной");
    record.ResGroupName = QStringLiteral("Северные ЭС");
    record.SenderName = QStringLiteral("Петров");
    record.PodstText = QStringLiteral("ПС Южная#");
    record.ReasonText = QStringLiteral("Гроза#");
    for (TextLines* lines :
         {&record.PodstLines, &record.RpTpLines, &record.FiderLines, &record.RegionLines, &record.ReasonLines})
        for (auto& line : *lines) line = QStringLiteral("x");

    // "clearrecord" zeroes the dates, times and power, and empties the names and every line list,
    // but it keeps Species and the stored texts PodstText and ReasonText; it returns true.
    EXPECT_TRUE(TransferRecordCore(QStringLiteral("clearrecord"), record));

    EXPECT_EQ(record.Species, 3);
    EXPECT_EQ(record.PodstText, QStringLiteral("ПС Южная#"));
    EXPECT_EQ(record.ReasonText, QStringLiteral("Гроза#"));
    EXPECT_EQ(record.DateOff, 0);
    EXPECT_EQ(record.TimeOff, 0);
    EXPECT_EQ(record.DateOn, 0);
    EXPECT_EQ(record.TimeOn, 0);
    EXPECT_EQ(record.PowerNotGiven, 0);
    EXPECT_TRUE(record.ResName.isEmpty());
    EXPECT_TRUE(record.ResGroupName.isEmpty());
    EXPECT_TRUE(record.SenderName.isEmpty());
    for (const TextLines* lines :
         {&record.PodstLines, &record.RpTpLines, &record.FiderLines, &record.RegionLines, &record.ReasonLines})
        for (const auto& line : *lines) EXPECT_TRUE(line.isEmpty());
}

TEST(WorkRecord, OtherCommandWordsDoNothing)
{
    Undersupply record;
    record.PowerNotGiven = 7;
    // The word must match exactly, so a different case, another word, an empty word or a trailing
    // blank each return false and leave the record untouched, as PowerNotGiven shows.
    for (const char* word : {"ClearRecord", "clearform", "", "clearrecord "})
        EXPECT_FALSE(TransferRecordCore(QString::fromLatin1(word), record)) << word;
    EXPECT_EQ(record.PowerNotGiven, 7);
}

}  // namespace
