#pragma once
// What the page change does to the selection controls for each page: which
// of the group and RES lists are usable (and put back to their empty entry)
// and whether the fault-distance panel shows.

#include <optional>

struct PageControls {
    // Enabled state of the group list; nothing leaves it as it was.
    std::optional<bool> groupListEnabled;
    bool resListEnabled = true;
    bool clearGroupList = false;  // select the empty entry
    bool clearResList = false;
    bool faultDistancePanel = false;  // Panel7

    bool operator==(const PageControls&) const = default;
};

PageControls PageControlsFor(int species, int accessLevel);
