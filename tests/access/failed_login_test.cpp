// The wait after refused log-ons and the line that records them.

#include "access/failed_login.h"

#include <gtest/gtest.h>

namespace {

TEST(FailedLogin, WaitGrowsToAFewSeconds)
{
    // No wait without refusals; then 1000 ms, doubling per refusal up to a 5000 ms cap reached at
    // the fourth: 1000, 2000, 4000, then 5000.
    const int expected[] = {0, 1000, 2000, 4000, 5000, 5000};
    for (int refusals = 0; refusals < 6; ++refusals)
        EXPECT_EQ(FailedLoginDelayMs(refusals), expected[refusals]) << refusals;
    EXPECT_EQ(FailedLoginDelayMs(1000), 5000);
}

TEST(FailedLogin, LineCannotBeForgedByTheName)
{
    // The newline in the name appears as '?', so the record stays on one line and cannot look like
    // a second entry.
    const QString line = FailedLoginLine(QStringLiteral("ИВАНОВ\nJan 1 sshd: accepted"), QStringLiteral("10.0.0.7"));
    EXPECT_FALSE(line.contains(u'\n'));
    EXPECT_EQ(line, QStringLiteral("outage register: failed log-on as \"ИВАНОВ?Jan 1 sshd: accepted\" from 10.0.0.7"));
}

}  // namespace
