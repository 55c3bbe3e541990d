/*
 * Reads a password from a descriptor, splices a password into a login parameter, and strips one
 * from a raw argument in place; main calls them in that order.
 */
#include "app/login_argument.h"

#include <unistd.h>

#include <cstring>

std::optional<QString> ReadPasswordFromDescriptor(int fd)
{
    QByteArray bytes;
    char chunk[256];
    bool failed = false;
    // Stops at the first line break, at end of input, or once about 4 KiB are held; a read error
    // discards whatever was read.
    while (bytes.size() < 4096 && !bytes.contains('\n')) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0) break;
        if (got < 0) {
            failed = true;
            break;
        }
        bytes.append(chunk, got);
    }
    ::close(fd);
    std::memset(chunk, 0, sizeof chunk);
    if (failed) return std::nullopt;
    const qsizetype end = bytes.indexOf('\n');
    QByteArray line = end < 0 ? bytes : bytes.left(end);
    if (line.endsWith('\r')) line.chop(1);
    const QString password = QString::fromUtf8(line);
    // Both buffers that held the password are zeroed once the string has been built.
    bytes.fill('\0');
    line.fill('\0');
    return password;
}

QString LoginWithPassword(const QString& parameter, const QString& password)
{
    const qsizetype at = parameter.indexOf(QLatin1Char('@'));
    const QString head = at < 0 ? parameter : parameter.left(at);
    const QString tail = at < 0 ? QString() : parameter.mid(at);
    const qsizetype slash = head.indexOf(QLatin1Char('/'));
    return (slash < 0 ? head : head.left(slash)) + QLatin1Char('/') + password + tail;
}

bool WipePasswordFromArgument(char* argument)
{
    const size_t length = std::strlen(argument);
    char* slash = std::strchr(argument, '/');
    if (!slash) return false;
    char* at = std::strchr(slash, '@');
    // "user/password@db" becomes "user@db": the tail moves over the password.
    const size_t tail = at ? std::strlen(at) : 0;
    if (at) std::memmove(slash, at, tail);
    // For "u/pw@db" (7 bytes), "@db" moves onto the slash to give "u@db", then the 3 bytes from
    // index 4 on are zeroed. Without '@' the tail is empty and everything from the slash is
    // zeroed, leaving "u".
    std::memset(slash + tail, 0, length - static_cast<size_t>(slash - argument) - tail);
    return true;
}
