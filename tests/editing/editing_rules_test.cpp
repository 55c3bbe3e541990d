// The other window-free rules of editing: the masked digit fields, the year
// arrows and strip texts of the interval dialog, the delete question, the
// required fields of a save and the layout by species.

#include "editing/delete_question.h"
#include "editing/digit_mask.h"
#include "editing/editing_fixture.h"
#include "editing/entry_form_layout.h"
#include "editing/entry_form_messages.h"
#include "editing/interval_rules.h"

#include <gtest/gtest.h>

namespace {

int TypeAll(DigitMask& mask, int cursor, const QString& keys)
{
    for (QChar c : keys) cursor = mask.isLiteral(c) ? mask.typeLiteral(cursor, c) : mask.type(cursor, c);
    return cursor;
}

TEST(DigitMask, AmountFieldStartsBlankWithAFixedComma)
{
    DigitMask mask(QStringLiteral("!99999,99"));
    EXPECT_EQ(mask.displayText(), QStringLiteral("_____,__"));
    EXPECT_EQ(mask.fieldText(), QStringLiteral("     ,  "));
    EXPECT_TRUE(mask.isComplete());  // every position is optional
}

TEST(DigitMask, TypedDigitsReadRightAlignedBeforeTheComma)
{
    const struct {
        const char* keys;
        const char* field;
    } cases[] = {
        {"12", "   12,  "},                             // "12" typed from the start reads 12, not 12000
        {"12,5", "   12,5 "},                           // the comma jumps to the decimals
        {"12, 5", "   12, 5"},                          // a blank decimal reads as 0: 12,05
        {"12345,67", "12345,67"}, {"1 2", "  1 2,  "},  // a blank between digits stays
        {"1a2", "   12,  "},                            // letters fit no position
        {"1234567", "12345,67"},                        // digits run on past the comma
    };
    for (const auto& c : cases) {
        DigitMask mask(QStringLiteral("!99999,99"));
        TypeAll(mask, 0, QString::fromUtf8(c.keys));
        EXPECT_EQ(mask.fieldText(), QString::fromUtf8(c.field)) << c.keys;
    }
}

TEST(DigitMask, TextPutInFillsTheGroups)
{
    const struct {
        const char* text;
        const char* field;
        const char* shown;
    } cases[] = {
        {"12,50", "   12,50", "___12,50"},       {"0,00", "    0,00", "____0,00"},
        {"00000,00", "00000,00", "00000,00"},    {"", "     ,  ", "_____,__"},
        {"123456,80", "123456,80", "123456,80"},  // a bigger number widens the field rather than lose a digit
    };
    for (const auto& c : cases) {
        DigitMask mask(QStringLiteral("!99999,99"));
        mask.setFieldText(QString::fromUtf8(c.text));
        EXPECT_EQ(mask.fieldText(), QString::fromUtf8(c.field)) << c.text;
        EXPECT_EQ(mask.displayText(), QString::fromUtf8(c.shown)) << c.text;
    }
    DigitMask mask(QStringLiteral("!99999,99"));
    mask.setFieldText(QStringLiteral("123456,80"));
    mask.clear();
    EXPECT_EQ(mask.length(), 8);
}

TEST(DigitMask, EditingKeysBlankPositionsAndSkipTheLiteral)
{
    DigitMask mask(QStringLiteral("!99999,99"));
    mask.setFieldText(QStringLiteral("12345,67"));
    EXPECT_EQ(mask.backspace(6), 4);  // over the comma: the last integer digit goes
    EXPECT_EQ(mask.displayText(), QStringLiteral("1234_,67"));
    EXPECT_EQ(mask.erase(0, 8), 0);
    EXPECT_EQ(mask.displayText(), QStringLiteral("_____,__"));
    EXPECT_EQ(mask.type(5, QLatin1Char('9')), 7);  // typed on the comma: the first decimal takes it
    EXPECT_EQ(mask.displayText(), QStringLiteral("_____,9_"));
}

TEST(DigitMask, TimeFieldNeedsItsRequiredDigits)
{
    const struct {
        const char* text;
        bool complete;
        const char* field;
    } cases[] = {
        {"00:00", true, "00:00"}, {" 9:30", true, " 9:30"}, {"9:30", true, " 9:30"},
        {"12:3", false, "12:3 "}, {"", false, "  :  "},     {"25:00", true, "25:00"},  // checked at saving
    };
    for (const auto& c : cases) {
        DigitMask mask(QStringLiteral("!90:00"));
        mask.setFieldText(QString::fromUtf8(c.text));
        EXPECT_EQ(mask.isComplete(), c.complete) << c.text;
        EXPECT_EQ(mask.fieldText(), QString::fromUtf8(c.field)) << c.text;
    }
    DigitMask typed(QStringLiteral("!90:00"));
    TypeAll(typed, 0, QStringLiteral("9:30"));
    EXPECT_EQ(typed.fieldText(), QStringLiteral(" 9:30"));
    EXPECT_TRUE(typed.isComplete());
}

TEST(ShiftYear, KeepsTheDayAroundLeapYears)
{
    const struct {
        DayDate from;
        bool forward;
        DayDate to;
    } cases[] = {
        {at(2003, 2, 28), true, at(2004, 2, 29)},  {at(2004, 2, 29), false, at(2003, 2, 28)},
        {at(2004, 2, 29), true, at(2005, 2, 28)},  {at(2005, 2, 28), false, at(2004, 2, 29)},
        {at(2007, 3, 5), true, at(2008, 3, 5)},    {at(2007, 3, 5), false, at(2006, 3, 5)},
        {at(2099, 2, 28), true, at(2100, 2, 28)},  // 2100 is no leap year: a real date all the same
        {at(2001, 2, 28), false, at(2000, 2, 29)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShiftYear(c.from, c.forward), c.to) << day_date::formatLong(c.from).toStdString() << c.forward;
}

TEST(IntervalTexts, StripNamesTheInterval)
{
    EXPECT_EQ(IntervalStripText(at(2007, 3, 5), at(2007, 3, 5)), QStringLiteral("За 05.03.07 06:00 - 05.03.07 05:59"));
    EXPECT_EQ(WholeYearStripText(2007, 2007), QStringLiteral("С начала 2007 года"));
    EXPECT_EQ(WholeYearStripText(2006, 2007), QStringLiteral("За весь 2006 год"));
}

TEST(DeleteQuestion, NamesTheRowByPageAndStaysWithin256Characters)
{
    const auto cells = [](int column) { return QStringLiteral("c%1").arg(column); };
    const char* expected[] = {"c1 c2   РЭС c3", "c1 c2   ПС c4",  "c1 c2   ПС c3",
                              "c1 c2   ПС c3",  "c1 c2   РЭС c3", "c1 c2   ПС c3"};
    for (int page = 0; page < 6; ++page)
        EXPECT_EQ(DeleteQuestion(page, cells),
                  QStringLiteral("Вы уверены, что хотите удалить эту запись?\n\n") + QString::fromUtf8(expected[page]))
            << page;

    const QString long300(300, QLatin1Char('x'));
    const QString question = DeleteQuestion(0, [&](int column) { return column == 3 ? long300 : QString(); });
    EXPECT_EQ(question.size(), kDeleteQuestionLimit);
    EXPECT_TRUE(question.endsWith(QLatin1Char('x')));
}

TEST(SaveChecks, GroupAndResRequiredBySpecies)
{
    Undersupply none, groupOnly, both;
    groupOnly.ResGroupName = QStringLiteral("Северные ЭС");
    both.ResGroupName = QStringLiteral("Северные ЭС");
    both.ResName = QStringLiteral("Лесной");
    for (int species : {0, 1, 4}) {
        EXPECT_EQ(MissingFieldMessage(species, none), kNoGroupText) << species;
        EXPECT_EQ(MissingFieldMessage(species, groupOnly), kNoResText) << species;
        EXPECT_EQ(MissingFieldMessage(species, both), std::nullopt) << species;
    }
    EXPECT_EQ(MissingFieldMessage(2, none), kNoGroupText);
    EXPECT_EQ(MissingFieldMessage(2, groupOnly), std::nullopt);
    for (int species : {3, 5}) EXPECT_EQ(MissingFieldMessage(species, none), std::nullopt) << species;
}

TEST(EntryLayout, ListsAndLowerColumnsBySpecies)
{
    const struct {
        int species;
        bool panel24, panel25, groupList, resList;
        const char* label12;
    } cases[] = {
        {0, true, true, true, true, "РЭС"}, {1, false, false, true, true, "РЭС"}, {2, false, false, true, false, "ЭС"},
        {3, false, true, true, true, ""},   {4, false, true, true, true, "РЭС"},  {5, false, true, false, false, ""},
    };
    for (const auto& c : cases) {
        const EntryFormLayout layout = EntryFormLayoutFor(c.species);
        EXPECT_EQ(layout.panel24, c.panel24) << c.species;
        EXPECT_EQ(layout.panel25, c.panel25) << c.species;
        EXPECT_EQ(layout.groupList, c.groupList) << c.species;
        EXPECT_EQ(layout.resList, c.resList) << c.species;
        EXPECT_EQ(layout.label12, QString::fromUtf8(c.label12)) << c.species;
    }
    EXPECT_EQ(EntryFormLayoutFor(2).label24, QStringLiteral("Место повреждения"));
    EXPECT_EQ(EntryFormLayoutFor(5).label22, QStringLiteral(" Оборудование  (что откл.)"));
}

}  // namespace
