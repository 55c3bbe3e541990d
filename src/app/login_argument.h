#pragma once
// The command-line login "user/password@database" without its password in
// the process's arguments: other users of the machine read those (ps,
// /proc/PID/cmdline).  The password is taken into the program's memory and
// wiped from the argument at once; --password-fd N reads it from a file
// descriptor instead (a pipe from the starting script), so that it is never
// an argument at all.

#include <QString>
#include <optional>

// The password on the first line of the descriptor (read to the end or to
// the first line break, at most 4 KiB), which is then closed.  Nothing when
// it cannot be read.
std::optional<QString> ReadPasswordFromDescriptor(int fd);

// The login parameter with the password put in: "user@db" + "secret" gives
// "user/secret@db"; a "user/old@db" gets the new password.
QString LoginWithPassword(const QString& parameter, const QString& password);

// Overwrites the argument in place so that only "user@database" stays of it
// (the rest of its bytes zeroed).  Returns whether it held a password.
bool WipePasswordFromArgument(char* argument);
