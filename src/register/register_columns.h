#pragma once
// The columns of the six register grids: what each column shows, its width
// in pixels and its header text.  Column 0 is the fixed marker column that
// holds "#" for every row carrying an outage.

#include <QString>
#include <vector>

enum class RegisterField {
    Marker,  // column 0: "#" on rows with a record
    DateOff,
    TimeOff,
    ResName,
    ResGroupName,
    PodstText,
    RpTpText,
    FiderText,
    RegionText,
    DateOn,
    TimeOn,
    ReasonText,
    PowerNotGiven,
};

struct RegisterColumn {
    RegisterField field;
    int width;
    QString header;
};

// The columns of the grid of a species (empty for an unknown species).
const std::vector<RegisterColumn>& RegisterColumns(int species);

// Width of a page's grid panel: all column widths plus 30 pixels.
int GridPanelWidth(int species);
