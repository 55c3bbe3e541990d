#pragma once
// The login given on the command line: "user/password@database".  The part
// after "@" names the database in the usual notation and is not used: the
// database comes from sdku.ini.

#include <QString>

struct CommandLineLogin {
    QString user;      // up to the first "/" (the whole parameter without one)
    QString password;  // after that "/", up to a further "/" or "@"
};

CommandLineLogin SplitCommandLineLogin(const QString& parameter);
