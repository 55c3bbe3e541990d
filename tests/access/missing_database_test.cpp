// The advice the login gives when the register database was never created.

#include "access/missing_database.h"
#include "platform/sql/db_session.h"
#include "platform/sql/schema_setup.h"
#include "platform/sql/sqlite_driver.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

TEST(MissingDatabase, AdviceOnlyWhenTheSqliteDatabaseIsNotThere)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    const QString settings = dir.filePath("sdku.ini");

    writeFile(dir.filePath("empty.db"), {});
    SqliteDriver::createDatabaseFile(dir.filePath("blank.db"));
    writeFile(dir.filePath("broken.db"), QByteArray(4096, 'x'));
    {
        DbSession session;
        SqliteDriver::createDatabaseFile(dir.filePath("ready.db"));
        session.setLogon(dir.filePath("ready.db"), {}, {});
        session.logOn();
        createSchema(session);
        session.commit();
    }

    struct Case {
        const char* connectId;
        const char* fragment;  // nullptr: no advice
    };
    const Case cases[] = {
        {"SERVER_OIK", "нет файла"},                  // relative name, ".db" added, as the defaults give it
        {"empty.db", "нет таблиц ведомости"},         // an empty file is an empty database
        {"blank", "нет таблиц ведомости"},            // a database without the register's tables
        {"ready", nullptr},                           // the register is there: the login's own checks follow
        {"broken.db", nullptr},                       // not a database: the driver's message says so
        {"host=127.0.0.1 port=1 dbname=x", nullptr},  // PostgreSQL: the server's message explains
    };
    for (const Case& c : cases) {
        const QString advice = MissingDatabaseAdvice(QString::fromUtf8(c.connectId), folder.path(), settings);
        if (!c.fragment) {
            EXPECT_TRUE(advice.isEmpty()) << c.connectId << ": " << advice.toStdString();
            continue;
        }
        const QFileInfo file(DbSession::sqliteFilePath(QString::fromUtf8(c.connectId), folder.path()));
        EXPECT_TRUE(advice.contains(QString::fromUtf8(c.fragment))) << c.connectId << ": " << advice.toStdString();
        // The commands to run name the very file the program looks for, in its folder.
        EXPECT_TRUE(advice.contains(QStringLiteral("cd ") + file.absolutePath() + "\n")) << c.connectId;
        EXPECT_TRUE(advice.contains(QStringLiteral("outage-admin init ") + file.fileName() + "\n")) << c.connectId;
        EXPECT_TRUE(advice.contains(QStringLiteral("outage-admin user add ") + file.fileName())) << c.connectId;
        EXPECT_TRUE(advice.contains(QStringLiteral("outage-admin demo ") + file.fileName())) << c.connectId;
        EXPECT_TRUE(advice.contains(settings + QStringLiteral(" (его пока нет)"))) << c.connectId;
    }
    // Probing never creates or changes a file.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("SERVER_OIK.db")));
    EXPECT_EQ(QFileInfo(dir.filePath("empty.db")).size(), 0);
}

TEST(MissingDatabase, CommandsQuoteAFolderWithBlanks)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString start = QDir(folder.path()).filePath("папка с 'кавычкой'");
    ASSERT_TRUE(QDir().mkpath(start));
    writeFile(QDir(start).filePath("sdku.ini"), "[Alias]\n");
    const QString advice = MissingDatabaseAdvice("SERVER_OIK", start, QDir(start).filePath("sdku.ini"));
    QString quoted = start;
    quoted.replace("'", "'\\''");
    EXPECT_TRUE(advice.contains(QStringLiteral("cd '") + quoted + "'\n")) << advice.toStdString();
    EXPECT_FALSE(advice.contains("(его пока нет)")) << "the settings file exists";
}
