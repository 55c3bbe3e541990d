// Settings of the database module from sdku.ini in the start folder.

#include "session/session_state.h"
#include "db/db_test_support.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

struct SettingsCase {
    const char* name;
    const char* ini;  // nullptr: no sdku.ini at all
    bool twoServers;
    bool forceAutonomous;
    bool autoConnect;
    bool showDbErrors;
};

const SettingsCase kSettingsCases[] = {
    {"NoFile", nullptr, false, false, false, true},
    {"TwoServers", "[Mode]\nN_Server=2\n", true, false, false, true},
    {"NServer3IsOneServer", "[Mode]\nN_Server=3\n[Timer]\nAutoConnect=1\n", false, false, true, true},
    {"NServerNotANumber", "[Mode]\nN_Server=2x\n", false, false, false, true},
    {"CServer2", "[Mode]\nC_Server=2\n", false, true, false, true},
    {"CServer1", "[Mode]\nC_Server=1\n", false, false, false, true},
    {"Timer1OffReplacesTimerOn", "[Mode]\nN_Server=2\n[Timer]\nAutoConnect=1\n[Timer_1]\nAutoConnect=0\n", true, false,
     false, true},
    {"Timer1OnReplacesTimerOff", "[Mode]\nN_Server=2\n[Timer]\nAutoConnect=0\n[Timer_1]\nAutoConnect=1\n", true, false,
     true, true},
    {"MissingTimer1CountsAsOff", "[Mode]\nN_Server=2\n[Timer]\nAutoConnect=1\n", true, false, false, true},
    {"OneServerIgnoresTimer1", "[Timer]\nAutoConnect=0\n[Timer_1]\nAutoConnect=1\n", false, false, false, true},
    {"AnyNonZeroIntegerIsOn", "[timer]\nautoconnect=5\n", false, false, true, true},
    {"NonIntegerIsMissing", "[Timer]\nAutoConnect=yes\n", false, false, false, true},
    {"ShowDbErrorsOff", "[Mode]\nShowDbErrors=0\n", false, false, false, false},
};

class SettingsTest : public ::testing::TestWithParam<SettingsCase> {};

// Each case starts the module from a folder holding only its sdku.ini and compares four flags. For
// example, "N_Server=2x" is not a number, so one server is used; with two servers, [Timer_1]
// replaces [Timer] and counts as off when absent; lower-case section and key names are still read;
// "AutoConnect=yes" counts as missing; and ShowDbErrors is on unless set to 0.
TEST_P(SettingsTest, ModeAndTimerFlags)
{
    const SettingsCase& c = GetParam();
    StartFolder folder;
    if (c.ini) folder.writeIni(QString::fromUtf8(c.ini));
    const auto base = startModule(folder, false);
    EXPECT_EQ(base->TwoServers, c.twoServers);
    EXPECT_EQ(base->ForceAutonomous, c.forceAutonomous);
    EXPECT_EQ(base->AutoConnect, c.autoConnect);
    EXPECT_EQ(base->ShowDbErrors, c.showDbErrors);
    EXPECT_EQ(base->StartFolder(), folder.path());
    // The start folder also reaches the shared session state, whose temporary file is Temp.tmp in
    // that folder.
    EXPECT_EQ(session().StartFolder, folder.path());
    EXPECT_EQ(session().TempFile, folder.path() + "/Temp.tmp");
}

