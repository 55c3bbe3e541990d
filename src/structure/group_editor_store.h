#pragma once
// The database side of the group editor: reading its two lists and every
// change it makes to KESTRUN_GRRES, KESTRUN_RES and KESTRUN_RES_IN_GR.
// Identifiers the program produces are written into the statement text in
// decimal; every name a user typed travels as a bind variable.  Changes run
// through the routed wrappers and are committed at once.

#include "structure/config_rec.h"

#include <QStringList>
#include <optional>
#include <vector>

class TFOracleBase;

// The editor's modes: the list of groups, or the RES of one group.
inline constexpr int kEditGroups = 1;
inline constexpr int kEditGroupMembers = 2;

class GroupEditorStore {
public:
    explicit GroupEditorStore(TFOracleBase* base = nullptr) : base_(base) {}

    // The database module the statements run on (the default one unless given).
    TFOracleBase* base() const;
    // The main server takes changes now (the wrappers would skip every change
    // and call it done).
    bool mainWritable() const;

    // Statements of the lists (exposed for the dialect tests).
    static QStringList LeftListStatementLines(int mode);
    static QStringList GroupMembersStatementLines(int idGrres);

    // The left list: groups that are not deleted (mode 1), or RES that are not
    // deleted and belong to no group through a live membership (mode 2).
    // A failure ends the list where it happened.
    std::vector<TConfigRec> ReadLeftList(int mode) const;
    // The right list of mode 2: the RES with a live membership in the group.
    std::vector<TConfigRec> ReadGroupMembers(int idGrres) const;

    // Rows of KESTRUN_GRRES (mode 1) or KESTRUN_RES (mode 2) bearing the name,
    // deleted ones included; nothing when the count cannot be read.
    std::optional<int> CountNamed(int mode, const QString& name) const;
    // The identifier a new group (mode 1) or RES (mode 2) gets; -1 on failure.
    int NextNamedId(int mode) const;
    // Inserts a group or RES with the name and the server's current date.
    bool InsertNamed(int mode, int id, const QString& name) const;

    // Membership rows of the group (mode 1) or RES (mode 2), deleted ones
    // included; nothing when the count cannot be read.
    std::optional<int> CountMemberships(int mode, const TConfigRec& item) const;
    // Marks the live memberships of the group or RES deleted (committed).
    // Rows already marked keep their deletion date.
    bool MarkMembershipsDeleted(int mode, const TConfigRec& item) const;
    // Marks the group or RES itself deleted (committed).
    bool MarkItemDeleted(int mode, const TConfigRec& item) const;

    // Gives the group (mode 1) or RES (mode 2) a new name (committed).
    bool RenameItem(int mode, const TConfigRec& item, const QString& newName) const;

    // Adds the RES to the group / removes its membership row (committed).
    bool AddToGroup(int idGrres, int idRes) const;
    bool RemoveFromGroup(int idGrres, int idRes) const;

private:
    std::vector<TConfigRec> readList(const QStringList& lines, int kind, int idGrres, const char* idColumn,
                                     const char* nameColumn) const;
    std::optional<int> readCount(const QStringList& lines, const QString* name) const;
    bool execute(const QStringList& lines, const QString* name, bool commit) const;

    TFOracleBase* base_;
};
