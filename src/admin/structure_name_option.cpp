/*
 * Checks a report's group or RES name against the database's structure list and extracts the names
 * that exist. ResolveStructureName tries an exact match, then a single case-insensitive match, and
 * otherwise throws a usage error listing the known names.
 */
#include "admin/structure_name_option.h"

#include "admin/admin_command.h"
#include "register/structure_list.h"

QString ResolveStructureName(const QString& option, const QString& typed, const QStringList& names)
{
    if (names.contains(typed)) return typed;
    QStringList folded;
    for (const QString& name : names)
        if (name.compare(typed, Qt::CaseInsensitive) == 0) folded << name;
    // Two stored names that differ only in case both match, so neither is chosen and the error is
    // thrown.
    if (folded.size() == 1) return folded.first();
    const QString known = names.isEmpty() ? QStringLiteral("(none)") : names.join(QStringLiteral(", "));
    throw AdminUsageError(QStringLiteral("--%1 '%2' names no %3 of this database; there are: %4")
                              .arg(option, typed,
                                   option == QLatin1String("res") ? QStringLiteral("RES") : QStringLiteral("group"),
                                   known));
}

QStringList StructureGroupNames(const QStringList& structureList)
{
    QStringList names = FillGroupList(structureList);
    names.removeAll(QString());
    return names;
}

QStringList StructureResNames(const QStringList& structureList, const QString& groupName)
{
    QStringList names;
    if (!groupName.isEmpty()) {
        names = FillResList(structureList, groupName);
    } else {
        // Without a group, each entry starting with '$' is a RES name; the '$' is cut off and each
        // repeated name is kept only once.
        for (const QString& entry : structureList)
            if (entry.startsWith(QLatin1Char('$')) && !names.contains(entry.mid(1))) names << entry.mid(1);
    }
    names.removeAll(QString());
    return names;
}
