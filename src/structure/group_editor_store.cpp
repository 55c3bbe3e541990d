/*
 * Runs the group editor's statements on the three structure tables. Each public method assembles
 * its statement lines and hands them to one of three private helpers: readList turns result rows
 * into TConfigRec items, readCount reads a single CNT value, and execute runs a change with an
 * optional NAME bind variable. Identifiers are concatenated into the text as decimals, while typed
 * names go through the bind variable. The statements pass base_ to the query objects as given,
 * possibly null, whereas base() and mainWritable fall back to TFOracleBase::Default(). The two
 * Mark methods run uncommitted and then call CommitAll on the query's base.
 */
#include "structure/group_editor_store.h"

#include "db/note_query.h"
#include "db/oracle_base.h"

namespace {

// The statements refer to this bind variable as :NAME; readCount and execute declare it only when
// they receive a name.
const QString kNameVariable = QStringLiteral("NAME");

// E.g. 42 gives "42" and -1 gives "-1".
QString decimal(int value) { return QString::number(value); }

// Only mode 1 counts as groups; every other value takes the RES statements.
bool groupsMode(int mode) { return mode == kEditGroups; }

}  // namespace

TFOracleBase* GroupEditorStore::base() const { return base_ ? base_ : TFOracleBase::Default(); }

// Returns false when neither base_ nor a default module exists.
bool GroupEditorStore::mainWritable() const
{
    TFOracleBase* module = base();
    // After a lost connection the flag is that of the check that missed the
    // server: check it again first.
    if (module) module->ReconnectMain();
    // MainWritable is read with load(), so it can change between this check and the statement that
    // follows.
    return module && module->MainWritable.load();
}

QStringList GroupEditorStore::LeftListStatementLines(int mode)
{
    // The RES branch has no ORDER BY, so its order is whatever the server returns; DISTINCT keeps
    // each RES once.
    if (groupsMode(mode))
        return {QStringLiteral("SELECT ID_GRRES, NAME_GRRES FROM KESTRUN_GRRES WHERE DEL_PROP = 0 ORDER BY ID_GRRES")};
    return {
        QStringLiteral("select distinct ID_RES, NAME_RES"),
        QStringLiteral("from KESTRUN_RES"),
        QStringLiteral("WHERE not (ID_RES in (SELECT ID_RES FROM KESTRUN_RES_IN_GR WHERE DEL_PROP=0))"),
        QStringLiteral("AND DEL_PROP = 0"),
    };
}

QStringList GroupEditorStore::GroupMembersStatementLines(int idGrres)
{
    // Only the membership's DEL_PROP is filtered, not the RES row's own.
    return {
        QStringLiteral("select KESTRUN_RES.ID_RES, NAME_RES"),
        QStringLiteral("from KESTRUN_RES, KESTRUN_RES_IN_GR"),
        QStringLiteral("WHERE"),
        QStringLiteral("KESTRUN_RES_IN_GR.ID_GRRES=") + decimal(idGrres),
        QStringLiteral("AND"),
        QStringLiteral("KESTRUN_RES_IN_GR.ID_RES = KESTRUN_RES.ID_RES"),
        QStringLiteral("AND KESTRUN_RES_IN_GR.DEL_PROP = 0"),
    };
}

// kind decides which field takes the id column: for a group it overwrites IdGrres, for a RES it
// fills IdRes and keeps the given IdGrres. E.g. ReadGroupMembers(7) with a row ID_RES 12 gives
// IdGrres 7 and IdRes 12.
std::vector<TConfigRec> GroupEditorStore::readList(const QStringList& lines, int kind, int idGrres,
                                                   const char* idColumn, const char* nameColumn) const
{
    std::vector<TConfigRec> items;
    TNoteDataSet query(base_);
    for (const QString& line : lines) query.addLine(line);
    // A statement that cannot be opened gives an empty list, indistinguishable from a result with
    // no rows.
    if (!query.NoteOpen()) return items;
    try {
        while (!query.eof()) {
            TConfigRec rec;
            rec.Kind = kind;
            rec.IdGrres = idGrres;
            // The integer field is narrowed to int by the cast.
            const int id = static_cast<int>(query.fieldAsInteger(QLatin1String(idColumn)));
            if (kind == kConfigGroup)
                rec.IdGrres = id;
            else
                rec.IdRes = id;
            rec.Name = query.fieldAsText(QLatin1String(nameColumn));
            items.push_back(std::move(rec));
            // A failed step ends the list and keeps the items read so far.
            if (!query.NoteNext()) break;
        }
    } catch (const std::exception&) {
        // The list ends where reading failed.
    }
    return items;
}

