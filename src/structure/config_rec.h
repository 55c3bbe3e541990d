#pragma once
// The record carried by every node of the structure tree and every item of the
// group editor's lists: what the node stands for and its identifiers.

#include <QString>

// Kinds of a structure record.
inline constexpr int kConfigRoot = 0;
inline constexpr int kConfigGroup = 1;
inline constexpr int kConfigRes = 2;

struct TConfigRec {
    int Kind = kConfigRoot;
    int IdGrres = 0;  // the group; for a RES the group it hangs under, 0 for none
    int IdRes = 0;    // the RES; 0 for the root and for groups
    QString Name;     // NAME_GRRES or NAME_RES

    bool operator==(const TConfigRec& other) const = default;

    // Same node of the structure (the name may have changed).
    bool sameNode(const TConfigRec& other) const
    {
        return Kind == other.Kind && IdGrres == other.IdGrres && IdRes == other.IdRes;
    }
};
