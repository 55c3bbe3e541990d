// The register program's own command-line options and its version.

#include "app/start_options.h"
#include "app/program_version.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

// Each case parses one argument list and checks the chosen action; desktopStart and
// firstProgramArgument are compared only when Run is expected, so the true in the "--desktop-start
// --version" case is never checked.
TEST(StartOptions, OptionsLeadAndTheRestIsTheProgramsOwn)
{
    using Action = StartOptions::Action;
    struct Case {
        QStringList arguments;
        Action action;
        bool desktopStart;
        // Index at which the program's own arguments begin: "--desktop-start demo/demo@X" gives 1,
        // and "-- --odd/name@X" also gives 1, because "--" is consumed.
        qsizetype firstProgramArgument;
    };
    const Case cases[] = {
        {{}, Action::Run, false, 0},
        {{"demo/demo@SERVER_OIK"}, Action::Run, false, 0},
        {{"--desktop-start"}, Action::Run, true, 1},
        {{"--desktop-start", "demo/demo@X"}, Action::Run, true, 1},
        {{"--version"}, Action::Version, false, 0},
        {{"--desktop-start", "--version"}, Action::Version, true, 0},
        {{"--help"}, Action::Help, false, 0},
        {{"-h", "--bogus"}, Action::Help, false, 0},
        {{"--bogus"}, Action::Refuse, false, 0},
        // After "--", and after the first parameter, everything is the login's.
        {{"--", "--odd/name@X"}, Action::Run, false, 1},
        {{"demo/demo@X", "--version"}, Action::Run, false, 0},
        {{"-platform", "offscreen"}, Action::Run, false, 0},  // Qt's own options pass on to Qt
    };
    for (const Case& c : cases) {
        const StartOptions options = ParseStartOptions(c.arguments);
        // The joined arguments label every failed expectation; the empty list gives an empty
        // label.
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(options.action, c.action) << what;
        if (c.action == Action::Run) {
            EXPECT_EQ(options.desktopStart, c.desktopStart) << what;
            EXPECT_EQ(options.firstProgramArgument, c.firstProgramArgument) << what;
        }
        // A refusal must name the first argument, here "--bogus", in its error text.
        if (c.action == Action::Refuse) EXPECT_TRUE(options.error.contains(c.arguments.first())) << what;
    }
}

TEST(StartOptions, HelpBeginsWithTheUsageLineTheManPageIsMadeFrom)
{
    const QString help = StartHelpText();
    // The text must begin with this line, trailing space included, before any options; each of the
    // three options must also appear somewhere.
    EXPECT_TRUE(help.startsWith(QStringLiteral("Использование: outage-register "))) << help.toStdString();
    for (const char* option : {"--desktop-start", "--help", "--version"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

TEST(ProgramVersion, MajorAndTwoDigitMinor)
{
    // One or more digits, a dot, then exactly two digits: "3.07" matches, "3.7" and "3.107" do
    // not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]{2}$")).match(ProgramVersion()).hasMatch())
        << ProgramVersion().toStdString();
    // The version line is the given name, a single space, then the version.
    EXPECT_EQ(VersionLine(QStringLiteral("outage-register")), QStringLiteral("outage-register ") + ProgramVersion());
}
