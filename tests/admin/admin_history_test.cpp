// history DATABASE: the recorded changes as CSV, filtered by outage and
// login; --verify passes an intact history and names the first row the
// database's owner removed, with a non-zero exit; a password set with the
// admin tool never shows.
#include "admin/admin_process.h"

#include <gtest/gtest.h>

namespace {

class AdminHistory : public BackendTest {
protected:
    AdminResult history(const QStringList& options)
    {
        return runAdmin(QStringList{"history"} + databaseArgs(*db) + options);
    }
};

TEST_P(AdminHistory, ListsTheChangesOfAnOutageAndVerifiesTheChain)
{
    db->exec(
        QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, REASON, DEL_PROP) VALUES (5, 0, 'Гроза#', 0)"));
    db->exec(QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, DEL_PROP) VALUES (6, 0, 0)"));
    db->exec(QStringLiteral("UPDATE KESTRUNS SET REASON = 'Ветер, гололёд#' WHERE ID_KESTRUNS = 5"));
    // Roles serve the whole cluster: one left by an earlier run is dropped.
    if (GetParam() == Backend::Postgres) db->exec(QStringLiteral("DROP ROLE IF EXISTS \"иванов\""));
    const AdminResult added = runAdmin(QStringList{"user", "add"} + databaseArgs(*db) +
                                           QStringList{"--tabnum", "17", "--login", "Иванов", "--name", "Иванов И. И.",
                                                       "--level", "1", "--password-stdin"},
                                       "Пароль-1\n");
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();

    const AdminResult listed = history({"--id", "5"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    QStringList lines = listed.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 5) << listed.out.toStdString();  // header, 4 columns inserted, 1 updated
    EXPECT_EQ(lines[0], QStringLiteral("time,login,workstation,operation,outage,column,old,new"));
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral(",update,5,REASON,Гроза#,\"Ветер, гололёд#\"")))
        << lines[5].toStdString();

    const AdminResult all = history({});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    // SQLite keeps the password's hash in PWD: its change shows, hidden; on
    // PostgreSQL the server keeps the password and PWD stays empty.
    if (GetParam() == Backend::Sqlite)
        EXPECT_TRUE(all.out.contains(QStringLiteral("QVL_USER_PSW [17],PWD,,***"))) << all.out.toStdString();
    EXPECT_TRUE(all.out.contains(QStringLiteral("QVL_USER_PSW [17],NAME,,Иванов"))) << all.out.toStdString();
    EXPECT_FALSE(all.out.contains(QStringLiteral("Пароль-1")));

    const AdminResult intact = history({"--verify"});
    EXPECT_EQ(intact.exitCode, 0) << intact.out.toStdString() << intact.err.toStdString();
    EXPECT_TRUE(intact.out.contains(QStringLiteral("intact"))) << intact.out.toStdString();

    db->exec(QStringLiteral("DELETE FROM OUTAGE_HISTORY WHERE SEQ = 3"));
    const AdminResult broken = history({"--verify"});
    EXPECT_EQ(broken.exitCode, 3);
    EXPECT_TRUE(broken.out.contains(QStringLiteral("row 3 was removed"))) << broken.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, AdminHistory, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
