#pragma once
// The --group and --res options of the reports: a name must name a group or
// RES of the database's structure, or the report would be an empty page that
// looks like a quiet period.

#include <QString>
#include <QStringList>

// The stored spelling of `typed` among `names` (exact, else the one name equal
// to it without regard to case).  Throws AdminUsageError naming the option and
// listing the names that exist when it names none of them.
QString ResolveStructureName(const QString& option, const QString& typed, const QStringList& names);

// The group names and the RES names of a structure list (see structure_list.h);
// the RES of `groupName` only, when it is not empty.
QStringList StructureGroupNames(const QStringList& structureList);
QStringList StructureResNames(const QStringList& structureList, const QString& groupName);
