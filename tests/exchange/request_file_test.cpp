// Request files (".cut"): the key rules, conversions, control characters and
// the keeping of what was read before a failing line.

#include "exchange/request_file.h"
#include "exchange/mail_folder_setting.h"

#include "qt_printers.h"

#include "session/session_state.h"
#include "platform/day_date.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A file in the source tree's tests/fixtures folder; OUTAGE_SOURCE_DIR is a string literal pasted
// in front.
QString fixture(const char* name)
{
    return QStringLiteral(OUTAGE_SOURCE_DIR "/tests/fixtures/") + QString::fromLatin1(name);
}

// Dereferences the parsed time without checking, so callers pass only valid times such as "07:45"
// or "18:30:15".
DayDate timeOf(const char* text) { return *day_date::parseTime(QString::fromLatin1(text)); }

// Writes text as a Windows-1251 request file and imports it into record.
bool importText(const QString& text, Undersupply& record, QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("request.cut"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Encoded as Windows-1251 bytes, so each case's text reaches the importer in that code page.
    file.write(encodeWindows1251(text));
    file.close();
    QString error;
    const bool ok = ImportRequestFile(path, record, &error);
    // A failed import must give exactly the generic read error; a successful one must leave error
    // empty.
    EXPECT_EQ(error, ok ? QString() : QStringLiteral("Ошибка чтения файла заявки"));
    return ok;
}

// Both fixtures hold the same content in two encodings; every field must come out equal.
TEST(RequestFile, FullFileInWindows1251AndUtf8GivesTheSameRecord)
{
    for (const char* name : {"request_full_1251.cut", "request_full_utf8.cut"}) {
        SCOPED_TRACE(name);
        Undersupply r;
        QString error;
        ASSERT_TRUE(ImportRequestFile(fixture(name), r, &error)) << error.toStdString();
        EXPECT_EQ(r.SenderName.str(), QStringLiteral("Иванов-Петровск"));  // cut to 15
        EXPECT_EQ(r.Species, 2);
        // Cut to 15 characters, like the sender name: "Северные электр" is exactly 15.
        EXPECT_EQ(r.ResGroupName.str(), QStringLiteral("Северные электр"));
        EXPECT_EQ(r.ResName.str(), QStringLiteral("Южный РЭС"));
        EXPECT_EQ(r.DateOff, day_date::fromParts(2024, 3, 14));
        EXPECT_DOUBLE_EQ(r.TimeOff, timeOf("07:45"));
        EXPECT_EQ(r.DateOn, day_date::fromParts(2024, 3, 15));
        EXPECT_DOUBLE_EQ(r.TimeOn, timeOf("18:30:15"));
        EXPECT_DOUBLE_EQ(r.PowerNotGiven, 12.75);
        EXPECT_EQ(r.PodstText, QStringLiteral("ПС Южная#Т-1#"));
        EXPECT_EQ(r.RpTpText, QStringLiteral("РП-3#"));
        EXPECT_EQ(r.FiderText, QStringLiteral("Ф-12 «Заречье»#"));
        EXPECT_EQ(r.RegionText, QStringLiteral("пос. Ёлкино, ул. Щорса#"));
        EXPECT_EQ(r.ReasonText, QStringLiteral("Гроза: обрыв провода  "));  // trailing blanks kept
    }
}

// Each case: the file's text, whether it reads without error, and a check of
// the record that the import leaves (started from a record with species 4
// and the RES «Старый»).
struct Case {
    const char* what;
    QString text;
    bool ok;
    std::function<void(const Undersupply&)> check;
};

TEST(RequestFile, KeyRulesConversionsAndFailures)
{
    // Each case checks both the return value and which fields the file changed; fields it never
    // set still hold the starting species 4 and RES "Старый".
    const std::vector<Case> cases = {
        {"RES name kept whole up to 12 characters", QStringLiteral("res: Южный РЭС\n"), true,
         [](const Undersupply& r) { EXPECT_EQ(r.ResName.str(), QStringLiteral("Южный РЭС")); }},
        {"longer RES name cut, not rejected", QStringLiteral("res: Новоалександровский\n"), true,
         [](const Undersupply& r) { EXPECT_EQ(r.ResName.str(), QStringLiteral("Новоалександ")); }},
        {"empty date is no date", QStringLiteral("dt_otkl: \nvr_otkl: \n"), true,
         [](const Undersupply& r) {
             EXPECT_EQ(r.DateOff, 0);
             EXPECT_EQ(r.TimeOff, 0);
         }},
        {"empty undersupply is an error", QStringLiteral("res: Южный РЭС\nnedootp: \nps: ПС\n"), false,
         [](const Undersupply& r) {
             // The import stops at the failing line: what came before stays in the record, and
             // what follows is never read.
             EXPECT_EQ(r.ResName.str(), QStringLiteral("Южный РЭС"));  // read before the failure
             EXPECT_EQ(r.PodstText, QString());                        // after it: not read
         }},
        {"malformed undersupply", QStringLiteral("nedootp: 12,5 МВт\n"), false,
         [](const Undersupply& r) { EXPECT_EQ(r.PowerNotGiven, 0); }},
        // The form's amount field drops the sign: the amount would come out positive.
        {"negative undersupply", QStringLiteral("nedootp: -12,5\nps: ПС\n"), false,
         [](const Undersupply& r) {
             EXPECT_EQ(r.PowerNotGiven, 0);
             EXPECT_EQ(r.PodstText, QString());
         }},
        {"zero undersupply is an amount", QStringLiteral("nedootp: 0\n"), true,
         [](const Undersupply& r) { EXPECT_EQ(r.PowerNotGiven, 0); }},
        {"keys are case-sensitive and need the blank after the colon",
         QStringLiteral("Species: 2\nspecies:3\nRES: Другой\n"), true,
         [](const Undersupply& r) {
             // None of the three lines matches a key exactly ("Species", "species:3" with no
             // blank, "RES"), so the starting values stay.
             EXPECT_EQ(r.Species, 4);
             EXPECT_EQ(r.ResName.str(), QStringLiteral("Старый"));
         }},
        {"only the first \": \" splits", QStringLiteral("ps: ПС-35 Южная: ввод 2\n"), true,
         [](const Undersupply& r) { EXPECT_EQ(r.PodstText, QStringLiteral("ПС-35 Южная: ввод 2")); }},
        {"species beyond the pages is stored", QStringLiteral("species: 7"), true,
         [](const Undersupply& r) { EXPECT_EQ(r.Species, 7); }},
        {"species that is not an integer", QStringLiteral("rp: РП\nspecies: 2a\nres: Новый\n"), false,
         [](const Undersupply& r) {
             // The failing species line leaves 4 in place; the rp line before it is applied and
             // the res line after it is not.
             EXPECT_EQ(r.Species, 4);
             EXPECT_EQ(r.RpTpText, QStringLiteral("РП"));
             EXPECT_EQ(r.ResName.str(), QStringLiteral("Старый"));
         }},
        {"impossible date", QStringLiteral("dt_vkl: 31.02.2024\n"), false,
         [](const Undersupply& r) { EXPECT_EQ(r.DateOn, 0); }},
        {"hour beyond 23", QStringLiteral("vr_vkl: 24:10\n"), false,
         [](const Undersupply& r) { EXPECT_EQ(r.TimeOn, 0); }},
        {"a later occurrence overwrites", QStringLiteral("fd: первый\nfd: второй\n"), true,
         [](const Undersupply& r) { EXPECT_EQ(r.FiderText, QStringLiteral("второй")); }},
        {"indentation, tabs, control characters and empty lines before lines",
         QStringLiteral("\r\n\r\n   \t\x01\x1F  rn: район  \n\n\t\tprich: причина\n"), true,
         [](const Undersupply& r) {
             // Leading blanks, tabs and control characters are dropped; trailing blanks are kept.
             EXPECT_EQ(r.RegionText, QStringLiteral("район  "));
             EXPECT_EQ(r.ReasonText, QStringLiteral("причина"));
         }},
        {"code 26 before a line ends the file", QStringLiteral("rn: район\n\x1A\nprich: причина\n"), true,
         [](const Undersupply& r) {
             // Code 26 ends the reading at that point without an error.
             EXPECT_EQ(r.RegionText, QStringLiteral("район"));
             EXPECT_EQ(r.ReasonText, QString());
         }},
        {"lines without a key are skipped", QStringLiteral("Заявка на отключение\nfamily: Петров\n"), true,
         [](const Undersupply& r) { EXPECT_EQ(r.SenderName.str(), QStringLiteral("Петров")); }},
        {"empty file", QString(), true, [](const Undersupply& r) { EXPECT_EQ(r.Species, 4); }},
    };
    // Each case gets its own folder and record, so nothing carries over from the previous one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        Undersupply r;
        r.Species = 4;
        r.ResName = QStringLiteral("Старый");
        EXPECT_EQ(importText(c.text, r, dir), c.ok);
        c.check(r);
    }
}

