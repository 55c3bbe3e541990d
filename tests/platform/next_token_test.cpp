// The token splitter with a running position counted from 1.

#include "platform/next_token.h"

#include <gtest/gtest.h>

#include "qt_print.h"

namespace {

// Drives NextToken through a table of text, delimiter and start position, checking each token and
// the position after each call, then reads a whole string by looping until the position is 0.
// Positions are 1-based character indexes. After a token, the position points just past its
// delimiter, and 0 means the text is used up. Any later call, or a start at or below 0 or past the
// end, gives an empty token and 0.
struct Step {
    const char* token;
    int positionAfter;
};

struct TokenCase {
    const char* text;
    char delimiter;
    int start;
    std::vector<Step> steps;
};

TEST(NextToken, Steps)
{
    // For "a//b" starting at 3, the character there is the second '/', so the token is empty and
    // the position moves to 4. In "user/пароль" the position 6 counts characters, not UTF-8 bytes.
    const TokenCase cases[] = {
        {"a/b/c", '/', 1, {{"a", 3}, {"b", 5}, {"c", 0}}},
        {"abc", '/', 1, {{"abc", 0}, {"", 0}}},
        {"a//b", '/', 3, {{"", 4}, {"b", 0}}},
        {"a/", '/', 1, {{"a", 3}, {"", 0}}},  // a delimiter in the last place
        {"/a", '/', 1, {{"", 2}, {"a", 0}}},
        {"user/пароль", '/', 1, {{"user", 6}, {"пароль", 0}}},
        {"abc", '/', 2, {{"bc", 0}}},
        {"", '/', 1, {{"", 0}}},
        {"abc", '/', 0, {{"", 0}}},
        {"abc", '/', -5, {{"", 0}}},
        {"abc", '/', 4, {{"", 0}}},
        {"x;y", ';', 1, {{"x", 3}, {"y", 0}}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        int position = c.start;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(testing::Message() << "«" << c.text << "» at " << position);
            EXPECT_EQ(NextToken(text, QLatin1Char(c.delimiter), position), QString::fromUtf8(step.token));
            EXPECT_EQ(position, step.positionAfter);
        }
    }
}

TEST(NextToken, ReadingUntilPositionZeroGivesEveryToken)
{
    const QString text = QStringLiteral("Иванов/secret/extra");
    QStringList tokens;
    int position = 1;
    while (position != 0) tokens << NextToken(text, QLatin1Char('/'), position);
    EXPECT_EQ(tokens, QStringList({"Иванов", "secret", "extra"}));
}

}  // namespace
