// Texts longer than their columns are refused by the database itself on both
// servers (SQLite by its CHECK constraints, PostgreSQL by VARCHAR(N)), with
// the same Russian message, and nothing is stored.  And a new SQLite file is
// its owner's alone.

#include "platform/sql/db_error.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"
#include "platform/sql/text_length_error.h"
#include "support/test_database.h"

#include <sys/stat.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Runs once per backend, with session and db supplied by BackendTest.
class TextLimits : public BackendTest {
protected:
    // The failure of one bound INSERT; empty when it was stored.
    QString insertFailure(const QString& table, const QString& idColumn, const QString& column, const QString& value)
    {
        // The id is always 77, so a stored row must be deleted before the next insert into the
        // same table.
        DbStatement s(&session);
        s.setSql(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (77, :V)").arg(table, idColumn, column));
        s.declareVariable(QStringLiteral("V"), DbType::Text);
        s.setText(QStringLiteral("V"), value);
        // A stored value is committed. A refused one is rolled back, which undoes the failed
        // statement and leaves the session usable before rows() counts.
        try {
            s.execute();
            session.commit();
            return {};
        } catch (const DbError& error) {
            session.rollback();
            // Every refusal must carry the same SQL state on both servers, which tells a too-long
            // text apart from other errors.
            EXPECT_EQ(error.sqlState(), kTextTooLongState) << error.message().toStdString();
            return error.message();
        }
    }
    // Counts a table's rows through the same session.
    qint64 rows(const QString& table)
    {
        DbStatement s(&session);
        s.setSql(QStringLiteral("SELECT COUNT(*) N FROM ") + table);
        s.open();
        return s.fieldAsInteger(0);
    }
};

TEST_P(TextLimits, TextOverTheColumnLengthIsRefusedWithARussianMessage)
{
    struct Case {
        const char* table;
        const char* idColumn;
        const char* column;
        int limit;
    };
    const Case cases[] = {
        {"KESTRUNS", "ID_KESTRUNS", "REASON", 1000},  {"KESTRUNS", "ID_KESTRUNS", "NAME_PODST", 1000},
        {"KESTRUNS", "ID_KESTRUNS", "HWO_EDIT", 255}, {"KESTRUN_GRRES", "ID_GRRES", "NAME_GRRES", 64},
        {"KESTRUN_RES", "ID_RES", "NAME_RES", 64},    {"QVL_USER_PSW", "TABNUM", "ALLNAME", 255},
        {"QVL_USER_PSW", "TABNUM", "IPADR", 1000},
    };
    for (const Case& c : cases) {
        const QString table = QLatin1String(c.table);
        // Labels any failure inside the loop with the column being checked.
        SCOPED_TRACE(c.column);
        // Characters are counted, not bytes: a Cyrillic text of the limit fits.
        const QString failure =
            insertFailure(table, QLatin1String(c.idColumn), QLatin1String(c.column), QString(c.limit + 1, u'ж'));
        // The text is one ж over the limit. The message must open with the same Russian prefix on
        // both servers and give the limit in characters.
        EXPECT_TRUE(failure.startsWith(QStringLiteral("Текст длиннее допустимого:"))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("не более %1 символов").arg(c.limit))) << failure.toStdString();
        // The refused insert leaves the table empty.
        EXPECT_EQ(rows(table), 0);
        // Exactly the limit in ж fits, even though each ж takes two bytes in UTF-8, so the limit
        // counts characters. An empty result means the row was stored.
        EXPECT_EQ(insertFailure(table, QLatin1String(c.idColumn), QLatin1String(c.column), QString(c.limit, u'ж')),
                  QString());
        EXPECT_EQ(rows(table), 1);
        // Clears the table so the next case can reuse id 77.
        db->exec(QStringLiteral("DELETE FROM ") + table);
    }
}

// An UPDATE over the limit is refused like an INSERT. After the rollback the row keeps its old
// value.
TEST_P(TextLimits, AnUpdateIsRefusedToo)
{
    db->exec(QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, REASON) VALUES (1, 'Гроза')"));
    DbStatement s(&session);
    s.setSql(QStringLiteral("UPDATE KESTRUNS SET REASON = :R WHERE ID_KESTRUNS = 1"));
    s.declareVariable(QStringLiteral("R"), DbType::Text);
    // The value is 100000 characters, far over REASON's limit of 1000.
    s.setText(QStringLiteral("R"), QString(100 * 1000, u'x'));
    EXPECT_THROW(s.execute(), DbError);
    session.rollback();
    DbStatement read(&session);
    read.setSql(QStringLiteral("SELECT REASON FROM KESTRUNS WHERE ID_KESTRUNS = 1"));
    read.open();
    EXPECT_EQ(read.fieldAsText(QStringLiteral("REASON")), QStringLiteral("Гроза"));
}

// Both TextLimits tests run for every backend from allBackends(), named by backendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, TextLimits, ::testing::ValuesIn(allBackends()), backendParamName);

TEST(SqliteFile, NewDatabaseIsForItsOwnerOnly)
{
    QTemporaryDir dir;
    // Under umask 0022, a file created with the usual mode 0666 would come out 0644, so 0600 can
    // only come from createSqliteDatabase restricting it. The old umask is put back right after.
    const mode_t oldUmask = ::umask(0022);
    const QString path = dir.filePath(QStringLiteral("register.db"));
    createSqliteDatabase(path);
    ::umask(oldUmask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits, so the file must be
    // read-write for its owner and nothing more.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

}  // namespace
