// INI files with the behaviour of the Windows profile functions.

#include "platform/ini_file.h"

#include "platform/text_codec.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "qt_print.h"

namespace {

// Exercises IniFile on files written byte for byte into a fresh temporary folder. It covers lookup
// rules, integer and boolean reading, and writes that change only the needed lines. The fixture
// helpers default to the name sdku.ini, and readBytes gives an empty array rather than failing
// when the file is missing. Writes are compared with the exact expected bytes, so spacing, line
// ends and section order are part of what is checked. Windows-1251 input is read and saved back as
// UTF-8, and refused writes must leave the file as it was.
class IniFileTest : public testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("sdku.ini")) const { return dir_.filePath(name); }

    void writeBytes(const QByteArray& bytes, const QString& name = QStringLiteral("sdku.ini")) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray readBytes(const QString& name = QStringLiteral("sdku.ini")) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed, so each
    // test starts with an empty folder.
    QTemporaryDir dir_;
};

// The sample has a comment line, padded values, a trailing backslash and integers in several
// malformed forms. Its second section, [alias], differs from [Alias] only in case, which shows
// that the first section of a name wins.
const char kSample[] =
    "; servers of the register\n"
    "[Alias]\n"
    "Server = SERVER_OIK  \n"
    "User=dispatcher\n"
    "Folder=C:\\Temp\\\n"
    "\n"
    "[Mode]\n"
    "AutoConnect=1\n"
    "Count= 7 \n"
    "Broken=7x\n"
    "Empty=\n"
    "Negative=-3\n"
    "Huge=99999999999\n"
    "Word=yes\n"
    "Zero=0\n"
    "Two=2\n"
    "\n"
    "[alias]\n"
    "Server=SECOND\n";

TEST_F(IniFileTest, NamesAreCaseInsensitiveAndValuesTrimmed)
{
    writeBytes(kSample);
    const IniFile ini(path());
    EXPECT_EQ(ini.readString("ALIAS", "server"), "SERVER_OIK");  // the first section of the name wins
    EXPECT_EQ(ini.readString("alias", "USER"), "dispatcher");
    EXPECT_EQ(ini.readString("Alias", "Folder"), "C:\\Temp\\");  // no escapes
    EXPECT_EQ(ini.readString("Mode", "Empty", "default"), "");
    EXPECT_TRUE(ini.hasKey("mode", "empty"));
    // hasKey looks only in the named section, and a comment line never counts as a key.
    EXPECT_FALSE(ini.hasKey("Mode", "Server"));
    EXPECT_FALSE(ini.hasKey("Alias", "; servers of the register"));
}

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefault)
{
    writeBytes(kSample);
    const IniFile ini(path());
    const IniFile missing(path("absent.ini"));
    EXPECT_EQ(missing.readString("Alias", "Server", "SERVER_OIK"), "SERVER_OIK");
    // A missing file is no error for reads: each lookup gives the supplied default.
    EXPECT_EQ(missing.readInteger("Timer", "Interval", 1000), 1000);
    EXPECT_FALSE(missing.hasKey("Alias", "Server"));
    EXPECT_EQ(ini.readString("Nowhere", "Server", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("Alias", "Nothing", "dflt"), "dflt");
    EXPECT_EQ(ini.readInteger("Alias", "Nothing", 42), 42);
}

TEST_F(IniFileTest, OnlyWholeIntegersCount)
{
    writeBytes(kSample);
    const IniFile ini(path());
    const struct {
        const char* key;
        int expected;
    } cases[] = {
        {"AutoConnect", 1}, {"Count", 7}, {"Broken", -1}, {"Empty", -1}, {"Negative", -3},
        {"Huge", -1},       {"Word", -1}, {"Zero", 0},    {"Two", 2},
    };
    // Spaces around a number are allowed, as in Count. The values 7x, an empty value, a word and
    // 99999999999, which is beyond int range, all give the default -1.
    for (const auto& c : cases) EXPECT_EQ(ini.readInteger("Mode", c.key, -1), c.expected) << c.key;
}

TEST_F(IniFileTest, BooleansAreIntegers)
{
    writeBytes(kSample);
    const IniFile ini(path());
    // readBool reads an integer and takes any nonzero value as true, so Two is true; a value that
    // is not an integer gives the default.
    EXPECT_TRUE(ini.readBool("Mode", "AutoConnect", false));
    EXPECT_TRUE(ini.readBool("Mode", "Two", false));
    EXPECT_FALSE(ini.readBool("Mode", "Zero", true));
    EXPECT_TRUE(ini.readBool("Mode", "Word", true));  // not an integer: the default
    EXPECT_FALSE(ini.readBool("Mode", "Word", false));
}

TEST_F(IniFileTest, WritingAKeyKeepsEveryOtherLine)
{
    writeBytes(kSample);
    IniFile ini(path());
    // Names match without regard to case, and the rewritten line keeps the key as spelled in the
    // file but loses the old padding.
    ASSERT_TRUE(ini.writeString("mode", "COUNT", "8"));
    QByteArray expected(kSample);
    expected.replace("Count= 7 \n", "Count=8\n");
    EXPECT_EQ(readBytes(), expected);
    EXPECT_EQ(ini.readInteger("Mode", "Count", 0), 8);
}

TEST_F(IniFileTest, NewKeyGoesAfterTheLastLineOfItsSection)
{
    writeBytes(kSample);
    IniFile ini(path());
    // The new key goes into the first [Alias], after its last key line and before the blank line
    // that ends the section.
    ASSERT_TRUE(ini.writeInteger("ALIAS", "Port", 1521));
    QByteArray expected(kSample);
    expected.replace("Folder=C:\\Temp\\\n", "Folder=C:\\Temp\\\nPort=1521\n");
    EXPECT_EQ(readBytes(), expected);
}

TEST_F(IniFileTest, NewSectionIsAppended)
{
    writeBytes(kSample);
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString("Login", "Name", "Иванов"));
    // An appended section is preceded by a blank line and keeps the name as the caller gave it.
    EXPECT_EQ(readBytes(), QByteArray(kSample) + "\n[Login]\nName=Иванов\n");
    EXPECT_EQ(ini.readString("login", "name"), "Иванов");
}

