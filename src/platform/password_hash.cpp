/*
 * Hashes and checks passwords with libsodium's Argon2id string form, initialising the library on
 * first use. The UTF-8 copy of each password is zeroed after it is hashed or checked.
 */
#include "platform/password_hash.h"

#include <sodium.h>

#include <stdexcept>

namespace {

void initialise()
{
    // The function-local static runs sodium_init once, thread-safely, and remembers a failure, so
    // every later call throws too.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium cannot be initialised");
}

}  // namespace

QString HashPassword(const QString& password)
{
    initialise();
    QByteArray utf8 = password.toUtf8();
    char hashed[crypto_pwhash_STRBYTES];
    const int result = crypto_pwhash_str(hashed, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                                         crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    if (result != 0) throw std::runtime_error("the password hash cannot be computed (out of memory)");
    // The Argon2id string is plain ASCII, so Latin-1 decoding keeps it unchanged.
    return QString::fromLatin1(hashed);
}

bool IsPasswordHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2id$")); }

bool PasswordMatchesHash(const QString& stored, const QString& typed)
{
    // A stored string of crypto_pwhash_STRBYTES characters or more is rejected without calling the
    // library.
    if (!IsPasswordHash(stored) || stored.size() >= crypto_pwhash_STRBYTES) return false;
    initialise();
    const QByteArray hash = stored.toLatin1();
    QByteArray utf8 = typed.toUtf8();
    const bool matches =
        crypto_pwhash_str_verify(hash.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size())) == 0;
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    return matches;
}