std::vector<TConfigRec> GroupEditorStore::ReadLeftList(int mode) const
{
    // The 0 passed here is replaced for every row by its ID_GRRES.
    if (groupsMode(mode)) return readList(LeftListStatementLines(mode), kConfigGroup, 0, "ID_GRRES", "NAME_GRRES");
    return readList(LeftListStatementLines(mode), kConfigRes, 0, "ID_RES", "NAME_RES");
}

std::vector<TConfigRec> GroupEditorStore::ReadGroupMembers(int idGrres) const
{
    return readList(GroupMembersStatementLines(idGrres), kConfigRes, idGrres, "ID_RES", "NAME_RES");
}

// Yields the CNT column of the first row; a statement that fails to open, an empty result or an
// exception while reading all give nothing.
std::optional<int> GroupEditorStore::readCount(const QStringList& lines, const QString* name) const
{
    TNoteDataSet query(base_);
    for (const QString& line : lines) query.addLine(line);
    if (name) {
        query.declareVariable(kNameVariable, DbType::Text);
        query.setText(kNameVariable, *name);
    }
    if (!query.NoteOpen()) return std::nullopt;
    try {
        // COUNT(*) returns a row even for zero matches, so an empty result is treated as a failure
        // rather than as 0.
        if (query.eof()) return std::nullopt;
        return static_cast<int>(query.fieldAsInteger(QStringLiteral("CNT")));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Every public caller passes commit true; the Mark methods run their own query and commit
// separately.
bool GroupEditorStore::execute(const QStringList& lines, const QString* name, bool commit) const
{
    TNoteQuery query(base_);
    for (const QString& line : lines) query.addLine(line);
    if (name) {
        query.declareVariable(kNameVariable, DbType::Text);
        query.setText(kNameVariable, *name);
    }
    return query.NoteExecSQL(commit);
}

std::optional<int> GroupEditorStore::CountNamed(int mode, const QString& name) const
{
    // Neither statement filters on DEL_PROP, so a name still held by a deleted row counts.
    const QStringList lines = groupsMode(mode) ? QStringList{QStringLiteral("SELECT COUNT(*) CNT FROM"),
                                                             QStringLiteral("KESTRUN_GRRES WHERE NAME_GRRES = :NAME")}
                                               : QStringList{QStringLiteral("SELECT COUNT(*) CNT FROM"),
                                                             QStringLiteral("KESTRUN_RES WHERE NAME_RES = :NAME")};
    return readCount(lines, &name);
}

int GroupEditorStore::NextNamedId(int mode) const
{
    // The MAX statement and base_ are handed to NextId, whose result is returned unchanged.
    return NextId(groupsMode(mode) ? QStringLiteral("SELECT MAX(ID_GRRES) ID FROM KESTRUN_GRRES")
                                   : QStringLiteral("SELECT MAX(ID_RES) ID FROM KESTRUN_RES"),
                  base_);
}

bool GroupEditorStore::InsertNamed(int mode, int id, const QString& name) const
{
    const QStringList lines =
        groupsMode(mode)
            ? QStringList{QStringLiteral("INSERT INTO KESTRUN_GRRES"),
                          QStringLiteral("(ID_GRRES, NAME_GRRES, CREATE_DATE) "),
                          QStringLiteral("VALUES (") + decimal(id) + QStringLiteral(", :NAME, SYSDATE)")}
            : QStringList{QStringLiteral("INSERT INTO KESTRUN_RES"), QStringLiteral("(ID_RES, NAME_RES, CREATE_DATE) "),
                          QStringLiteral("VALUES (") + decimal(id) + QStringLiteral(", :NAME, SYSDATE)")};
    return execute(lines, &name, true);
}

namespace {

// The condition that picks the membership rows of a group (mode 1) or RES.
QString membershipCondition(int mode, const TConfigRec& item)
{
    // Mode 1 keys on the group's id, every other mode on the RES's id, so item must carry the
    // matching field.
    return groupsMode(mode) ? QStringLiteral("WHERE ID_GRRES = ") + decimal(item.IdGrres)
                            : QStringLiteral("WHERE ID_RES = ") + decimal(item.IdRes);
}

}  // namespace

std::optional<int> GroupEditorStore::CountMemberships(int mode, const TConfigRec& item) const
{
    // No DEL_PROP filter: a membership already marked deleted still counts, e.g. 1 for a RES whose
    // only membership was marked earlier.
    return readCount({QStringLiteral("SELECT COUNT(*) CNT FROM KESTRUN_RES_IN_GR"), membershipCondition(mode, item)},
                     nullptr);
}

bool GroupEditorStore::MarkMembershipsDeleted(int mode, const TConfigRec& item) const
{
    TNoteQuery query(base_);
    // The DEL_PROP = 0 condition on the following line leaves rows that are already marked, and
    // their dates, untouched.
    query.addLine(QStringLiteral("UPDATE KESTRUN_RES_IN_GR SET DEL_PROP = 1, DELETE_DATE = SYSDATE"));
    query.addLine(membershipCondition(mode, item));
    query.addLine(QStringLiteral("AND DEL_PROP = 0"));
    // Runs without committing; on failure CommitAll is never reached.
    if (!query.NoteExecSQL(false)) return false;
    query.base().CommitAll();
    return true;
}

bool GroupEditorStore::MarkItemDeleted(int mode, const TConfigRec& item) const
{
    TNoteQuery query(base_);
    query.addLine(QStringLiteral("UPDATE "));
    // The table, the key column and the id all follow the mode, just as in membershipCondition.
    query.addLine(groupsMode(mode)
                      ? QStringLiteral("KESTRUN_GRRES SET DEL_PROP = 1, DELETE_DATE = SYSDATE WHERE ID_GRRES = ") +
                            decimal(item.IdGrres)
                      : QStringLiteral("KESTRUN_RES SET DEL_PROP = 1, DELETE_DATE = SYSDATE WHERE ID_RES = ") +
                            decimal(item.IdRes));
    if (!query.NoteExecSQL(false)) return false;
    query.base().CommitAll();
    return true;
}

bool GroupEditorStore::RenameItem(int mode, const TConfigRec& item, const QString& newName) const
{
    const QStringList lines = groupsMode(mode)
                                  ? QStringList{QStringLiteral("UPDATE KESTRUN_GRRES SET NAME_GRRES = :NAME"),
                                                QStringLiteral("WHERE ID_GRRES = ") + decimal(item.IdGrres)}
                                  : QStringList{QStringLiteral("UPDATE KESTRUN_RES SET NAME_RES = :NAME"),
                                                QStringLiteral("WHERE ID_RES = ") + decimal(item.IdRes)};
    return execute(lines, &newName, true);
}

bool GroupEditorStore::AddToGroup(int idGrres, int idRes) const
{
    // With no column list the five values fill the table's columns in declared order, so a change
    // to that order or count breaks this insert.
    return execute({QStringLiteral("INSERT INTO KESTRUN_RES_IN_GR VALUES(") + decimal(idGrres) + QStringLiteral(", ") +
                    decimal(idRes) + QStringLiteral(", 0, SYSDATE, NULL)")},
                   nullptr, true);
}

bool GroupEditorStore::RemoveFromGroup(int idGrres, int idRes) const
{
    // Deletes the rows outright, including any already marked deleted for the same pair, unlike
    // MarkMembershipsDeleted, which only marks them.
    return execute(
        {QStringLiteral("DELETE FROM KESTRUN_RES_IN_GR "), QStringLiteral("WHERE ID_GRRES = ") + decimal(idGrres),
         QStringLiteral("AND ID_RES = ") + decimal(idRes)},
        nullptr, true);
}
