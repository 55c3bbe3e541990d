/*
 * Keeps the company structure as one flat list of marked names: groups marked "#", each followed
 * by its RES marked "$". LoadStructureList reads the groups, then runs one RES query per new
 * group. FillGroupList and FillResList read that list back. FillResList depends on each group's
 * RES directly following that group in the list.
 */
#include "register/structure_list.h"

#include "db/note_query.h"

#include <exception>

namespace {

const QChar kGroupMark = QLatin1Char('#');
const QChar kResMark = QLatin1Char('$');

// RES names are appended after the group entry already in list. If the statement does not open,
// nothing is added. Reading stops when NoteNext fails.
void AppendResOfGroup(QStringList& list, qint64 groupId, TFOracleBase* base)
{
    TNoteDataSet res(base);
    res.addLine(QStringLiteral("SELECT ID_RES, NAME_RES FROM KESTRUN_RES"));
    res.addLine(QStringLiteral("WHERE ID_RES IN (SELECT ID_RES FROM KESTRUN_RES_IN_GR WHERE ID_GRRES = ") +
                QString::number(groupId) + QLatin1Char(')'));
    res.addLine(QStringLiteral("ORDER BY ID_RES"));
    if (!res.NoteOpen()) return;
    while (!res.eof()) {
        list.append(kResMark + res.fieldAsText(QStringLiteral("NAME_RES")));
        if (!res.NoteNext()) break;
    }
    res.close();
}

}  // namespace

QStringList LoadStructureList(TFOracleBase* base)
{
    QStringList list;
    try {
        TNoteDataSet groups(base);
        groups.addLine(QStringLiteral("SELECT ID_GRRES, NAME_GRRES FROM KESTRUN_GRRES WHERE DEL_PROP =0 "));
        groups.addLine(QStringLiteral("ORDER BY ID_GRRES "));
        // A groups statement that does not open returns the still empty list.
        if (!groups.NoteOpen()) return list;
        // Starting at 0 means a row whose ID_GRRES is 0 is treated as a repeat and gets no entry.
        qint64 previousId = 0;
        while (!groups.eof()) {
            const qint64 id = groups.fieldAsInteger(QStringLiteral("ID_GRRES"));
            // The statement orders by identifier, so a repeated row follows its twin.
            if (id != previousId) {
                list.append(kGroupMark + groups.fieldAsText(QStringLiteral("NAME_GRRES")));
                previousId = id;
                AppendResOfGroup(list, id, base);
            }
            if (!groups.NoteNext()) break;
        }
        groups.close();
    } catch (const std::exception&) {
        // A half-read structure would offer wrong RES under a group: keep nothing.
        return {};
    }
    return list;
}

QStringList FillGroupList(const QStringList& structureList)
{
    QStringList entries{QString()};
    for (const QString& entry : structureList) {
        // mid(1) strips the mark, so only group entries appear, without their "#".
        if (entry.startsWith(kGroupMark)) entries.append(entry.mid(1));
    }
    return entries;
}

QStringList FillResList(const QStringList& structureList, const QString& groupName, bool* groupFound)
{
    QStringList entries{QString()};
    // The name is compared with its "#" mark, so a RES with the same name never matches. With
    // duplicate group names the first one wins. Example: ["#A","$R1","$R2","#B"] and "A" give "",
    // "R1", "R2".
    const qsizetype start = structureList.indexOf(kGroupMark + groupName);
    if (groupFound) *groupFound = start >= 0;
    if (start < 0) return entries;
    for (qsizetype i = start + 1; i < structureList.size(); ++i) {
        const QString& entry = structureList.at(i);
        // A group entry ends the run even when its name holds a "$".
        if (!entry.startsWith(kResMark)) break;
        entries.append(entry.mid(1));
    }
    return entries;
}
