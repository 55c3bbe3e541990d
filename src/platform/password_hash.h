#pragma once
// Passwords kept by the program itself (the SQLite user table, and the
// PostgreSQL one in the shared-account mode) are stored only as libsodium's
// Argon2id strings: salted, slow, with their own parameters, so that a copy
// of the table gives no password away.

#include <QString>

// The Argon2id string of a password ("$argon2id$v=19$m=...").  Throws
// std::runtime_error when the library cannot make one (out of memory).
QString HashPassword(const QString& password);

// Whether a stored value is such a string.
bool IsPasswordHash(const QString& stored);

// Whether a typed password fits the stored hash.  A stored value that is not
// a hash admits nothing.
bool PasswordMatchesHash(const QString& stored, const QString& typed);