TEST(RequestFile, MissingFileIsAnError)
{
    Undersupply r;
    QString error;
    // A path that cannot be opened gives the same generic read error as a malformed file.
    EXPECT_FALSE(ImportRequestFile(QStringLiteral("/nonexistent/a.cut"), r, &error));
    EXPECT_EQ(error, QStringLiteral("Ошибка чтения файла заявки"));
}

TEST(RequestFile, FileOverOneMegabyteIsRefusedUnread)
{
    QTemporaryDir dir;
    // A file of 2 GB that takes no disk: read whole it would need that much memory.
    const QString huge = dir.filePath(QStringLiteral("huge.cut"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("species: 2\r\nprich: ");
        // qint64 keeps 2 * 1024 * 1024 * 1024 = 2147483648 from overflowing int; the error text
        // names this path, and nothing of the file may be applied.
        ASSERT_TRUE(file.resize(qint64(2) * 1024 * 1024 * 1024));
    }
    Undersupply r;
    r.Species = 4;
    QString error;
    EXPECT_FALSE(ImportRequestFile(huge, r, &error));
    EXPECT_EQ(error, RequestFileTooLargeText(huge));
    EXPECT_EQ(r.Species, 4);  // nothing of it applied

    // One megabyte exactly is still a request file.
    const QString limit = dir.filePath(QStringLiteral("limit.cut"));
    {
        QFile file(limit);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes = "species: 2\r\n";
        // Pads with blanks to exactly kRequestFileLimit bytes; the blank line after the species
        // line holds no key, so only species is applied.
        bytes += QByteArray(kRequestFileLimit - bytes.size(), ' ');
        file.write(bytes);
    }
    // The same record, still at 4 after the refused file, now gets species 2.
    EXPECT_TRUE(ImportRequestFile(limit, r, &error)) << error.toStdString();
    EXPECT_EQ(r.Species, 2);
}

TEST(RequestFile, TextLongerThanItsColumnIsRefusedWithItsKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.cut"));
    // Written as UTF-8, where each of these letters takes two bytes, so ps sits exactly at the
    // limit only if it is counted in characters.
    const QString fits = QString(kRequestTextLimit, QChar(u'ж'));  // characters, not bytes
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // ps at the limit, family after it, prich one character over, and rn after the failing
        // line.
        file.write(("ps: " + fits + "\r\nfamily: Иванов\r\nprich: " + fits + "ж\r\nrn: Лесной\r\n").toUtf8());
    }
    Undersupply r;
    QString error;
    EXPECT_FALSE(ImportRequestFile(path, r, &error));
    EXPECT_EQ(error, RequestTextTooLongText(QStringLiteral("prich")));
    EXPECT_TRUE(error.contains(QStringLiteral("длиннее 1000 символов"))) << error.toStdString();
    EXPECT_EQ(r.PodstText, fits);  // the lines before it stay applied
    EXPECT_EQ(r.SenderName.str(), QStringLiteral("Иванов"));
    EXPECT_TRUE(r.ReasonText.isEmpty());
    EXPECT_TRUE(r.RegionText.isEmpty());  // and those after it are not read
}

