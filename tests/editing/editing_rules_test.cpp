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

// A fresh field of shape holding start, the cursor at pos, keys typed.
DigitMask Typed(const DigitFieldShape& shape, const char* start, int pos, const char* keys)
{
    DigitMask mask(shape);
    mask.setFieldText(QString::fromUtf8(start));
    mask.typeText(pos, QString::fromUtf8(keys));
    return mask;
}

TEST(DigitMask, EmptyFieldsShowTheirPadding)
{
    const struct {
        const DigitFieldShape& shape;
        const char* shown;
        const char* field;
        bool complete;
    } cases[] = {
        {digit_fields::kAmount, "_____,__", "     ,  ", true},  // every position optional
        {digit_fields::kDistance, "000,00", "000,00", true},
        {digit_fields::kTimeOfDay, "__:__", "  :  ", false},
    };
    for (const auto& c : cases) {
        DigitMask mask(c.shape);
        EXPECT_EQ(mask.displayText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(mask.fieldText(), QString::fromUtf8(c.field));
        EXPECT_EQ(mask.isComplete(), c.complete) << c.shown;
    }
}

// A number typed into a field that shows no value reads the same wherever the
// cursor stood: before, inside or after the digits, on the separator, in the
// decimals.
TEST(DigitMask, TypedTextReadsAsMeantFromEveryCursorPosition)
{
    const struct {
        const DigitFieldShape& shape;
        const char* start;  // what the program put in
        const char* keys;
        const char* field;  // what is stored and, once the field is left, shown
    } cases[] = {
        {digit_fields::kAmount, "", "45,6", "   45,60"},
        {digit_fields::kAmount, "", "45.6", "   45,60"},
        {digit_fields::kAmount, "", "12", "   12,00"},
        {digit_fields::kAmount, "", "0,5", "    0,50"},
        {digit_fields::kAmount, "", ",5", "    0,50"},
        {digit_fields::kAmount, "", "12,50", "   12,50"},
        {digit_fields::kAmount, "", "12.5", "   12,50"},
        {digit_fields::kAmount, "", "1 2 x", "   12,00"},   // nothing but digits and separators counts
        {digit_fields::kAmount, "", "123456", "12345,00"},  // a sixth whole digit has no room
        {digit_fields::kAmount, "", "12,345", "   12,34"},  // nor a third decimal
        {digit_fields::kAmount, "", "007", "    7,00"},
        {digit_fields::kAmount, "0,00", "45,6", "   45,60"},   // a stored zero is replaced
        {digit_fields::kAmount, "00000,00", "3", "    3,00"},  // as the request form clears it
        {digit_fields::kDistance, "000,00", "45,6", "045,60"},
        {digit_fields::kDistance, "000,00", "45.6", "045,60"},
        {digit_fields::kDistance, "000,00", "12,3", "012,30"},
        {digit_fields::kDistance, "000,00", "12", "012,00"},
        {digit_fields::kDistance, "000,00", "0,5", "000,50"},
        {digit_fields::kDistance, "000,00", "12,50", "012,50"},
        {digit_fields::kDistance, "000,00", "0123", "123,00"},  // a typed leading zero gives way
        {digit_fields::kTimeOfDay, "00:00", "7:05", "07:05"},
        {digit_fields::kTimeOfDay, "00:00", "07:05", "07:05"},
        {digit_fields::kTimeOfDay, "00:00", "7.05", "07:05"},
        {digit_fields::kTimeOfDay, "00:00", "0705", "07:05"},  // a full hour runs on into the minutes
        {digit_fields::kTimeOfDay, "00:00", "7:5", "07:5 "},   // a minute digit missing stays missing
        {digit_fields::kTimeOfDay, "", "23:59", "23:59"},
    };
    for (const auto& c : cases) {
        const int length = DigitMask(c.shape).length();
        for (int pos = 0; pos <= length; ++pos) {
            const DigitMask mask = Typed(c.shape, c.start, pos, c.keys);
            EXPECT_EQ(mask.fieldText(), QString::fromUtf8(c.field))
                << "«" << c.start << "», cursor " << pos << ", typed «" << c.keys << "»";
        }
    }
}

TEST(DigitMask, WhatIsShownWhileTypingIsAlignedAlready)
{
    const struct {
        const char* keys;
        const char* shown;
    } cases[] = {
        {"4", "____4,__"}, {"45", "___45,__"}, {"45,", "___45,__"}, {"45,6", "___45,6_"}, {",5", "_____,5_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Typed(digit_fields::kAmount, "", 6, c.keys).displayText(), QString::fromUtf8(c.shown)) << c.keys;

    // Leaving the field shows the number it will store.
    DigitMask mask = Typed(digit_fields::kAmount, "", 6, "45,6");
    mask.finishEntry();
    EXPECT_EQ(mask.displayText(), QStringLiteral("___45,60"));
    mask = Typed(digit_fields::kDistance, "000,00", 4, "45");
    EXPECT_EQ(mask.displayText(), QStringLiteral("045,00"));  // zeros shown at once
}

// A value already shown is edited where the cursor stands.
TEST(DigitMask, EditingAShownValueAtTheCursor)
{
    const struct {
        const DigitFieldShape& shape;
        const char* start;
        int pos;
        const char* keys;
        const char* field;
    } cases[] = {
        {digit_fields::kAmount, "12,50", 5, "3", "  123,50"},   // a whole digit goes in at the cursor
        {digit_fields::kAmount, "12,50", 6, "7", "   12,70"},   // a decimal overwrites
        {digit_fields::kAmount, "12,50", 8, "7", "   12,50"},   // no room behind the decimals
        {digit_fields::kAmount, "1250", 3, ",", "   12,50"},    // a forgotten comma put in
        {digit_fields::kAmount, "12,50", 4, ",", "    1,25"},   // the comma moved: 1,250
        {digit_fields::kAmount, "12,", 6, "34,", " 1234,00"},   // digits before a typed comma are whole
        {digit_fields::kAmount, "12,50", 3, "9,", "  912,50"},  // a comma that would make 9,1250 is dropped
        {digit_fields::kAmount, "0,50", 2, "4", "    4,50"},    // a whole part of 0 is replaced
        {digit_fields::kDistance, "042,50", 0, "1", "142,50"}, {digit_fields::kDistance, "042,50", 0, "9,", "942,50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Typed(c.shape, c.start, c.pos, c.keys).fieldText(), QString::fromUtf8(c.field))
            << "«" << c.start << "», cursor " << c.pos << ", typed «" << c.keys << "»";
}

TEST(DigitMask, DeletingKeysTakeDigitsAndKeepTheSeparator)
{
    DigitMask mask(digit_fields::kAmount);
    mask.setFieldText(QStringLiteral("12345,67"));
    EXPECT_EQ(mask.backspace(6), 5);  // right after the comma: the last whole digit goes
    EXPECT_EQ(mask.displayText(), QStringLiteral("_1234,67"));
    EXPECT_EQ(mask.deleteForward(5), 6);  // right before it: the first decimal goes
    EXPECT_EQ(mask.displayText(), QStringLiteral("_1234,7_"));
    EXPECT_EQ(mask.fieldText(), QStringLiteral(" 1234,70"));
    EXPECT_EQ(mask.erase(0, 8), 5);
    EXPECT_EQ(mask.displayText(), QStringLiteral("_____,__"));
    EXPECT_EQ(mask.fieldText(), QStringLiteral("     ,  "));  // empty again, not 0
    EXPECT_EQ(mask.typeText(7, QStringLiteral("9")), 5);      // typing starts before the comma
    EXPECT_EQ(mask.displayText(), QStringLiteral("____9,__"));
}

TEST(DigitMask, TextPutInIsShownAsItWillBeStored)
{
    const struct {
        const DigitFieldShape& shape;
        const char* text;
        const char* field;
        const char* shown;
    } cases[] = {
        {digit_fields::kAmount, "12,50", "   12,50", "___12,50"},
        {digit_fields::kAmount, "0,00", "    0,00", "____0,00"},
        {digit_fields::kAmount, "00000,00", "    0,00", "____0,00"},
        {digit_fields::kAmount, "", "     ,  ", "_____,__"},
        {digit_fields::kAmount, "123456,80", "123456,80", "123456,80"},  // widens rather than lose a digit
        {digit_fields::kDistance, "042,50", "042,50", "042,50"},
        {digit_fields::kDistance, " 5 ,5 ", "005,50", "005,50"},
        {digit_fields::kTimeOfDay, "9:30", "09:30", "09:30"},
        {digit_fields::kTimeOfDay, "12:3", "12:3 ", "12:3_"},
        {digit_fields::kTimeOfDay, "25:00", "25:00", "25:00"},  // the dialog refuses it
    };
    for (const auto& c : cases) {
        DigitMask mask(c.shape);
        mask.setFieldText(QString::fromUtf8(c.text));
        EXPECT_EQ(mask.fieldText(), QString::fromUtf8(c.field)) << c.text;
        EXPECT_EQ(mask.displayText(), QString::fromUtf8(c.shown)) << c.text;
    }
    DigitMask mask(digit_fields::kAmount);
    mask.setFieldText(QStringLiteral("123456,80"));
    mask.clear();
    EXPECT_EQ(mask.length(), 8);

    DigitMask time(digit_fields::kTimeOfDay);
    time.setFieldText(QStringLiteral("12:3"));
    EXPECT_FALSE(time.isComplete());
    time.setFieldText(QStringLiteral("12:30"));
    EXPECT_TRUE(time.isComplete());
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