INSTANTIATE_TEST_SUITE_P(Ini, SettingsTest, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets an environment variable for the length of a scope.
class ScopedEnv {
public:
    // The old value is saved before the change, so the destructor can put it back; a null value
    // unsets the variable rather than setting it empty.
    ScopedEnv(const char* name, const char* value) : name_(name), had_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // Only a variable that was set beforehand is written back, even if its old value was empty;
    // otherwise it is unset again and not left behind as an empty string.
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    // Needed because qgetenv returns an empty array both for an unset variable and for one set to
    // empty.
    bool had_;
    QByteArray old_;
};

TEST(LogonSettings, DefaultsWithoutIniFile)
{
    // The variable is unset so that the empty default password can only come from the module
    // itself, not from the test machine's environment.
    const ScopedEnv noPassword(kDefaultPasswordVariable, nullptr);
    StartFolder folder;
    const auto base = startModule(folder, false);
    EXPECT_EQ(base->ADatabase.database(), "SERVER_OIK");
    EXPECT_EQ(base->ADatabase.user(), "USER_OIK");
    EXPECT_EQ(base->ADatabase.password(), "");
    // One server: the reserve session's values are not read.
    EXPECT_EQ(base->BDatabase.database(), "");
}

TEST(LogonSettings, PasswordComesFromIniOrEnvironment)
{
    struct Case {
        const char* env;
        const char* iniLine;
        const char* expected;
    } cases[] = {
        {nullptr, "", ""},
        {"from-environment", "", "from-environment"},
        {"from-environment", "PASSWORD_=from-ini\n", "from-ini"},
    };
    // Order of precedence: the environment variable supplies the password only when the [Alias]
    // section has no PASSWORD_ line; a PASSWORD_ line wins over it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const ScopedEnv env(kDefaultPasswordVariable, c.env);
        StartFolder folder;
        // The [Alias] header is written even when the case adds no line, so sdku.ini exists in
        // every case.
        folder.writeIni(QStringLiteral("[Alias]\n") + QString::fromUtf8(c.iniLine));
        const auto base = startModule(folder, false);
        EXPECT_EQ(base->ADatabase.password(), QString::fromUtf8(c.expected));
    }
}

TEST(LogonSettings, SectionSuffixesPickTheSession)
{
    StartFolder folder;
    // Section and key names match regardless of case: [ALIAS_1] and server_name fill the reserve
    // session, which is read only because N_Server=2.
    folder.writeIni(
        QStringLiteral("[Mode]\nN_Server=2\n"
                       "[Alias]\nSERVER_NAME=first\nUSER_NAME=user_a\nPASSWORD_=pa\n"
                       "[ALIAS_1]\nserver_name=second\nUSER_NAME=user_b\nPASSWORD_=pb\n"));
    const auto base = startModule(folder, false);
    EXPECT_EQ(base->ADatabase.database(), "first");
    EXPECT_EQ(base->ADatabase.user(), "user_a");
    EXPECT_EQ(base->ADatabase.password(), "pa");
    EXPECT_EQ(base->BDatabase.database(), "second");
    EXPECT_EQ(base->BDatabase.user(), "user_b");
    EXPECT_EQ(base->BDatabase.password(), "pb");
}

// A database name without a folder is a SQLite file in the start folder,
// with ".db" appended when it has no extension (the default SERVER_OIK too).
TEST(LogonSettings, RelativeSqliteNameIsAFileInTheStartFolder)
{
    TestDatabase db(Backend::Sqlite);
    // The copies below are of the file alone: what the open database keeps
    // in its write-ahead log goes into the file first.
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    struct Case {
        const char* ini;
        const char* file;
    } cases[] = {{"", "SERVER_OIK.db"}, {"[Alias]\nSERVER_NAME=register\n", "register.db"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        StartFolder folder;
        folder.writeIni(QString::fromUtf8(c.ini));
        // The checkpointed database file is copied under the name the module derives, e.g.
        // SERVER_NAME=register becomes register.db in the start folder.
        ASSERT_TRUE(QFile::copy(db.connectId(), folder.path() + "/" + c.file));
        const auto base = startModule(folder);
        EXPECT_TRUE(base->ADatabase.isLoggedOn());
        EXPECT_TRUE(base->MainAlive);
    }
}

TEST(LogonSettings, MissingSqliteFileIsAnUnreachableServer)
{
    StartFolder folder;
    // The folder has no sdku.ini and no SERVER_OIK.db, so the default name points at a file that
    // is not there.
    const auto base = startModule(folder);
    EXPECT_FALSE(base->ADatabase.isLoggedOn());
    EXPECT_FALSE(base->MainAlive);
    EXPECT_FALSE(base->MainWritable);
    // Failing to log on does not create an empty database file in its place.
    EXPECT_FALSE(QFile::exists(folder.path() + "/SERVER_OIK.db"));
}

}  // namespace
