// The rules of moving an outage between the working record and the entry
// form, without a window: lines of the stored text form, the amount text, the
// date and time captions, "edit-record" and "record-edit".

#include "editing/transfer_rules.h"
#include "editing/editing_fixture.h"

#include <gtest/gtest.h>

namespace {

// Builds a QStringList from UTF-8 literals, so the Cyrillic cases compare as QStrings.
QStringList L(std::initializer_list<const char*> lines)
{
    QStringList list;
    for (const char* line : lines) list << QString::fromUtf8(line);
    return list;
}

TEST(StoredTextLines, ShowAsTheirNonEmptyPieces)
{
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"ПС Южная#Т-1#", L({"ПС Южная", "Т-1"})},
        {"ПС Южная", L({"ПС Южная"})},
        {"A##B#", L({"A", "B"})},
        {"#A", L({"A"})},
        {"", {}},
        {"###", {}},
    };
    // The text is split at each '#' and empty pieces are dropped: "A##B#" gives A and B, and "###"
    // gives no lines.
    for (const auto& c : cases) EXPECT_EQ(FillLinesFromText(QString::fromUtf8(c.text)), c.lines) << c.text;
}

TEST(StoredTextLines, JoinWithAHashAfterEveryLine)
{
    // A '#' follows every line, the empty ones too, so A, "", B gives "A##B#"; reading that back
    // with FillLinesFromText loses the empty line.
    EXPECT_EQ(JoinTextLines(L({"A", "", "B"})), QStringLiteral("A##B#"));
    EXPECT_EQ(JoinTextLines(L({"ПС Южная", "Т-1"})), QStringLiteral("ПС Южная#Т-1#"));
    EXPECT_EQ(JoinTextLines({}), QString());
}

TEST(StoredTextLines, EditTextGivesItsLines)
{
    // A trailing newline adds no line, a lone "\n" is one empty line, and empty text has no lines
    // at all.
    EXPECT_EQ(PlainTextLines(QString()), QStringList());
    EXPECT_EQ(PlainTextLines(QStringLiteral("A\n\nB")), L({"A", "", "B"}));
    EXPECT_EQ(PlainTextLines(QStringLiteral("A\n")), L({"A"}));
    EXPECT_EQ(PlainTextLines(QStringLiteral("\n")), L({""}));
}

TEST(StoredTextLines, LineListTakesFiveLinesOf35Characters)
{
    const QString forty(40, QLatin1Char('x'));
    const TextLines list = LineListOf(
        {forty, QStringLiteral("b"), QString(), QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")});
    // A 40-character line is cut to its first 35; empty lines keep their place, so "b" is at index
    // 1 and "e" at index 4.
    EXPECT_EQ(list[0].str(), QString(35, QLatin1Char('x')));
    EXPECT_EQ(list[1].str(), QStringLiteral("b"));
    EXPECT_EQ(list[2].str(), QString());
    EXPECT_EQ(list[4].str(), QStringLiteral("e"));

    const TextLines shortList = LineListOf(L({"A"}));
    // Lines not supplied are empty up to kTextLineCount.
    for (int i = 1; i < kTextLineCount; ++i) EXPECT_TRUE(shortList[i].isEmpty());
}

TEST(AmountText, BlanksInsideReadAsZeros)
{
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"  12, 5", 12.05},      {"   12,50", 12.5}, {"   12,  ", 12.0},         {"  1 2,5 ", 102.5},
        {"12   ,  ", 12000.0},  // why the field right-aligns what is typed before the comma
        {"00000,00", 0.0},       {"", 0.0},          {"     ,  ", std::nullopt},  // the empty field
        {"12.50", std::nullopt},                                                  // "," is the one decimal separator
        {"abc", std::nullopt},
    };
    // Blanks read as zeros on both sides of the comma: "  1 2,5 " gives 102 and 50 hundredths, so
    // 102.5; "12   ,  " gives 12000. An empty string is 0, but the blank field, with only its
    // comma, is no value.
    for (const auto& c : cases) {
        const std::optional<double> value = ParseAmountText(QString::fromUtf8(c.text));
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text;
        if (value) EXPECT_DOUBLE_EQ(*value, *c.value) << c.text;
    }
}

TEST(AmountText, FixedWithTwoDecimalsAndSevenSignificantDigits)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12.5, "12,50"},           {0, "0,00"},      {12345.678, "12345,68"},
        {123456.789, "123456,80"}, {-0.001, "0,00"}, {0.125, "0,13"},
    };
    // Two decimals after a comma with at most seven significant digits: 123456.789 rounds to
    // 123456.8 and shows as "123456,80"; 0.125 shows "0,13", and -0.001 shows "0,00" with no minus
    // sign.
    for (const auto& c : cases) EXPECT_EQ(FormatAmountText(c.value), QLatin1String(c.text)) << c.value;
}

