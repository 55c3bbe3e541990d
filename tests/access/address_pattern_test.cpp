// The workstation pattern of a user row: entries that match the whole address.

#include "access/address_pattern.h"

#include <gtest/gtest.h>

namespace {

// Entries are split by commas, semicolons or whitespace; a pattern with no entries admits every
// address; "*" matches any run, the empty one included; matching is case-insensitive; and "%" and
// "_" are plain characters.
TEST(AddressPattern, EachEntryMatchesTheWholeAddress)
{
    struct Case {
        const char* pattern;
        const char* address;
        bool admitted;
    };
    const Case cases[] = {
        {"", "10.0.0.1", true},
        {" ;, ", "10.0.0.1", true},  // no entry at all
        {"10.0.0.12", "10.0.0.1", false},
        {"10.0.0.1", "10.0.0.12", false},
        {"10.0.0.1", "10.0.0.1", true},
        {"10.0.0.12,10.0.0.1", "10.0.0.1", true},
        {"10.0.0.12; 10.0.0.13", "10.0.0.1", false},
        {"10.0.0.12\t10.0.0.1\n", "10.0.0.1", true},
        {"10.0.0.*", "10.0.0.254", true},
        {"10.0.0.*", "10.0.1.1", false},
        {"10.0.0.*", "10.0.0.", true},  // "*" may stand for nothing
        {"10.*.1", "10.0.0.1", true},
        {"10.*.1", "10.0.0.12", false},
        {"*.5", "192.168.1.5", true},
        {"*", "Неизвестный", true},
        {"**1*", "10.0.0.1", true},
        {"10.0.0.1*", "10.0.0.12", true},
        {"%", "10.0.0.1", false},  // no SQL wildcards
        {"10.0.0._", "10.0.0.1", false},
        {"WS-Dispatch", "ws-dispatch", true},
    };
    // fromUtf8 is needed because some cases hold Cyrillic text.
    for (const Case& c : cases)
        EXPECT_EQ(AddressPatternAdmits(QString::fromUtf8(c.pattern), QString::fromUtf8(c.address)), c.admitted)
            << "'" << c.pattern << "' for " << c.address;
}

}  // namespace
