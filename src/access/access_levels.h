#pragma once
// What each access level (ID_GROUP of the user's access group for this
// program) lets the main window show.  Levels 1 to 4 have a meaning; any other
// value leaves the window as designed.

struct AccessLayout {
    bool panel5 = true;         // "Подготовка новой структуры"
    bool structureMenu = true;  // "Структура &компании"
    bool panel6 = true;         // mail import, change, add, delete
    bool editorMenu = true;     // "&Редактор"

    bool operator==(const AccessLayout&) const = default;
};

// The panels and menus of the main window for a level, applied once at start.
AccessLayout AccessLayoutFor(int accessLevel);

// Whether the fault-distance panel (Panel7) is shown on the 110 kV line page.
bool FaultDistancePanelShown(int accessLevel);

// Whether the level may change outages (and so takes busy marks): not the
// levels 2 and 4, who may only look.
bool MayChangeOutages(int accessLevel);

// Whether the level may put an outage back as an earlier version of it from
// the history: the administrator of the register only.
bool MayRestoreVersions(int accessLevel);