TEST(Captions, DatesAndTimesAsTheFormShowsThem)
{
    EXPECT_EQ(ReadDateCaption(QString(), 2007), 0.0);
    // The second argument is the year two-digit years are read around: with 2007, "60" is 1960 and
    // "56" is 2056.
    EXPECT_EQ(ReadDateCaption(QStringLiteral("05.03.07"), 2007), at(2007, 3, 5));
    EXPECT_EQ(ReadDateCaption(QStringLiteral("05.03.60"), 2007), at(1960, 3, 5));  // 50 years before
    EXPECT_EQ(ReadDateCaption(QStringLiteral("05.03.56"), 2007), at(2056, 3, 5));  // 49 years after
    // A date that does not exist, 31 February, and times past 23:59 give no value, while empty
    // captions give 0.
    EXPECT_FALSE(ReadDateCaption(QStringLiteral("31.02.07"), 2007));
    EXPECT_EQ(ReadTimeCaption(QString()), 0.0);
    EXPECT_DOUBLE_EQ(*ReadTimeCaption(QStringLiteral(" 9:30")), (9 * 60 + 30) / 1440.0);
    EXPECT_FALSE(ReadTimeCaption(QStringLiteral("25:00")));
    EXPECT_FALSE(ReadTimeCaption(QStringLiteral("12:60")));
}

TEST(Captions, RequestTimeShowsMidnightOnlyBesideADate)
{
    // A zero time shows as "00:00" only when a date caption is beside it; without one there is no
    // caption. Any other time shows its time of day.
    EXPECT_EQ(RequestTimeCaption(0, QStringLiteral("05.03.07")), QStringLiteral("00:00"));
    EXPECT_EQ(RequestTimeCaption(0, QString()), std::nullopt);
    EXPECT_EQ(RequestTimeCaption(at(2007, 3, 5, 7, 5), QString()), QStringLiteral("07:05"));
}

// Every field is readable; the tests below spoil one field at a time.
EntryFormValues FilledForm()
{
    EntryFormValues form;
    form.dateOff = QStringLiteral("05.03.07");
    form.timeOff = QStringLiteral("07:05");
    form.groupText = QStringLiteral("Северные ЭС");
    form.edit1 = QStringLiteral("Лесной");
    form.lines[kPodstText] = L({"ПС Южная", "Т-1"});
    form.lines[kRpTpText] = L({"РП-2"});
    form.lines[kFiderText] = L({"Ф-7"});
    form.lines[kRegionText] = L({"Посёлок"});
    form.dateOn = QStringLiteral("06.03.07");
    form.timeOn = QStringLiteral("09:10");
    form.lines[kReasonText] = L({"Гроза"});
    form.amountText = QStringLiteral("   12,50");
    return form;
}

TEST(EditRecord, TakesEveryFieldOfAReadableForm)
{
    Undersupply record;
    // The empty string is the fallback group name and 2007 the year two-digit years are read
    // around.
    const EditRecordOutcome outcome = EditRecord(FilledForm(), record, QString(), 2007);
    EXPECT_TRUE(outcome.message.isEmpty());
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(record.DateOff, at(2007, 3, 5));
    EXPECT_DOUBLE_EQ(record.TimeOff, (7 * 60 + 5) / 1440.0);
    EXPECT_EQ(record.ResGroupName.str(), QStringLiteral("Северные ЭС"));
    EXPECT_EQ(record.ResName.str(), QStringLiteral("Лесной"));
    EXPECT_EQ(record.PodstText, QStringLiteral("ПС Южная#Т-1#"));
    EXPECT_EQ(record.PodstLines[1].str(), QStringLiteral("Т-1"));
    EXPECT_EQ(record.ReasonText, QStringLiteral("Гроза#"));
    EXPECT_EQ(record.DateOn, at(2007, 3, 6));
    EXPECT_DOUBLE_EQ(record.PowerNotGiven, 12.5);
}

