// Fault distance: stored numbers and their reading back, the five lines of
// REGION_OFF, and the relative error cut toward zero.

#include "exchange/fault_distance.h"

#include "qt_printers.h"
#include "support/russian_locale.h"

#include <gtest/gtest.h>

namespace {

// The cases below give the rule: |computed − actual| / length × 100, cut to two decimals, with
// trailing zeros and a bare comma dropped. For example, (12.30 − 12.00) / 42.50 × 100 = 0.70588…,
// which is cut to 0.70 and shown as "0,7". Likewise 2.75 / 10 × 100 = 27.5, and 1.01 / 3 × 100 =
// 33.666… becomes "33,66".
TEST(FaultDistance, RelativeErrorIsCutTowardZeroAndWrittenWithAComma)
{
    // Each field is a fixed-width "ddd,dd" string as the form holds it, decoded from UTF-8 before
    // the call.
    struct Case {
        const char* length;
        const char* computed;
        const char* actual;
        const char* shown;
    };
    for (const Case& c : {
             Case{"042,50", "012,30", "012,00", "0,7"},  // 0.70588... cut to 0.70
             Case{"042,50", "012,30", "012,60", "0,7"}, Case{"010,00", "005,00", "007,75", "27,5"},
             Case{"003,00", "001,00", "002,00", "33,33"},
             Case{"003,00", "002,00", "001,00", "33,33"},  // absolute difference
             Case{"003,00", "002,00", "000,99", "33,66"},  // 33.666... cut, not rounded
             Case{"100,00", "007,00", "007,00", "0"},
             Case{" 42,5 ", "  12,3", "12,   ", "0,7"},  // blank positions count as zeros
         }) {
        const auto shown =
            ComputeFaultError(QString::fromUtf8(c.length), QString::fromUtf8(c.computed), QString::fromUtf8(c.actual));
        // ASSERT, so a refused case stops before *shown would be read from an empty optional.
        ASSERT_TRUE(shown.has_value()) << c.length << " " << c.computed << " " << c.actual;
        EXPECT_EQ(*shown, QString::fromUtf8(c.shown)) << c.length << " " << c.computed << " " << c.actual;
    }
}

TEST(FaultDistance, ComputesUnderTheRussianDesktopLocale)
{
    // RussianProcessLocale switches the process locale for its lifetime. The ASSERT on active()
    // keeps the test from passing without that locale in effect. The expected strings match the
    // default-locale cases above, so the result must not follow the process locale.
    RussianProcessLocale russian;
    ASSERT_TRUE(russian.active());
    EXPECT_EQ(ComputeFaultError(QStringLiteral("042,50"), QStringLiteral("012,30"), QStringLiteral("012,00")),
              QStringLiteral("0,7"));
    EXPECT_EQ(ComputeFaultError(QStringLiteral("003,00"), QStringLiteral("002,00"), QStringLiteral("000,99")),
              QStringLiteral("33,66"));
}

TEST(FaultDistance, ZeroOrUnreadableValuesAreRefused)
{
    // Each triple has one bad value: the actual is zero, the length is zero, the computed field is
    // all blanks (blanks count as zeros), or the actual contains a letter. Each must give an empty
    // optional.
    for (const auto& [l, p, f] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"042,50", "012,30", "000,00"},
             {"000,00", "012,30", "012,00"},
             {"042,50", "   ,  ", "012,00"},
             {"042,50", "012,30", "0a2,00"},
         })
        EXPECT_FALSE(ComputeFaultError(QString::fromUtf8(l), QString::fromUtf8(p), QString::fromUtf8(f)))
            << l << " " << p << " " << f;
    // The exact message text is compared, character for character.
    EXPECT_EQ(FaultMissingInputText(), QStringLiteral("Вы не задали все значения для расчета пограшности."));
}

// StoredNumberForm drops the leading zeros of the integer part and the trailing zeros of the
// fraction, but always keeps the comma. So "010,00" → "10,", "000,50" → ",5", and "000,00" → ",".
// ReadStoredNumber takes the text after the label and pads it back to "ddd,dd".
TEST(FaultDistance, StoredNumbersRoundTrip)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("042,50"), QStringLiteral("42,5")},   {QStringLiteral("010,00"), QStringLiteral("10,")},
        {QStringLiteral("000,50"), QStringLiteral(",5")},     {QStringLiteral("000,00"), QStringLiteral(",")},
        {QStringLiteral("005,50"), QStringLiteral("5,5")},    {QStringLiteral("123,45"), QStringLiteral("123,45")},
        {QStringLiteral("100,05"), QStringLiteral("100,05")},
    };
    for (const auto& [field, stored] : cases) {
        EXPECT_EQ(StoredNumberForm(field), stored) << field.toStdString();
        // The stored value is read with its label and two spaces in front, as it appears in a
        // stored line.
        EXPECT_EQ(ReadStoredNumber(QStringLiteral("Общ.длина:  ") + stored), field) << stored.toStdString();
    }
    // Without a comma the whole value is the fraction.
    EXPECT_EQ(ReadStoredNumber(QStringLiteral("Расчетное:  5")), QStringLiteral("000,50"));
    EXPECT_EQ(ReadStoredNumber(QStringLiteral("Расчетное:  ")), QStringLiteral("000,00"));
}

