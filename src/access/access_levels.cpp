#include "access/access_levels.h"

AccessLayout AccessLayoutFor(int accessLevel)
{
    switch (accessLevel) {
        case 1:  // dispatcher: edits records, no structure
            return {false, false, true, true};
        case 2:  // reader
        case 4:  // reader who may also run the fault distance
            return {false, false, false, false};
        case 3:  // administrator of the register
            return {true, true, true, true};
        default:
            return {};
    }
}

bool FaultDistancePanelShown(int accessLevel) { return accessLevel == 1 || accessLevel == 3 || accessLevel == 4; }

bool MayChangeOutages(int accessLevel) { return accessLevel != 2 && accessLevel != 4; }

bool MayRestoreVersions(int accessLevel) { return accessLevel == 3; }
