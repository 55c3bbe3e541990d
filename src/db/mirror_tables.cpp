/*
 * Holds the fixed list of tables and columns that may be copied, with case-insensitive lookups by
 * name. The list is built once, as a function-local static, so find() returns pointers that stay
 * valid for the life of the program. Each table's key is its first keyColumns columns.
 * KESTRUN_RES_IN_GR, for example, is keyed by ID_GRRES and ID_RES. In QVL_PROG_FOR_USER and
 * QVL_GROUP_FOR_USER every column is part of the key.
 */
#include "db/mirror_tables.h"

int MirrorTable::columnIndex(const QString& name) const
{
    // This is a linear scan in column order. The first column whose name matches without regard to
    // case wins, and -1 means the table has no such column.
    for (size_t i = 0; i < columns.size(); ++i)
        if (name.compare(QLatin1String(columns[i].name), Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QString MirrorTable::columnList() const
{
    QStringList names;
    // Names come out in column order, the same order in which readByKey reads values and insertRow
    // binds them.
    for (size_t i = 0; i < columns.size(); ++i) names << columnName(i);
    return names.join(QStringLiteral(", "));
}

namespace mirror_tables {

const std::vector<MirrorTable>& all()
{
    // Each entry gives the table's name, its count of key columns and its columns in order. Key
    // columns must come first, because keyOf and keyCondition take a prefix.
    static const std::vector<MirrorTable> tables = {
        {"KESTRUNS",
         1,
         {{"ID_KESTRUNS", DbType::Integer},
          {"ID_GRRES", DbType::Integer},
          {"ID_RES", DbType::Integer},
          {"SPECIES", DbType::Integer},
          {"DATE_TIME_OFF", DbType::Date},
          {"DATE_TIME_ON", DbType::Date},
          {"NAME_PODST", DbType::Text},
          {"NAME_RP_TP", DbType::Text},
          {"FIDER", DbType::Text},
          {"REGION_OFF", DbType::Text},
          {"REASON", DbType::Text},
          {"POWER_NOT_GIVE", DbType::Float},
          {"DEL_PROP", DbType::Integer},
          {"HWO_EDIT", DbType::Text}}},
        {"KESTRUN_GRRES",
         1,
         {{"ID_GRRES", DbType::Integer},
          {"NAME_GRRES", DbType::Text},
          {"CREATE_DATE", DbType::Date},
          {"DEL_PROP", DbType::Integer},
          {"DELETE_DATE", DbType::Date}}},
        {"KESTRUN_RES",
         1,
         {{"ID_RES", DbType::Integer},
          {"NAME_RES", DbType::Text},
          {"CREATE_DATE", DbType::Date},
          {"DEL_PROP", DbType::Integer},
          {"DELETE_DATE", DbType::Date}}},
        {"KESTRUN_RES_IN_GR",
         2,
         {{"ID_GRRES", DbType::Integer},
          {"ID_RES", DbType::Integer},
          {"DEL_PROP", DbType::Integer},
          {"CREATE_DATE", DbType::Date},
          {"DELETE_DATE", DbType::Date}}},
        {"USER_PSW", 1, {{"TABNUM", DbType::Integer}, {"WENABLED", DbType::Text}}},
        // Without PWD: copies carry no password, not even a hash (on
        // PostgreSQL no login role may read it); a password is set on each
        // server by whoever changes it.
        {"QVL_USER_PSW",
         1,
         {{"TABNUM", DbType::Integer},
          {"NAME", DbType::Text},
          {"IPADR", DbType::Text},
          {"WENABLED", DbType::Text},
          {"ALLNAME", DbType::Text},
          {"IP", DbType::Text}}},
        {"QVL_PROGRAMMEXE", 1, {{"ID_PROGRAMMEXE", DbType::Integer}, {"PRNAME", DbType::Text}}},
        {"QVL_PROG_FOR_USER", 2, {{"TABNUM", DbType::Integer}, {"ID_PROGRAMM", DbType::Integer}}},
        {"QVL_GROUP_FOR_USER",
         3,
         {{"TABNUM", DbType::Integer}, {"ID_PROGRAMM", DbType::Integer}, {"ID_GROUP", DbType::Integer}}},
        {"QVL_GROUP_FOR_PROG",
         2,
         {{"ID_GROUP", DbType::Integer}, {"ID_PROGRAMM", DbType::Integer}, {"GROUP_NAME", DbType::Text}}},
    };
    return tables;
}

const MirrorTable* find(const QString& name)
{
    for (const MirrorTable& table : all())
        if (name.compare(QLatin1String(table.name), Qt::CaseInsensitive) == 0) return &table;
    return nullptr;
}

}  // namespace mirror_tables
