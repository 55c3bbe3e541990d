#pragma once
// The editing state beside the working record: why the entry form is open,
// which outage it edits, the species it is laid out for, the busy mark read
// with the outage and the group name the form was last loaded with.  The
// program has one; nothing resets it between openings of the entry form.

#include <QString>
#include <cstdint>

// The three reasons for which the entry form opens.
inline const QString kEditModeChange = QStringLiteral("Red");  // changing a stored outage
inline const QString kEditModeNew = QStringLiteral("New");     // adding one
inline const QString kEditModeMail = QStringLiteral("Pst");    // adding one prefilled from a request file

struct EditingState {
    QString EditMode;              // one of the three words above; empty at start
    std::int32_t CurrentId = 0;    // ID_KESTRUNS of the outage picked in the grid
    std::int32_t FormSpecies = 0;  // species (0 to 5) the entry form is laid out for
    QString ReadMark;              // HWO_EDIT as read together with the outage
    QString LoadedGroupName;       // ResGroupName when "record-edit" last ran
};

// The one editing state of the program.
EditingState& editingState();
