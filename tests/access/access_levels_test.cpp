// The access-level table: which panels and menus each level leaves on the
// main window, and where the fault-distance panel shows.

#include "access/access_levels.h"

#include <gtest/gtest.h>

TEST(AccessLevels, LayoutPerLevel)
{
    struct Case {
        int level;
        AccessLayout layout;  // panel5, structure menu, panel6, editor menu
    };
    const Case cases[] = {
        {1, {false, false, true, true}},  {2, {false, false, false, false}}, {3, {true, true, true, true}},
        {4, {false, false, false, false}}, {5, {true, true, true, true}},     {0, {true, true, true, true}},
        {-1, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        const AccessLayout got = AccessLayoutFor(c.level);
        EXPECT_EQ(got, c.layout) << "level " << c.level << ": panel5 " << got.panel5 << " structure "
                                 << got.structureMenu << " panel6 " << got.panel6 << " editor " << got.editorMenu;
    }
}

TEST(AccessLevels, FaultDistancePanelPerLevel)
{
    const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, true}, {5, false}};
    for (const auto& [level, shown] : cases) EXPECT_EQ(FaultDistancePanelShown(level), shown) << "level " << level;
}
