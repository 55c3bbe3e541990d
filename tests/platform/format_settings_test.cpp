// Number formatting in the general floating form, reading typed numbers and
// the run-wide short date format.

#include "platform/format_settings.h"

#include "qt_print.h"
#include "support/russian_locale.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks formatGeneralFloat against a table of value, precision and expected text, where the
// decimal separator is ',' and the exponent is written 'E' with no plus sign or padding. It then
// checks that a Russian C-library locale leaves both formatting and parseFloatText unchanged.
// Special values print as words, and formatted text must parse back within a relative 1e-14. Typed
// input is accepted only in a strict form. setShortDateFormat swaps the run-wide format and
// returns the old one.
struct GeneralFloatCase {
    double value;
    int digits;
    const char* expected;
};

TEST(FormatSettings, GeneralFloatForm)
{
    // Digits count significant figures, not places after the point: 2.0/3 with 4 digits gives
    // 0,6667, and 123456789 needs 9 digits before the point, more than 8, so it switches to E form
    // with the mantissa rounded to 1,2345679. Trailing zeros are dropped. With 15 digits the plain
    // form covers 1E-4 up to 1E14, and E form starts at 1E-5 and 1E15.
    const GeneralFloatCase cases[] = {
        {12.5, 15, "12,5"},
        {0, 15, "0"},
        {-0.0, 15, "0"},
        {1234.5678, 8, "1234,5678"},
        {1.0 / 3, 8, "0,33333333"},
        {2.0 / 3, 4, "0,6667"},
        {-2.5, 15, "-2,5"},
        {100, 15, "100"},
        {12345678, 8, "12345678"},
        {123456789, 8, "1,2345679E8"},  // more digits before the point than the precision
        {9.99, 2, "10"},                // rounding carries into a new digit
        {99999, 4, "1E5"},
        {0.1 + 0.2, 15, "0,3"},  // binary noise beyond the precision disappears
        {0.0001, 15, "0,0001"},
        {0.00012345, 15, "0,00012345"},
        {0.00001, 15, "1E-5"},
        {-0.000012, 15, "-1,2E-5"},
        {1e20, 15, "1E20"},
        {1.5e20, 15, "1,5E20"},
        {1e14, 15, "100000000000000"},
        {1e15, 15, "1E15"},
    };
    // Each failure is reported with its value and precision, so the failing row can be found in
    // the table.
    for (const auto& c : cases) {
        EXPECT_EQ(formatGeneralFloat(c.value, c.digits), QString::fromUtf8(c.expected))
            << c.value << " with " << c.digits << " digits";
    }
}

TEST(FormatSettings, NumbersIgnoreTheProcessLocale)
{
    // A Russian desktop's C library writes and reads numbers with ','; the
    // program's own rules must not change with it.
    RussianProcessLocale russian;
    // If the guard could not switch the locale, the checks below would prove nothing, so the test
    // stops here.
    ASSERT_TRUE(russian.active());
    EXPECT_EQ(formatGeneralFloat(12.5, 15), QStringLiteral("12,5"));
    EXPECT_EQ(formatGeneralFloat(1.5e20, 15), QStringLiteral("1,5E20"));
    EXPECT_EQ(formatGeneralFloat(-0.000012, 15), QStringLiteral("-1,2E-5"));
    // Both ',' and '.' are read as the decimal point, whatever the process locale.
    EXPECT_EQ(parseFloatText(QStringLiteral("12,5")), 12.5);
    EXPECT_EQ(parseFloatText(QStringLiteral("12.5")), 12.5);
}

TEST(FormatSettings, GeneralFloatFormOfNonNumbers)
{
    // Non-finite values print as upper-case words, with a minus sign only for negative infinity.
    EXPECT_EQ(formatGeneralFloat(std::numeric_limits<double>::quiet_NaN(), 15), "NAN");
    EXPECT_EQ(formatGeneralFloat(std::numeric_limits<double>::infinity(), 15), "INF");
    EXPECT_EQ(formatGeneralFloat(-std::numeric_limits<double>::infinity(), 15), "-INF");
}

TEST(FormatSettings, GeneralFloatTextReadsBack)
{
    // 6.02214076e23 lies above the 1E15 switch point, so it checks that E form with a long
    // mantissa also reads back.
    for (double value : {12.5, 1.0 / 3, 1234.5678, -0.000012, 1.5e20, 6.02214076e23}) {
        const auto back = parseFloatText(formatGeneralFloat(value, 15));
        ASSERT_TRUE(back.has_value()) << value;
        // The tolerance is relative: for 1.5e20 it allows a difference of 1.5e6, since 15
        // significant digits cannot hold every bit of a double.
        EXPECT_NEAR(*back, value, std::abs(value) * 1e-14) << value;
    }
}

struct ParseCase {
    const char* text;
    std::optional<double> expected;
};

TEST(FormatSettings, ParsesTypedNumbers)
{
    // Surrounding spaces are trimmed, and a leading sign or an exponent is allowed. Trailing text,
    // a second separator, grouping by ',' or space, named non-numbers, hexadecimal, non-Latin
    // digits and a value that overflows double all give nullopt.
    const ParseCase cases[] = {
        {"12,5", 12.5},
        {"12.5", 12.5},
        {"  12,5  ", 12.5},
        {"-3", -3.0},
        {"+7", 7.0},
        {"1e3", 1000.0},
        {"1,5E-2", 0.015},
        {",5", 0.5},
        {"0", 0.0},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1,234.5", std::nullopt},
        {"12,5x", std::nullopt},
        {"1 000", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1e999", std::nullopt},
        {"--1", std::nullopt},
        {"١٢", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseFloatText(QString::fromUtf8(c.text)), c.expected) << "«" << c.text << "»";
    }
}

TEST(FormatSettings, SettingTheShortDateFormatReturnsThePreviousOne)
{
    // The format is shared by the whole run, so it is put back at the end; EXPECT rather than
    // ASSERT keeps a failed check from skipping the restore.
    const QString original = shortDateFormat();
    EXPECT_EQ(setShortDateFormat("DD.MM.YYYY"), original);
    EXPECT_EQ(shortDateFormat(), "DD.MM.YYYY");
    EXPECT_EQ(setShortDateFormat(original), "DD.MM.YYYY");
    EXPECT_EQ(shortDateFormat(), original);
}

TEST(FormatSettings, RussianSeparators)
{
    // The expected separators and long time format are the Russian ones: ',' for the decimal
    // point, '.' between date parts and ':' between time parts.
    EXPECT_EQ(decimalSeparator(), QLatin1Char(','));
    EXPECT_EQ(dateSeparator(), QLatin1Char('.'));
    EXPECT_EQ(timeSeparator(), QLatin1Char(':'));
    EXPECT_EQ(longTimeFormat(), "hh:mm:ss");
}

}  // namespace
