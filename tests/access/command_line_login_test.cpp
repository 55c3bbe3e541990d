// Splitting the command-line login "user/password@database".

#include "access/command_line_login.h"

#include <gtest/gtest.h>

TEST(CommandLineLogin, Split)
{
    struct Case {
        const char* parameter;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"demo/demo@SERVER_OIK", "demo", "demo"},
        {"demo", "demo", ""},               // no "/": the whole parameter is the name
        {"demo@SERVER_OIK", "demo", ""},    // no "/": the name up to "@", the dialog asks for the password
        {"demo/secret", "demo", "secret"},  // no "@"
        {"demo/@SERVER", "demo", ""},
        {"/pwd@X", "", "pwd"},
        {"a/b/c@d", "a", "b"},  // a second "/" ends the password
        {"demo/", "demo", ""},
        {"", "", ""},
        {"Иванов/пароль@SERVER_OIK", "Иванов", "пароль"},
    };
    for (const Case& c : cases) {
        const CommandLineLogin login = SplitCommandLineLogin(QString::fromUtf8(c.parameter));
        EXPECT_EQ(login.user, QString::fromUtf8(c.user)) << c.parameter;
        EXPECT_EQ(login.password, QString::fromUtf8(c.password)) << c.parameter;
    }
}
