// The command-line login's password kept out of the process's arguments.

#include "app/login_argument.h"
#include "app/start_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

// Each case wipes a writable copy in place, as argv memory would be altered. The result says
// whether a "/password" part was present.
TEST(LoginArgument, PasswordIsWipedFromTheArgumentInPlace)
{
    const struct {
        const char* argument;
        const char* left;
        bool hadPassword;
    } cases[] = {
        {"demo/secret@SERVER_OIK", "demo@SERVER_OIK", true},
        {"demo/secret", "demo", true},
        {"Иванов/пароль@db", "Иванов@db", true},
        {"demo@SERVER_OIK", "demo@SERVER_OIK", false},
        {"demo", "demo", false},
    };
    for (const auto& c : cases) {
        std::string buffer = c.argument;
        const size_t length = buffer.size();
        EXPECT_EQ(WipePasswordFromArgument(buffer.data()), c.hadPassword) << c.argument;
        EXPECT_STREQ(buffer.c_str(), c.left) << c.argument;
        // Nothing of the password stays anywhere in the argument's bytes.
        EXPECT_EQ(std::string(buffer.data(), length).find("secret"), std::string::npos) << c.argument;
        EXPECT_EQ(std::string(buffer.data(), length).find("пароль"), std::string::npos) << c.argument;
    }
}

TEST(LoginArgument, PasswordFromADescriptorJoinsTheLogin)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const char text[] = "пароль 1\nignored\n";
    // sizeof text - 1 leaves out the terminating null, so only the two lines reach the pipe.
    ASSERT_EQ(write(fds[1], text, sizeof text - 1), ssize_t(sizeof text - 1));
    close(fds[1]);
    // Only the first line becomes the password. The second call below fails because reading closed
    // the descriptor.
    const std::optional<QString> password = ReadPasswordFromDescriptor(fds[0]);
    ASSERT_TRUE(password);
    EXPECT_EQ(*password, QStringLiteral("пароль 1"));
    EXPECT_FALSE(ReadPasswordFromDescriptor(fds[0]));  // closed after reading

    // The password goes between the user and "@", replacing any password already there; with no
    // "@" it is appended.
    EXPECT_EQ(LoginWithPassword(QStringLiteral("demo@SERVER_OIK"), QStringLiteral("p")),
              QStringLiteral("demo/p@SERVER_OIK"));
    EXPECT_EQ(LoginWithPassword(QStringLiteral("demo/old@X"), QStringLiteral("p")), QStringLiteral("demo/p@X"));
    EXPECT_EQ(LoginWithPassword(QStringLiteral("demo"), QStringLiteral("p")), QStringLiteral("demo/p"));
}

TEST(LoginArgument, PasswordDescriptorOption)
{
    // "--password-fd N" comes before the login, so the program's own arguments start at index 2. A
    // missing or non-numeric descriptor, or a missing login, is refused.
    const StartOptions given = ParseStartOptions({"--password-fd", "3", "demo@X"});
    EXPECT_EQ(given.action, StartOptions::Action::Run);
    EXPECT_EQ(given.passwordFd, 3);
    EXPECT_EQ(given.firstProgramArgument, 2);
    for (const QStringList& bad :
         {QStringList{"--password-fd"}, QStringList{"--password-fd", "x", "demo@X"}, QStringList{"--password-fd", "3"}})
        EXPECT_EQ(ParseStartOptions(bad).action, StartOptions::Action::Refuse) << bad.join(' ').toStdString();
}
