/*
 * Writes files with POSIX calls, so that file type, permissions and links are checked on the name
 * itself. ReplaceFileContents looks at the path with lstat, writes a unique temporary file beside
 * it, flushes it and renames it over the path. CreateOwnerOnlyFile makes a fresh file exclusively;
 * RecreateOwnerOnlyFile first removes whatever has the name. Each failure becomes one Russian
 * message built with the system's error text.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstdlib>

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

bool fail(QString* error, const QString& message)
{
    if (error) *error = message;
    return false;
}

QString systemError(int code) { return qt_error_string(code); }

QString writeFailure(const QString& path, int code)
{
    return QStringLiteral("Не удалось записать файл %1: %2").arg(path, systemError(code));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A short write goes on from where it stopped, and a write interrupted by a signal is
        // retried.
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += n;
    }
    return true;
}

}  // namespace

QString SymbolicLinkRefusalText(const QString& path)
{
    return QStringLiteral(
               "Файл %1 является символической ссылкой. Программа не пишет через ссылки: "
               "удалите ссылку, и файл будет создан заново.")
        .arg(path);
}

bool ReplaceFileContents(const QString& path, const QByteArray& bytes, FileModeOnReplace mode, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    mode_t permissions = kOwnerOnly;
    struct stat existing {};
    // lstat looks at the name itself, so a symbolic link is seen as a link and not as its target.
    if (::lstat(name.constData(), &existing) == 0) {
        if (S_ISLNK(existing.st_mode)) return fail(error, SymbolicLinkRefusalText(path));
        if (!S_ISREG(existing.st_mode))
            return fail(error, QStringLiteral("Не удалось записать файл %1: это не обычный файл").arg(path));
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits.
        if (mode == FileModeOnReplace::KeepExisting) permissions = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        // A missing file is fine, since a new one is made; any other lstat failure, such as
        // EACCES, stops the write.
        return fail(error, writeFailure(path, errno));
    }

    // mkostemp creates the new name exclusively, 0600.
    QByteArray partial = name + ".XXXXXX";
    // The six X's are replaced with a unique suffix; keeping the file in the same folder keeps the
    // rename within one file system.
    const int fd = ::mkostemp(partial.data(), O_CLOEXEC);
    if (fd < 0) return fail(error, writeFailure(path, errno));
    // fchmod sets the chosen mode before any byte is written, and fsync makes the contents durable
    // before the rename makes them visible.
    bool ok = ::fchmod(fd, permissions) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved before close can change it, so the reported cause is that of the step that
    // failed first.
    const int writeError = errno;
    ok = (::close(fd) == 0) && ok;
    // rename() replaces the name itself: a link planted meanwhile is replaced, not followed.
    if (ok && ::rename(partial.constData(), name.constData()) == 0) return true;
    // When every step before the rename succeeded, errno is the rename's own failure.
    const int code = ok ? errno : writeError;
    ::unlink(partial.constData());
    return fail(error, writeFailure(path, code));
}

bool CreateOwnerOnlyFile(const QString& path, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL with O_CREAT fails when anything already has the name, a link included, and
    // O_NOFOLLOW keeps the call from following one.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
    if (fd < 0) {
        struct stat existing {};
        // Only a link gets the link message; any other existing name reports the system error for
        // EEXIST.
        if (errno == EEXIST && ::lstat(name.constData(), &existing) == 0 && S_ISLNK(existing.st_mode))
            return fail(error, SymbolicLinkRefusalText(path));
        return fail(error, writeFailure(path, errno));
    }
    // The umask may have taken more than asked for; the owner needs both.
    const bool ok = ::fchmod(fd, kOwnerOnly) == 0;
    const int code = errno;
    ::close(fd);
    // A file that could not be given its mode is removed rather than left with other permissions.
    if (!ok) {
        ::unlink(name.constData());
        return fail(error, writeFailure(path, code));
    }
    return true;
}

bool RecreateOwnerOnlyFile(const QString& path, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    // A name that is already absent is not an error.
    if (::unlink(name.constData()) != 0 && errno != ENOENT) return fail(error, writeFailure(path, errno));
    return CreateOwnerOnlyFile(path, error);
}