TEST(FaultDistance, LinesAreWrittenAndReadBackByTheForm)
{
    FaultDistanceFields fields;
    fields.phase = QStringLiteral("B");
    fields.length = QStringLiteral("042,50");
    fields.computed = QStringLiteral("012,30");
    fields.actual = QStringLiteral("012,00");
    fields.errorText = QStringLiteral("0,71");
    const auto lines = FaultLocationLines(fields);
    // Each line is a label, two spaces and the stored number form. The error keeps its text as
    // given and gains " %". The five lines are joined with "#".
    EXPECT_EQ(JoinFaultLocationLines(lines),
              QStringLiteral("Фаза:  B#Общ.длина:  42,5#Расчетное:  12,3#Действит.:  12,#Погрешн.:  0,71 %"));

    const TextLines stored = FaultLocationLinesOf(JoinFaultLocationLines(lines));
    // Reading back pads the numbers to "ddd,dd" again and strips " %" from the error, so every
    // field equals what went in.
    const FaultDistanceFields back = FaultFieldsFromLines(stored);
    EXPECT_EQ(back.phase, fields.phase);
    EXPECT_EQ(back.length, fields.length);
    EXPECT_EQ(back.computed, fields.computed);
    EXPECT_EQ(back.actual, fields.actual);
    EXPECT_EQ(back.errorText, fields.errorText);
}

TEST(FaultDistance, DistanceLinesOfAStoredText)
{
    // The cases show the splitting rule. The first four lines are the text before each of the
    // first four "#", and the fifth is everything after the fourth "#". Text after fewer than four
    // "#" is dropped. Once a line is empty, every line after it is empty too. Text with no "#"
    // gives five empty lines.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {QStringLiteral("1#2#3#4#5"), {"1", "2", "3", "4", "5"}},
        {QStringLiteral("1#2#3#4#5#6#"), {"1", "2", "3", "4", "5#6#"}},
        {QStringLiteral("1#2#3"), {"1", "2", "", "", ""}},
        {QStringLiteral("1##3#4#5"), {"1", "", "", "", ""}},
        {QStringLiteral("####"), {"", "", "", "", ""}},
        {QStringLiteral("ул. Ленина"), {"", "", "", "", ""}},
    };
    for (const auto& [text, expected] : cases) {
        const TextLines lines = FaultLocationLinesOf(text);
        QStringList got;
        for (const auto& line : lines) got << line.str();
        EXPECT_EQ(got, expected) << text.toStdString();
    }
}

TEST(FaultDistance, EmptyErrorLongPhaseAndClearedLines)
{
    FaultDistanceFields fields;
    // A 40-character phase, longer than the line allows.
    fields.phase = QString(40, u'Ф');
    const auto lines = FaultLocationLines(fields);
    // The phase is cut to 28 characters. With the 7-character label "Фаза:  ", that makes the 35
    // checked next.
    EXPECT_EQ(lines[0], QStringLiteral("Фаза:  ") + QString(28, u'Ф'));
    EXPECT_EQ(lines[0].size(), 35);
    // An empty number is stored as a lone comma, and an empty error as the label, nothing, and "
    // %".
    EXPECT_EQ(lines[1], QStringLiteral("Общ.длина:  ,"));
    EXPECT_EQ(lines[4], QStringLiteral("Погрешн.:   %"));
    const FaultDistanceFields back = FaultFieldsFromLines(FaultLocationLinesOf(JoinFaultLocationLines(lines)));
    EXPECT_EQ(back.errorText, QString());
    EXPECT_EQ(back.length, QStringLiteral("000,00"));

    // Clearing stores four "#" and the form then shows empty fields.
    const QString cleared = JoinFaultLocationLines({});
    EXPECT_EQ(cleared, QStringLiteral("####"));
    const FaultDistanceFields empty = FaultFieldsFromLines(FaultLocationLinesOf(cleared));
    EXPECT_EQ(empty.phase, QString());
    EXPECT_EQ(empty.actual, QStringLiteral("000,00"));
    EXPECT_EQ(empty.errorText, QString());
}

}  // namespace
