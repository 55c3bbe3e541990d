// The structure tree's statement with Oracle's (+) outer joins, on both servers.

#include "platform/sql/db_statement.h"
#include "support/test_database.h"

#include <QStringList>
#include <algorithm>

namespace {

class DbStructureJoin : public BackendTest {};

// Group 3 is marked deleted and is filtered out, along with its membership. Group 2 has no
// members, yet the (+) joins keep it as one row. Its missing member reads as 0 and an empty text,
// which gives "2/0/Запад/".
TEST_P(DbStructureJoin, GroupsWithoutMembersStillYieldOneRow)
{
    for (const char* sql : {
             "INSERT INTO KESTRUN_GRRES (ID_GRRES, NAME_GRRES, CREATE_DATE) VALUES (1, 'Восток', SYSDATE)",
             "INSERT INTO KESTRUN_GRRES (ID_GRRES, NAME_GRRES, CREATE_DATE) VALUES (2, 'Запад', SYSDATE)",
             "INSERT INTO KESTRUN_GRRES (ID_GRRES, NAME_GRRES, CREATE_DATE, DEL_PROP) VALUES (3, 'Удалена', SYSDATE, "
             "1)",
             "INSERT INTO KESTRUN_RES (ID_RES, NAME_RES, CREATE_DATE) VALUES (10, 'Северный', SYSDATE)",
             "INSERT INTO KESTRUN_RES (ID_RES, NAME_RES, CREATE_DATE) VALUES (11, 'Южный', SYSDATE)",
             "INSERT INTO KESTRUN_RES_IN_GR VALUES(1, 10, 0, SYSDATE, NULL)",
             "INSERT INTO KESTRUN_RES_IN_GR VALUES(1, 11, 0, SYSDATE, NULL)",
             "INSERT INTO KESTRUN_RES_IN_GR VALUES(3, 11, 1, SYSDATE, SYSDATE)",
         })
        db->exec(QString::fromUtf8(sql));

    DbStatement s(&session);
    s.addLine(
        "select kestrun_grres.ID_GRRES, kestrun_res_in_gr.ID_RES,  name_grres, name_res from kestrun_grres, "
        "kestrun_res, kestrun_res_in_gr");
    s.addLine("where");
    s.addLine("kestrun_grres.del_prop = 0");
    // The (+) sits on the side that may have no match, so every remaining group is kept even
    // without a membership row.
    s.addLine("and kestrun_grres.id_grres = kestrun_res_in_gr.id_grres(+)");
    // The second (+) carries the outer join on from membership to member, so a group without
    // members still has no member to drop its row.
    s.addLine("and kestrun_res_in_gr.id_res = kestrun_res.id_res(+)");
    s.open();
    QStringList rows;
    for (; !s.eof(); s.next()) {
        rows << QStringLiteral("%1/%2/%3/%4")
                    .arg(s.fieldAsInteger("ID_GRRES"))
                    .arg(s.fieldAsInteger("ID_RES"))
                    .arg(s.fieldAsText("NAME_GRRES"), s.fieldAsText("NAME_RES"));
    }
    // The statement has no ORDER BY, so the rows are sorted before they are compared.
    rows.sort();
    EXPECT_EQ(rows, QStringList({QString::fromUtf8("1/10/Восток/Северный"), QString::fromUtf8("1/11/Восток/Южный"),
                                 QString::fromUtf8("2/0/Запад/")}));
}

INSTANTIATE_TEST_SUITE_P(Backends, DbStructureJoin, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
