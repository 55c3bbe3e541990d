#include "app/page_controls.h"

#include "access/access_levels.h"

PageControls PageControlsFor(int species, int accessLevel)
{
    PageControls controls;
    switch (species) {
        case 2:  // 110 kV lines: the group decides, there is no RES
            // Enabled here too, or it would stay disabled after the bus-section page.
            controls.groupListEnabled = true;
            controls.resListEnabled = false;
            controls.clearResList = true;
            controls.faultDistancePanel = FaultDistancePanelShown(accessLevel);
            break;
        case 5:  // bus sections: neither list applies
            controls.groupListEnabled = false;
            controls.resListEnabled = false;
            controls.clearGroupList = true;
            controls.clearResList = true;
            break;
        default:
            controls.groupListEnabled = true;
            break;
    }
    return controls;
}
