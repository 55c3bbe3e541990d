/*
 * Sets up and tears down one register database per backend for the structure tests. SetUp skips an
 * unavailable backend, then creates the test database and seeds one SRV row. It writes a one-alias
 * sdku.ini into the temporary start folder and builds the module from that folder as the default.
 * Error reports from the message handler pile up in dbErrors until TearDown checks them and
 * releases everything. The add helpers insert rows through the test database, text reads through
 * the module's session, and the free functions flatten list and tree widgets into plain values for
 * comparison.
 */
#include "structure/structure_test_support.h"

#include "db/ora_message.h"
#include "platform/sql/db_statement.h"
#include "structure/forms/config_items.h"

#include <QFile>
#include <QListWidget>
#include <QTreeWidget>

void StructureDbTest::SetUp()
{
    OUTAGE_SKIP_UNLESS_AVAILABLE(GetParam());
    openDatabase();
}

void StructureDbTest::openDatabase()
{
    // The ini file goes into the temporary folder, so a folder that could not be created stops the
    // fixture before any database is opened.
    ASSERT_TRUE(startFolder_.isValid());
    db = std::make_unique<TestDatabase>(GetParam());
    db->exec(QStringLiteral("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 0, 0)"));

    QFile ini(startFolder_.filePath(QStringLiteral("sdku.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Both values come from the test database, so the module connects to the same server and user
    // that the add helpers write to.
    ini.write(QStringLiteral("[Alias]\nSERVER_NAME=%1\nUSER_NAME=%2\nSharedAccount=1\n")
                  .arg(db->connectId(), db->user())
                  .toUtf8());
    ini.close();

    // The handler is installed before the module is built, so errors raised while the module
    // connects are collected too. It captures this, so closeDatabase removes it before the fixture
    // goes away.
    SetOraMessageHandler([this](const QString& mainText, const QString& details, OraMessageKind) {
        dbErrors << mainText + QStringLiteral(" | ") + details;
    });
    module = std::make_unique<TFOracleBase>(startFolder_.path());
    TFOracleBase::SetDefault(module.get());
    // A fatal assertion here ends only openDatabase and SetUp, so derived fixtures check
    // HasFatalFailure before using the module.
    ASSERT_TRUE(module->MainWritable) << "the test server is not writable";
}

void StructureDbTest::TearDown()
{
    // Errors are checked before closeDatabase clears them. A test that provokes errors on purpose
    // sets dbErrorsExpected to skip this check.
    if (!dbErrorsExpected) EXPECT_TRUE(dbErrors.isEmpty()) << dbErrors.join(QLatin1Char('\n')).toStdString();
    closeDatabase();
}

void StructureDbTest::closeDatabase()
{
    dbErrors.clear();
    // The default is cleared before the module it points at is destroyed, so no wrapper can reach
    // a freed module. The test database goes last.
    TFOracleBase::SetDefault(nullptr);
    module.reset();
    SetOraMessageHandler({});
    db.reset();
}

void StructureDbTest::addGroup(int id, const QString& name, int delProp)
{
    // The name is pasted between single quotes without escaping, so it must contain no quote.
    // CREATE_DATE is the server's SYSDATE.
    db->exec(QStringLiteral("INSERT INTO KESTRUN_GRRES (ID_GRRES, NAME_GRRES, CREATE_DATE, DEL_PROP) "
                            "VALUES (%1, '%2', SYSDATE, %3)")
                 .arg(id)
                 .arg(name)
                 .arg(delProp));
}

void StructureDbTest::addRes(int id, const QString& name, int delProp)
{
    db->exec(QStringLiteral("INSERT INTO KESTRUN_RES (ID_RES, NAME_RES, CREATE_DATE, DEL_PROP) "
                            "VALUES (%1, '%2', SYSDATE, %3)")
                 .arg(id)
                 .arg(name)
                 .arg(delProp));
}

void StructureDbTest::addMembership(int idGrres, int idRes, int delProp)
{
    // There is no column list, so the values follow the table's column order. The last value is
    // the deletion date: SYSDATE when delProp is nonzero, NULL otherwise. For example,
    // addMembership(1, 12, 1) writes (1, 12, 1, SYSDATE, SYSDATE).
    db->exec(QStringLiteral("INSERT INTO KESTRUN_RES_IN_GR VALUES(%1, %2, %3, SYSDATE, %4)")
                 .arg(idGrres)
                 .arg(idRes)
                 .arg(delProp)
                 .arg(delProp ? QStringLiteral("SYSDATE") : QStringLiteral("NULL")));
}

QString StructureDbTest::text(const QString& sql)
{
    // Unlike count, which asks the test database, this query runs on the module's own session.
    DbStatement statement(&module->ADatabase);
    statement.setSql(sql);
    statement.open();
    // An empty result gives a null QString. Otherwise the result is the first column of the first
    // row.
    return statement.eof() ? QString() : statement.fieldAsText(0);
}

qint64 StructureDbTest::memberships(int idGrres, int idRes)
{
    return count(QStringLiteral("SELECT COUNT(*) FROM KESTRUN_RES_IN_GR WHERE ID_GRRES = %1 AND ID_RES = %2")
                     .arg(idGrres)
                     .arg(idRes));
}

qint64 StructureDbTest::deletedMemberships(int idGrres, int idRes)
{
    // Only rows with both the flag 1 and a deletion date count, which is how addMembership writes
    // delProp 1.
    return count(QStringLiteral("SELECT COUNT(*) FROM KESTRUN_RES_IN_GR WHERE ID_GRRES = %1 AND ID_RES = %2 "
                                "AND DEL_PROP = 1 AND DELETE_DATE IS NOT NULL")
                     .arg(idGrres)
                     .arg(idRes));
}

void PrintTo(const TConfigRec& rec, std::ostream* out)
{
    *out << "{Kind " << rec.Kind << ", IdGrres " << rec.IdGrres << ", IdRes " << rec.IdRes << ", Name \""
         << rec.Name.toStdString() << "\"}";
}

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

QStringList listTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
    return texts;
}

std::vector<TConfigRec> listRecords(const QListWidget* list)
{
    std::vector<TConfigRec> records;
    for (int row = 0; row < list->count(); ++row) {
        const TConfigRec* rec = ConfigRecOf(list->item(row));
        // An item with no record attached shows as {-1, -1, -1, ""}, so positions still line up
        // with listTexts.
        records.push_back(rec ? *rec : TConfigRec{-1, -1, -1, {}});
    }
    return records;
}

QStringList treeLines(const QTreeWidget* tree)
{
    QStringList lines;
    // Only the first top-level item is treated as the root, and its own text is not listed. An
    // empty tree gives an empty list, and nodes below members are ignored.
    const QTreeWidgetItem* root = tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        const QTreeWidgetItem* group = root->child(i);
        lines << group->text(0);
        for (int j = 0; j < group->childCount(); ++j)
            lines << group->text(0) + QLatin1Char('/') + group->child(j)->text(0);
    }
    return lines;
}