TEST(EditRecord, AnUnreadableDateOrTimeStopsAtItsOwnField)
{
    struct Case {
        const char* what;
        // Pointers to members pick the spoiled form field and the record field that should be
        // zeroed, so one loop covers all four captions.
        QString EntryFormValues::*field;
        QString bad;
        QString message;
        DayDate Undersupply::*zeroed;
    };
    const Case cases[] = {
        {"date off", &EntryFormValues::dateOff, QStringLiteral("31.02.07"), kDateOffError, &Undersupply::DateOff},
        {"time off", &EntryFormValues::timeOff, QStringLiteral("25:00"), kTimeOffError, &Undersupply::TimeOff},
        {"date on", &EntryFormValues::dateOn, QStringLiteral("32.01.07"), kDateOnError, &Undersupply::DateOn},
        {"time on", &EntryFormValues::timeOn, QStringLiteral("10:75"), kTimeOnError, &Undersupply::TimeOn},
    };
    for (const Case& c : cases) {
        EntryFormValues form = FilledForm();
        form.*c.field = c.bad;
        Undersupply record;
        // Filling with 99 makes the zeroing of the failed field visible.
        record.DateOff = record.TimeOff = record.DateOn = record.TimeOn = 99;
        record.ReasonText = QStringLiteral("earlier#");
        const EditRecordOutcome outcome = EditRecord(form, record, QString(), 2007);
        EXPECT_EQ(outcome.message, c.message) << c.what;
        EXPECT_TRUE(outcome.stopped) << c.what;
        EXPECT_EQ(record.*c.zeroed, 0.0) << c.what;
        // Nothing after the failing field is taken: the amount and the reason keep what they held.
        EXPECT_EQ(record.PowerNotGiven, 0.0) << c.what;
        EXPECT_EQ(record.ReasonText, QStringLiteral("earlier#")) << c.what;
    }
    // A bad outage date leaves even the group untouched.
    EntryFormValues form = FilledForm();
    form.dateOff = QStringLiteral("31.02.07");
    Undersupply record;
    EditRecord(form, record, QString(), 2007);
    EXPECT_TRUE(record.ResGroupName.isEmpty());
    EXPECT_TRUE(record.PodstText.isEmpty());
}

TEST(EditRecord, AnUnreadableAmountIsZeroAndDoesNotStop)
{
    EntryFormValues form = FilledForm();
    // The blank amount field holds only its comma: it gives kAmountError, yet the record is still
    // taken, with the amount at 0 in place of 5.
    form.amountText = QStringLiteral("     ,  ");
    Undersupply record;
    record.PowerNotGiven = 5;
    const EditRecordOutcome outcome = EditRecord(form, record, QString(), 2007);
    EXPECT_EQ(outcome.message, kAmountError);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(record.PowerNotGiven, 0.0);
}

TEST(EditRecord, EmptyGroupListFallsBackAndNamesAreCut)
{
    EntryFormValues form = FilledForm();
    form.groupText.clear();
    form.edit1 = QStringLiteral("Двадцатисимвольный!!");  // 20 characters
    Undersupply record;
    // An empty group text falls back to the name passed here, and the RES name is cut to 12
    // characters: "Двадцатисимвольный!!" becomes "Двадцатисимв".
    EditRecord(form, record, QStringLiteral("Южные ЭС"), 2007);
    EXPECT_EQ(record.ResGroupName.str(), QStringLiteral("Южные ЭС"));
    EXPECT_EQ(record.ResName.str(), QStringLiteral("Двадцатисимв"));
}

TEST(RecordEdit, ShowsTheRecordAndPutsTheGroupIntoEdit1OnSpecies2)
{
    Undersupply record;
    record.Species = 2;
    record.ResGroupName = QStringLiteral("Северные ЭС");
    record.ResName = QStringLiteral("Лесной");
    record.DateOff = record.TimeOff = at(2007, 3, 5, 7, 5);
    record.PodstText = QStringLiteral("A##B#");
    record.PowerNotGiven = 12.5;
    EntryFormValues form;
    RecordEditRegister(record, form);
    // Species 2 shows the group name in Edit1; restoration date and time stay empty because DateOn
    // is 0, and the amount has no leading blanks.
    EXPECT_EQ(form.dateOff, QStringLiteral("05.03.07"));
    EXPECT_EQ(form.timeOff, QStringLiteral("07:05"));
    EXPECT_EQ(form.edit1, QStringLiteral("Северные ЭС"));
    EXPECT_EQ(form.lines[kPodstText], L({"A", "B"}));
    EXPECT_EQ(form.dateOn, QString());
    EXPECT_EQ(form.timeOn, QString());
    EXPECT_EQ(form.amountText, QStringLiteral("12,50"));

    record.Species = 0;
    // Any other species, here 0, shows the RES name in Edit1.
    RecordEditRegister(record, form);
    EXPECT_EQ(form.edit1, QStringLiteral("Лесной"));

    // Back again: the group read from Edit1 on species 2 becomes the RES name, cut to 12.
    record.Species = 2;
    record.ResGroupName = QStringLiteral("Центральные ЭС");  // 14 characters
    RecordEditRegister(record, form);
    Undersupply back;
    // "Центральные ЭС" has 14 characters; cut to 12 it keeps "Центральные " with its trailing
    // space.
    EditRecord(form, back, QString(), 2007);
    EXPECT_EQ(back.ResName.str(), QStringLiteral("Центральные "));
}

}  // namespace
