#pragma once
// The in-memory list of the company structure behind the group and RES lists:
// "#" + group name for each live group (ascending ID_GRRES), each followed by
// "$" + RES name for the RES of that group (ascending ID_RES).

#include <QString>
#include <QStringList>

class TFOracleBase;

// Reads the structure through the dataset wrapper (the default module when
// base is null).  A statement that cannot be opened yields no rows; any other
// failure discards what was read so far and gives an empty list.
QStringList LoadStructureList(TFOracleBase* base = nullptr);

// Entries of a group list: the empty entry (all groups), then the group names
// in list order.
QStringList FillGroupList(const QStringList& structureList);

// Entries of a RES list for the group named groupName (exact comparison): the
// empty entry, then that group's RES.  groupFound tells whether the group was
// in the list; when not, only the empty entry is returned.
QStringList FillResList(const QStringList& structureList, const QString& groupName, bool* groupFound = nullptr);
