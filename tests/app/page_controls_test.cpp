// The page change's effect on the group and RES lists and the fault-distance
// panel, for every page and access level.

#include "app/page_controls.h"

#include <gtest/gtest.h>

// For every level from 0 to 5: pages 0, 1, 3 and 4 enable both lists, clear neither and hide the
// fault-distance panel. Page 2 keeps the group list enabled but disables and clears the RES list.
// Page 5 disables and clears both lists.
TEST(PageControls, ListsPerPage)
{
    for (int level = 0; level <= 5; ++level) {
        for (int species : {0, 1, 3, 4}) {
            const PageControls c = PageControlsFor(species, level);
            // groupListEnabled is an optional, so an empty value fails this comparison just as a
            // false one would.
            EXPECT_EQ(c.groupListEnabled, std::optional<bool>(true)) << species;
            EXPECT_TRUE(c.resListEnabled);
            EXPECT_FALSE(c.clearGroupList);
            EXPECT_FALSE(c.clearResList);
            EXPECT_FALSE(c.faultDistancePanel) << "species " << species << " level " << level;
        }
        const PageControls lines110 = PageControlsFor(2, level);
        EXPECT_EQ(lines110.groupListEnabled, std::optional<bool>(true))
            << "110 kV outages are filtered by group, also after the bus-section page";
        EXPECT_FALSE(lines110.resListEnabled);
        EXPECT_TRUE(lines110.clearResList);
        EXPECT_FALSE(lines110.clearGroupList);

        const PageControls buses = PageControlsFor(5, level);
        EXPECT_EQ(buses.groupListEnabled, std::optional<bool>(false));
        EXPECT_FALSE(buses.resListEnabled);
        EXPECT_TRUE(buses.clearGroupList);
        EXPECT_TRUE(buses.clearResList);
        EXPECT_FALSE(buses.faultDistancePanel);
    }
}

TEST(PageControls, FaultDistancePanelOnlyOn110kVLinesForLevels134)
{
    // On page 2 the panel is shown for levels 1, 3 and 4, and hidden for levels 0, 2 and 5.
    const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, true}, {5, false}};
    for (const auto& [level, shown] : cases) EXPECT_EQ(PageControlsFor(2, level).faultDistancePanel, shown) << level;
}
