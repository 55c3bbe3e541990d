/*
 * Builds the demo company structure once and writes it to the three structure tables.
 * buildStructure numbers groups and RES in order of first appearance and merges a repeated RES
 * name into one id. insertNamed writes a name list with ids from 1, and writeDemoStructure writes
 * the groups, then the RES, then the memberships, all with one creation date.
 */
#include "admin/demo_structure.h"

#include "platform/sql/db_statement.h"

#include <algorithm>

namespace {

struct GroupSpec {
    QString name;
    std::vector<QString> res;
};

DemoStructure buildStructure()
{
    // "Пригородный" serves two network areas, as real RES sometimes do.
    const std::vector<GroupSpec> groups = {
        {QStringLiteral("Северные ЭС"),
         {QStringLiteral("Кировский"), QStringLiteral("Заречный"), QStringLiteral("Лесной"),
          QStringLiteral("Озёрный")}},
        {QStringLiteral("Южные ЭС"),
         {QStringLiteral("Степной"), QStringLiteral("Приморский"), QStringLiteral("Садовый")}},
        {QStringLiteral("Западные ЭС"),
         {QStringLiteral("Ленинский"), QStringLiteral("Пригородный"), QStringLiteral("Заводской")}},
        {QStringLiteral("Восточные ЭС"),
         {QStringLiteral("Октябрьский"), QStringLiteral("Горный"), QStringLiteral("Речной"),
          QStringLiteral("Советский")}},
        {QStringLiteral("Центральные ЭС"),
         {QStringLiteral("Центральный"), QStringLiteral("Пригородный"), QStringLiteral("Городской")}},
    };
    DemoStructure structure;
    for (const GroupSpec& group : groups) {
        structure.groupNames.push_back(group.name);
        // Taken after the push, so the first group gets id 1.
        const int groupId = int(structure.groupNames.size());
        for (const QString& res : group.res) {
            // A RES already listed keeps its id: Пригородный gets id 9 under the third group and
            // is found again under the fifth. This gives 16 RES and 17 memberships, among them (3,
            // 9) and (5, 9).
            auto found = std::find(structure.resNames.begin(), structure.resNames.end(), res);
            if (found == structure.resNames.end()) found = structure.resNames.insert(structure.resNames.end(), res);
            structure.memberships.emplace_back(groupId, int(found - structure.resNames.begin()) + 1);
        }
    }
    return structure;
}

void insertNamed(DbSession& session, const QString& sql, const std::vector<QString>& names, DayDate createDate)
{
    DbStatement insert(&session);
    insert.setSql(sql);
    insert.declareVariable(QStringLiteral("id"), DbType::Integer);
    insert.declareVariable(QStringLiteral("name"), DbType::Text);
    insert.declareVariable(QStringLiteral("created"), DbType::Date);
    // One statement serves every name. The creation date is bound once before the loop and only id
    // and name change per row, so ids run from 1 to n in list order.
    insert.setDate(QStringLiteral("created"), createDate);
    for (size_t i = 0; i < names.size(); ++i) {
        insert.setInteger(QStringLiteral("id"), qint64(i) + 1);
        insert.setText(QStringLiteral("name"), names[i]);
        insert.execute();
    }
}

}  // namespace

const DemoStructure& demoStructure()
{
    // A function-local static, built on the first call (thread-safe since C++11) and returned by
    // reference after that.
    static const DemoStructure structure = buildStructure();
    return structure;
}

void writeDemoStructure(DbSession& session, const DemoStructure& structure, DayDate createDate)
{
    insertNamed(
        session,
        QStringLiteral("INSERT INTO KESTRUN_GRRES (ID_GRRES, NAME_GRRES, CREATE_DATE) VALUES (:id, :name, :created)"),
        structure.groupNames, createDate);
    insertNamed(session,
                QStringLiteral("INSERT INTO KESTRUN_RES (ID_RES, NAME_RES, CREATE_DATE) VALUES (:id, :name, :created)"),
                structure.resNames, createDate);
    // Memberships go last, after both tables they refer to by id hold their rows.
    DbStatement insert(&session);
    insert.setSql(
        QStringLiteral("INSERT INTO KESTRUN_RES_IN_GR (ID_GRRES, ID_RES, DEL_PROP, CREATE_DATE, DELETE_DATE)"
                       " VALUES (:grp, :res, 0, :created, NULL)"));
    insert.declareVariable(QStringLiteral("grp"), DbType::Integer);
    insert.declareVariable(QStringLiteral("res"), DbType::Integer);
    insert.declareVariable(QStringLiteral("created"), DbType::Date);
    insert.setDate(QStringLiteral("created"), createDate);
    for (const auto& [groupId, resId] : structure.memberships) {
        insert.setInteger(QStringLiteral("grp"), groupId);
        insert.setInteger(QStringLiteral("res"), resId);
        insert.execute();
    }
}
