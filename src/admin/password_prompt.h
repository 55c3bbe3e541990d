#pragma once
// Reading a new user's password.  There is no default password: it is typed
// at the terminal (without echo, twice) or given as the first line of
// standard input (--password-stdin), and it must not be empty, since an
// empty password would be stored as NULL and admit an empty login.

#include <QString>

// Throws AdminFailure when no password can be read or the two entries differ.
QString readNewPassword(bool fromStandardInput, const QString& loginName);
