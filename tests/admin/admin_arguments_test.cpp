// The admin tool's command line: help, and one clear line on stderr with a
// non-zero exit for every bad argument, before anything is touched.
#include "admin/admin_process.h"
#include "app/program_version.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

namespace {

// One call the tool must reject: its arguments, a piece of text the single stderr line must
// contain, and the exit code. The cases below use 2 when the arguments themselves are wrong and 1
// when they are well formed but the database or folder they name does not exist.
struct BadCall {
    QStringList args;
    const char* expected;  // part of the error line
    int exitCode;
};

TEST(AdminArguments, BadCallsGiveOneErrorLineAndTouchNothing)
{
    // Every field "user add" needs apart from --level, appended to the two --level cases so that
    // the missing or out-of-range level is the only fault in the call.
    const QStringList user = {"--tabnum", "7", "--login", "ivanov", "--name", "Иванов И. И."};
    // The order inside a case matters: in "--main --ro 0" the option that follows --main is
    // reported as a missing value and is not taken as the value of --main.
    const std::vector<BadCall> cases = {
        {{}, "no command", 2},
        {{"frobnicate"}, "unknown command 'frobnicate'", 2},
        {{"user"}, "user add", 2},
        {{"user", "remove", "a.db"}, "user disable", 2},
        {{"init"}, "missing DATABASE", 2},
        {{"init", "a.db", "b.db"}, "unexpected argument 'b.db'", 2},
        {{"init", "a.db", "--main"}, "--main needs a value", 2},
        {{"init", "a.db", "--main", "--ro", "0"}, "--main needs a value", 2},
        {{"init", "a.db", "--main", "3"}, "--main must be an integer from 0 to 2", 2},
        {{"init", "a.db", "--second", "x"}, "--second must be an integer", 2},
        {{"init", "a.db", "--ro", "1.5"}, "--ro must be an integer", 2},
        {{"init", "a.db", "--bogus"}, "unknown option --bogus", 2},
        {{"init", "a.db", "-f"}, "unknown option -f", 2},
        {{"init", "a.db", "--force=yes"}, "--force takes no value", 2},
        {{"init", "a.db", "--ro", "1", "--ro", "0"}, "--ro given twice", 2},
        {{"init", "a.db", "--password", "x"}, "unknown option --password", 2},
        {QStringList{"user", "add", "a.db"} + user, "missing --level", 2},
        {QStringList{"user", "add", "a.db", "--level", "5"} + user, "--level must be an integer from 1 to 4", 2},
        {{"user", "add", "a.db", "--level", "1", "--tabnum", "0", "--login", "x", "--name", "X"}, "--tabnum", 2},
        {{"user", "add", "a.db", "--level", "1", "--tabnum", "1", "--login", " ", "--name", "X"},
         "--login must not",
         2},
        {{"user", "disable", "a.db"}, "missing --tabnum", 2},
        {{"srv", "set", "a.db"}, "at least one of", 2},
        {{"srv", "set", "a.db", "--main", "-1"}, "--main must be an integer", 2},
        {{"demo", "a.db"}, "missing --outages", 2},
        {{"demo", "a.db", "--outages", "-5"}, "--outages must be an integer", 2},
        {{"demo", "a.db", "--outages", "many"}, "--outages must be an integer", 2},
        {{"demo", "a.db", "--outages", "5"}, "does not exist", 1},
        {{"srv", "set", "a.db", "--ro", "1"}, "does not exist", 1},
        {{"init", "no-such-folder/a.db"}, "no-such-folder", 1},
    };
    // One folder serves all cases and is never emptied between them, so a file left by one case
    // also fails the emptiness check of every later case.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const BadCall& bad : cases) {
        // Labels any failure with the joined arguments, so a failing check can be traced to its
        // case among the many in the loop.
        SCOPED_TRACE(bad.args.join(QLatin1Char(' ')).toStdString());
        const AdminResult result = runAdmin(bad.args, {}, folder.path());
        EXPECT_EQ(result.exitCode, bad.exitCode);
        EXPECT_TRUE(isOneErrorLine(result.err)) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(bad.expected))) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        // Runs after every case, so each rejected call, including those that exit with 1 after
        // reaching the database, is shown to create nothing.
        EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "a bad call left a file behind";
    }
}

TEST(AdminArguments, HelpDescribesEveryCommandAndItsOptions)
{
    // Top-level help goes to stdout with exit 0 and an empty stderr. It must name each command,
    // with its DATABASE placeholder where one is listed.
    const AdminResult tool = runAdmin({"--help"});
    EXPECT_EQ(tool.exitCode, 0);
    EXPECT_TRUE(tool.err.isEmpty());
    for (const char* command : {"init DATABASE", "user add DATABASE", "user disable", "user enable", "srv set", "demo"})
        EXPECT_TRUE(tool.out.contains(QLatin1String(command))) << command;

    const AdminResult userAdd = runAdmin({"user", "add", "--help"});
    EXPECT_EQ(userAdd.exitCode, 0);
    // Help for a single subcommand is checked too: it must show the option forms, the optional
    // --password-stdin flag and the environment variable name.
    for (const char* option :
         {"--tabnum N", "--login NAME", "--level 1..4", "[--password-stdin]", "OUTAGE_DB_PASSWORD"})
        EXPECT_TRUE(userAdd.out.contains(QLatin1String(option))) << option;
}

TEST(AdminArguments, VersionIsTheProgramsVersion)
{
    const AdminResult tool = runAdmin({"--version"});
    EXPECT_EQ(tool.exitCode, 0);
    // The whole stdout must be the shared version line for this tool name plus exactly one
    // newline; any extra output fails the comparison.
    EXPECT_EQ(tool.out, VersionLine(QStringLiteral("outage-admin")) + QLatin1Char('\n'));
    EXPECT_TRUE(tool.err.isEmpty());
}

}  // namespace