TEST(RequestFile, FolderPartOfTheChosenFile)
{
    // The expected folder is the part before the file name without its last slash, except the root
    // and the doubled slash, which keep theirs; a bare file name has no folder.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("/home/d/Заявки/a.cut"), QStringLiteral("/home/d/Заявки")},
        {QStringLiteral("/a.cut"), QStringLiteral("/")},
        {QStringLiteral("/home/d//a.cut"), QStringLiteral("/home/d//")},  // as the designed rule has it
        {QStringLiteral("a.cut"), QString()},
    };
    for (const auto& [path, folder] : cases) EXPECT_EQ(RequestFolderPart(path), folder) << path.toStdString();
}

TEST(RequestFile, MailFolderSettingReadsPlanParamAndWritesKestrunDir)
{
    QTemporaryDir dir;
    // The test changes the session's work folder and the process's current directory; both are put
    // back at the end.
    const QString previousFolder = session().WorkFolder;
    const QString previousCurrent = QDir::currentPath();
    session().WorkFolder = dir.path();
    // Temp.tmp in the work folder is the settings file MailFolderSetting reads and writes.
    const QString temp = dir.filePath(QStringLiteral("Temp.tmp"));

    EXPECT_EQ(MailFolderSetting(QStringLiteral("read")), QString());  // no file yet
    // Writing stores the folder under From_post / Kestrun_dir and returns empty.
    EXPECT_EQ(MailFolderSetting(QStringLiteral("write"), QStringLiteral("/home/d/Заявки")), QString());
    EXPECT_EQ(IniFile(temp).readString(QStringLiteral("From_post"), QStringLiteral("Kestrun_dir")),
              QStringLiteral("/home/d/Заявки"));
    // Reading looks up PLAN_PARAM, so the value just written under Kestrun_dir is not returned.
    EXPECT_EQ(MailFolderSetting(QStringLiteral("read")), QString());  // a different key

    // An unrelated entry that must survive the later calls.
    IniFile(temp).writeString(QStringLiteral("Login"), QStringLiteral("NAME"), QStringLiteral("Иванов"));
    IniFile(temp).writeString(QStringLiteral("from_post"), QStringLiteral("PLAN_PARAM"),
                              QStringLiteral("/var/mail/cut"));
    // Moving to the root first shows that reading switches the current directory back to the work
    // folder.
    QDir::setCurrent(QDir::rootPath());
    EXPECT_EQ(MailFolderSetting(QStringLiteral("read")), QStringLiteral("/var/mail/cut"));
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());  // the work folder again
    // An action other than read or write returns empty and, as the next check shows, leaves the
    // Login entry in place.
    EXPECT_EQ(MailFolderSetting(QStringLiteral("other"), QStringLiteral("x")), QString());
    EXPECT_EQ(IniFile(temp).readString(QStringLiteral("Login"), QStringLiteral("NAME")), QStringLiteral("Иванов"));

    session().WorkFolder = previousFolder;
    QDir::setCurrent(previousCurrent);
}

}  // namespace
