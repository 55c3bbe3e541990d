// Several workstations on one SQLite file: the file is put in write-ahead
// logging, so that a reader is not held up by a writer's commit, and what was
// written through the log is in the file once every connection is gone.

#include "platform/sql/db_statement.h"
#include "platform/sql/sqlite_journal_mode.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

QString journalModeOf(DbSession& session)
{
    DbStatement pragma(&session);
    pragma.setSql(QStringLiteral("PRAGMA journal_mode"));
    pragma.open();
    return pragma.fieldAsText(0).toLower();
}

TEST(SqliteWriteAhead, AnOpenedFileIsInWriteAheadLoggingAndKeepsWhatWasWritten)
{
    auto db = std::make_unique<TestDatabase>(Backend::Sqlite);
    ASSERT_TRUE(SqliteFileSystemIsLocal(db->folder() + QStringLiteral("/x")));
    {
        DbSession writer;
        db->logOn(writer);
        EXPECT_EQ(journalModeOf(writer), QStringLiteral("wal"));
        DbStatement insert(&writer);
        insert.setSql(QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, DEL_PROP) VALUES (7, 0)"));
        insert.execute();

        // A reader sees the last commit while the writer's transaction is open.
        DbSession reader;
        db->logOn(reader);
        DbStatement count(&reader);
        count.setSql(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS"));
        count.open();
        EXPECT_EQ(count.fieldAsInteger(0), 0);
        writer.commit();
    }
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS WHERE ID_KESTRUNS = 7")), 1);
}

}  // namespace
