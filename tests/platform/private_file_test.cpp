// Files written for one user: 0600 whatever the umask, and never written
// through a symbolic link planted under their name (Temp.tmp, sdku.ini).

#include "platform/private_file.h"

#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool isSymbolicLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A permissive umask for the length of a test, as a careless session has.
class PermissiveUmask {
public:
    PermissiveUmask() : old_(::umask(0)) {}
    ~PermissiveUmask() { ::umask(old_); }

private:
    mode_t old_;
};

class PrivateFileTest : public testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
    PermissiveUmask umask_;
};

TEST_F(PrivateFileTest, NewFilesAreForTheOwnerOnly)
{
    ASSERT_TRUE(ReplaceFileContents(path("a.xls"), "data", FileModeOnReplace::OwnerOnly));
    EXPECT_EQ(modeOf(path("a.xls")), 0600u);
    EXPECT_EQ(contents(path("a.xls")), "data");
    ASSERT_TRUE(ReplaceFileContents(path("sdku.ini"), "[Alias]\n", FileModeOnReplace::KeepExisting));
    EXPECT_EQ(modeOf(path("sdku.ini")), 0600u);
    ASSERT_TRUE(CreateOwnerOnlyFile(path("new.db")));
    EXPECT_EQ(modeOf(path("new.db")), 0600u);
    EXPECT_FALSE(CreateOwnerOnlyFile(path("new.db")));  // never over something there

    // An export replaces a file another program left readable; a setting
    // the administrator opened up stays as it was.
    writeBytes(path("old.xls"), "old");
    ::chmod(QFile::encodeName(path("old.xls")).constData(), 0644);
    ASSERT_TRUE(ReplaceFileContents(path("old.xls"), "new", FileModeOnReplace::OwnerOnly));
    EXPECT_EQ(modeOf(path("old.xls")), 0600u);
    ::chmod(QFile::encodeName(path("sdku.ini")).constData(), 0644);
    ASSERT_TRUE(ReplaceFileContents(path("sdku.ini"), "[Mode]\n", FileModeOnReplace::KeepExisting));
    EXPECT_EQ(modeOf(path("sdku.ini")), 0644u);
    EXPECT_EQ(contents(path("sdku.ini")), "[Mode]\n");
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 4);  // no partial files left
}

TEST_F(PrivateFileTest, PlantedSymbolicLinksAreNotFollowed)
{
    const QString target = path("victim.txt");
    writeBytes(target, "precious");
    for (const char* name : {"Temp.tmp", "sdku.ini"}) {
        SCOPED_TRACE(name);
        const QString planted = path(QLatin1String(name));
        ASSERT_TRUE(QFile::link(target, planted));
        QString error;
        EXPECT_FALSE(IniFile(planted).writeString(QStringLiteral("Login"), QStringLiteral("NAME"), "demo", &error));
        EXPECT_EQ(error, SymbolicLinkRefusalText(planted));
        EXPECT_TRUE(error.contains(QStringLiteral("символической ссылкой")));
        EXPECT_EQ(contents(target), "precious");
        EXPECT_TRUE(isSymbolicLink(planted));
    }
    // A link to where nothing is yet: nothing is created there either.
    const QString dangling = path("export.xls");
    ASSERT_TRUE(QFile::link(path("created-elsewhere"), dangling));
    EXPECT_FALSE(ReplaceFileContents(dangling, "rows", FileModeOnReplace::OwnerOnly));
    EXPECT_FALSE(CreateOwnerOnlyFile(dangling));
    EXPECT_FALSE(QFile::exists(path("created-elsewhere")));

    // A scratch file of the program's own is made afresh instead.
    const QString scratch = path("export.xlsx.part");
    ASSERT_TRUE(QFile::link(target, scratch));
    ASSERT_TRUE(RecreateOwnerOnlyFile(scratch));
    EXPECT_FALSE(isSymbolicLink(scratch));
    EXPECT_EQ(modeOf(scratch), 0600u);
    EXPECT_EQ(contents(target), "precious");
}

}  // namespace