TEST_F(IniFileTest, WritingCreatesAMissingFile)
{
    IniFile ini(path("Temp.tmp"));
    ASSERT_TRUE(ini.writeString("From_post", "Folder", "D:\\mail\\in"));
    ASSERT_TRUE(ini.writeString("From_post", "Done", "D:\\mail\\done"));
    // A new file gets no blank line before its first section, and keys stay in the order they were
    // written.
    EXPECT_EQ(readBytes("Temp.tmp"), "[From_post]\nFolder=D:\\mail\\in\nDone=D:\\mail\\done\n");
}

TEST_F(IniFileTest, WindowsLineEndsAndMissingFinalLineEndAreKept)
{
    writeBytes("[A]\r\nx=1\r\n\r\n[B]\r\ny=2");
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString("A", "x", "5"));
    // The changed line reuses the file's \r\n ending, and the missing final line end stays missing
    // while an untouched line is last.
    EXPECT_EQ(readBytes(), "[A]\r\nx=5\r\n\r\n[B]\r\ny=2");
    ASSERT_TRUE(ini.writeString("B", "z", "3"));
    // Appending after y=2 first ends that line with \r\n, and the new line also ends with \r\n.
    EXPECT_EQ(readBytes(), "[A]\r\nx=5\r\n\r\n[B]\r\ny=2\r\nz=3\r\n");
}

TEST_F(IniFileTest, Windows1251FileIsReadAndWrittenBackAsUtf8)
{
    const QString text = QStringLiteral("[Login]\nName=Петров\n[From_post]\nFolder=Почта\n");
    // The file starts in Windows-1251; after a write the whole file, untouched lines included, is
    // saved as UTF-8.
    writeBytes(encodeWindows1251(text));
    IniFile ini(path());
    EXPECT_EQ(ini.readString("login", "name"), "Петров");
    ASSERT_TRUE(ini.writeString("Login", "Name", "Сидоров"));
    EXPECT_EQ(readBytes(), QStringLiteral("[Login]\nName=Сидоров\n[From_post]\nFolder=Почта\n").toUtf8());
}

TEST_F(IniFileTest, FailedWriteLosesNothing)
{
    writeBytes(kSample);
    IniFile ini(path());
    QString error;
    // A value with a line break is refused before anything is written. So are a section name with
    // ']', a key with '=' and an empty key, each with error text set.
    EXPECT_FALSE(ini.writeString("Mode", "Count", "1\n[Evil]\nx=1", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ini.writeString("Mo]de", "Count", "1", &error));
    EXPECT_FALSE(ini.writeString("Mode", "Co=unt", "1", &error));
    EXPECT_FALSE(ini.writeString("Mode", "", "1", &error));
    EXPECT_EQ(readBytes(), QByteArray(kSample));

    // a path that exists but cannot be read as a file is not replaced
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.ini"));
    IniFile folder(path("folder.ini"));
    error.clear();
    // A directory under the file's name stays a directory rather than being replaced.
    EXPECT_FALSE(folder.writeString("A", "b", "c", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path("folder.ini")).isDir());

    // a folder that does not exist
    IniFile nowhere(dir_.filePath("no/such/folder/x.ini"));
    error.clear();
    // Writing does not create missing parent folders.
    EXPECT_FALSE(nowhere.writeString("A", "b", "c", &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
