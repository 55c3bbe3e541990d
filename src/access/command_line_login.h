#pragma once
// The login given on the command line: "user/password@database".  The part
// after "@" names the database in the usual notation and is not used: the
// database comes from sdku.ini.

#include <QString>

struct CommandLineLogin {
    QString user;              // up to the first "/" (without one: up to "@", or the whole parameter)
    QString password;          // after that "/", up to a further "/" or "@"
    bool hasPassword = false;  // there was a "/": without one the dialog asks for the password
};

CommandLineLogin SplitCommandLineLogin(const QString& parameter);
