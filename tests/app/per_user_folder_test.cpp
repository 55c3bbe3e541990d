// The start folder of a program started from the desktop menu, and where an
// installed program finds its example settings and data.

#include "app/per_user_folder.h"
#include "app/forms/application_startup.h"
#include "app/installed_layout.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sets an environment variable for the length of a scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

}  // namespace

TEST(PerUserFolder, FollowsTheXdgDataHome)
{
    struct Case {
        const char* xdgDataHome;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/u", "/data/u/outage-register"},
        {"/data/u/", "/data/u/outage-register"},
        {"", "/home/u/.local/share/outage-register"},
        {"relative/data", "/home/u/.local/share/outage-register"},  // not absolute: ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(PerUserStartFolder(QString::fromUtf8(c.xdgDataHome), QStringLiteral("/home/u")),
                  QString::fromUtf8(c.expected))
            << c.xdgDataHome;
}

TEST(InstalledLayout, FoldersFollowThePrefixOfTheProgram)
{
    struct Case {
        const char* programFolder;
        const char* data;
        const char* example;
    };
    const Case cases[] = {
        {"/usr/bin", "/usr/share/outage-register", "/etc/outage-register/sdku.ini"},
        {"/bin", "/share/outage-register", "/etc/outage-register/sdku.ini"},
        {"/usr/local/bin", "/usr/local/share/outage-register", "/usr/local/etc/outage-register/sdku.ini"},
        {"/opt/outage/bin/", "/opt/outage/share/outage-register", "/opt/outage/etc/outage-register/sdku.ini"},
        {"/work/repo/build", "", ""},  // a build tree: nothing installed to find
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InstalledDataFolder(QString::fromUtf8(c.programFolder)), QString::fromUtf8(c.data))
            << c.programFolder;
        EXPECT_EQ(SystemSettingsExample(QString::fromUtf8(c.programFolder)), QString::fromUtf8(c.example))
            << c.programFolder;
    }
}

TEST(PerUserFolder, FirstStartCreatesTheFolderAndSeedsTheSettings)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString example = QDir(root.path()).filePath("etc-sdku.ini");
    writeFile(example, "[Alias]\nSERVER_NAME=SERVER_OIK\n");
    const QString folder = QDir(root.path()).filePath("home/.local/share/outage-register");

    EXPECT_EQ(PreparePerUserStartFolder(folder, example), QString());
    const QString settings = QDir(folder).filePath("sdku.ini");
    EXPECT_EQ(readAll(settings), readAll(example));
    // sdku.ini may hold a password: the folder and the copy are the owner's alone.
    EXPECT_EQ((QFile::permissions(folder) & 0x0077).toInt(), 0);
    EXPECT_EQ((QFile::permissions(settings) & 0x0077).toInt(), 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"sdku.ini"}) << "no partial copy left behind";

    // The user's own settings survive every later start, whatever the example says.
    writeFile(settings, "[Alias]\nSERVER_NAME=host=db1 dbname=register\n");
    writeFile(example, "[Alias]\nSERVER_NAME=changed\n");
    EXPECT_EQ(PreparePerUserStartFolder(folder, example), QString());
    EXPECT_EQ(readAll(settings), QByteArray("[Alias]\nSERVER_NAME=host=db1 dbname=register\n"));
}

TEST(PerUserFolder, MissingExampleAndBlockedFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Without an installed example the folder is still made; the defaults apply.
    const QString folder = QDir(root.path()).filePath("a/outage-register");
    EXPECT_EQ(PreparePerUserStartFolder(folder, QDir(root.path()).filePath("none.ini")), QString());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("sdku.ini")));

    // A file where the folder should be: a message, and the file is left alone.
    const QString blocked = QDir(root.path()).filePath("blocked");
    writeFile(blocked, "mine");
    EXPECT_TRUE(PreparePerUserStartFolder(blocked, {}).contains(blocked));
    EXPECT_EQ(readAll(blocked), QByteArray("mine"));
}

TEST(PerUserFolder, DesktopStartMakesItTheStartFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString previous = QDir::currentPath();
    {
        ScopedVariable dataHome("XDG_DATA_HOME", QDir(root.path()).filePath("data").toUtf8());
        ASSERT_TRUE(EnterPerUserStartFolder());
    }
    const QString entered = QDir::currentPath();
    QDir::setCurrent(previous);
    EXPECT_EQ(QFileInfo(entered).canonicalFilePath(),
              QFileInfo(QDir(root.path()).filePath("data/outage-register")).canonicalFilePath());
}
