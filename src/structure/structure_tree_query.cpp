/*
 * Builds the structure tree's outer-join statement, reads its rows with ReadStructureRows, and
 * folds them with GroupStructureRows into group nodes, each holding its RES members. The grouping
 * depends on the statement's ORDER BY, which keeps each group's rows consecutive.
 */
#include "structure/structure_tree_query.h"

#include "db/note_query.h"

QStringList StructureTreeStatementLines()
{
    // The (+) joins keep a group that has no membership rows, returning it once with null RES
    // columns.
    return {
        QStringLiteral("select kestrun_grres.ID_GRRES, kestrun_res_in_gr.ID_RES,  name_grres, name_res from "
                       "kestrun_grres, kestrun_res, kestrun_res_in_gr"),
        QStringLiteral("where"),
        QStringLiteral("kestrun_grres.del_prop = 0"),
        QStringLiteral("and kestrun_grres.id_grres = kestrun_res_in_gr.id_grres(+)"),
        QStringLiteral("and kestrun_res_in_gr.id_res = kestrun_res.id_res(+)"),
        // The tree starts a group node whenever the group changes, so the rows
        // of one group must come together; without an order a server may
        // interleave them (PostgreSQL does with a hash join).
        QStringLiteral("order by kestrun_grres.ID_GRRES, kestrun_res_in_gr.ID_RES"),
    };
}

std::vector<StructureTreeGroup> GroupStructureRows(const std::vector<StructureTreeRow>& rows)
{
    std::vector<StructureTreeGroup> groups;
    // The groups.empty() test makes the first row always start a node, even when its group id is 0
    // and equals this start value.
    int previousGroup = 0;
    for (const StructureTreeRow& row : rows) {
        if (row.idGrres != previousGroup || groups.empty()) {
            StructureTreeGroup group;
            group.group = TConfigRec{kConfigGroup, row.idGrres, 0, row.nameGrres};
            groups.push_back(std::move(group));
            previousGroup = row.idGrres;
        }
        // A memberless group's row has an empty RES name and adds no member: rows (3, 0, "A", "")
        // and (5, 8, "B", "R") give node A with no members and node B with member R.
        if (!row.nameRes.isEmpty())
            groups.back().members.push_back(TConfigRec{kConfigRes, row.idGrres, row.idRes, row.nameRes});
    }
    return groups;
}

std::vector<StructureTreeRow> ReadStructureRows(TFOracleBase* base)
{
    std::vector<StructureTreeRow> rows;
    TNoteDataSet query(base);
    for (const QString& line : StructureTreeStatementLines()) query.addLine(line);
    if (!query.NoteOpen()) return rows;
    try {
        while (!query.eof()) {
            StructureTreeRow row;
            row.idGrres = static_cast<int>(query.fieldAsInteger(QStringLiteral("ID_GRRES")));
            row.idRes = static_cast<int>(query.fieldAsInteger(QStringLiteral("ID_RES")));
            row.nameGrres = query.fieldAsText(QStringLiteral("name_grres"));
            row.nameRes = query.fieldAsText(QStringLiteral("name_res"));
            rows.push_back(std::move(row));
            // A failed step stops reading and keeps the rows read so far.
            if (!query.NoteNext()) break;
        }
    } catch (const std::exception&) {
        // Reading ends silently; the rows read so far stay.
    }
    return rows;
}
