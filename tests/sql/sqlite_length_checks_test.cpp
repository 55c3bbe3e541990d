// An SQLite database made before the length checks gets them by a rebuild of
// its tables that keeps every row, index and trigger, or is left unchanged.

#include "platform/sql/sqlite_length_checks.h"
#include "platform/sql/db_driver.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Each test gets its own database file in a temporary folder. The file is logged on and filled
// with the schema minus its length checks, plus a delete trigger on KESTRUNS.
class SqliteLengthChecks : public testing::Test {
protected:
    void SetUp() override
    {
        const QString path = dir_.filePath(QStringLiteral("old.db"));
        createSqliteDatabase(path);
        session_.setLogon(path, {}, {});
        session_.logOn();
        // The schema as it was before the checks.
        QString old = schemaScript(QStringLiteral("sqlite"));
        // This strips every named constraint of the form NAME_MAX_N CHECK (length(col) <= N),
        // turning the script into the schema of a database made before the checks.
        old.remove(
            QRegularExpression(QStringLiteral(" CONSTRAINT \\w+_MAX_\\d+ CHECK \\(length\\(\\w+\\) <= \\d+\\)")));
        // If the pattern missed a check, the test would start from a schema that already has one,
        // so it stops here instead.
        ASSERT_FALSE(old.contains(QLatin1String("CHECK (length")));
        session_.driver().executeScript(old);
        // The trigger blocks every delete from KESTRUNS, which shows later whether triggers
        // survive the rebuild.
        session_.driver().executeScript(QStringLiteral(
            "CREATE TRIGGER KESTRUNS_KEEP BEFORE DELETE ON KESTRUNS BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    }

    // Each statement is committed at once, so nothing is left pending when AddSqliteLengthChecks
    // or a later read runs.
    void exec(const QString& sql)
    {
        DbStatement s(&session_);
        s.setSql(sql);
        s.execute();
        session_.commit();
    }
    // Returns the first column of the first row as text, or an empty string when there is no row.
    QString text(const QString& sql)
    {
        DbStatement s(&session_);
        s.setSql(sql);
        s.open();
        return s.eof() ? QString() : s.fieldAsText(0);
    }

    // Members are destroyed in reverse order, so session_ goes before dir_ removes the folder
    // holding its file.
    QTemporaryDir dir_;
    DbSession session_;
};

TEST_F(SqliteLengthChecks, TablesAreRebuiltWithEveryRowIndexAndTrigger)
{
    // The value is 1000 Cyrillic characters, exactly REASON's limit, stored while no check exists.
    // It must still be accepted after the rebuild.
    exec(QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, REASON, HWO_EDIT) VALUES (5, 2, '%1', 'PC-A')")
             .arg(QString(1000, u'ж')));
    exec(QStringLiteral("INSERT INTO KESTRUN_RES (ID_RES, NAME_RES) VALUES (3, 'Лесной')"));
    // Returns the names of the tables it rebuilt.
    const QStringList rebuilt = AddSqliteLengthChecks(session_);
    EXPECT_TRUE(rebuilt.contains(QStringLiteral("KESTRUNS")));
    EXPECT_TRUE(rebuilt.contains(QStringLiteral("QVL_USER_PSW")));
    EXPECT_EQ(text(QStringLiteral("SELECT REASON FROM KESTRUNS WHERE ID_KESTRUNS = 5")), QString(1000, u'ж'));
    EXPECT_EQ(text(QStringLiteral("SELECT HWO_EDIT FROM KESTRUNS WHERE ID_KESTRUNS = 5")), QStringLiteral("PC-A"));
    EXPECT_EQ(text(QStringLiteral("SELECT NAME_RES FROM KESTRUN_RES WHERE ID_RES = 3")), QStringLiteral("Лесной"));
    // The indexes on KESTRUNS must be recreated along with the table.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'KESTRUNS'")),
              QStringLiteral("3"));
    EXPECT_THROW(exec(QStringLiteral("DELETE FROM KESTRUNS")), DbError);  // the trigger is back
    try {
        // Appending one character makes REASON 1001 characters, one over its limit. The new check
        // must refuse it, and the message must name the column.
        exec(QStringLiteral("UPDATE KESTRUNS SET REASON = REASON || 'ж'"));
        FAIL() << "a text over the limit was stored";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("в поле REASON"))) << error.message().toStdString();
    }
    // A second call rebuilds nothing and returns an empty list.
    EXPECT_EQ(AddSqliteLengthChecks(session_), QStringList());  // once is enough
}

TEST_F(SqliteLengthChecks, AStoredTextOverItsLimitLeavesTheDatabaseUnchanged)
{
    // A 1001-character REASON, accepted by the old schema, cannot be carried into a table with the
    // check.
    exec(QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, REASON) VALUES (1, '%1')").arg(QString(1001, u'x')));
    // The table's definition is captured so the test can show afterwards that the table was not
    // replaced.
    const QString before = text(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'KESTRUNS'"));
    try {
        AddSqliteLengthChecks(session_);
        FAIL() << "rebuilt over a text that does not fit";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("не более 1000 символов")))
            << error.message().toStdString();
    }
    EXPECT_EQ(text(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'KESTRUNS'")), before);
    EXPECT_EQ(text(QStringLiteral("SELECT length(REASON) FROM KESTRUNS")), QStringLiteral("1001"));
    // The failed rebuild must leave no table whose name ends in CHECKED.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name LIKE '%CHECKED'")),
              QStringLiteral("0"));
}

}  // namespace
