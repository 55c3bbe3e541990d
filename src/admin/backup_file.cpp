/*
 * Implements PendingFile. The constructor checks the target and creates an empty temporary file
 * beside it, and other code writes to path(). publish() then fsyncs that file, renames it onto the
 * final name and fsyncs the folder, so that the rename itself is on the disk. Until the rename
 * succeeds, QTemporaryFile's auto-removal deletes the temporary file when the PendingFile is
 * destroyed, also when an exception unwinds the caller.
 */
#include "admin/backup_file.h"

#include "admin/admin_command.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// This reads errno, so it must be called before any other call can change it.
QString systemMessage() { return QString::fromLocal8Bit(std::strerror(errno)); }

void syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) throw AdminFailure(QStringLiteral("cannot open '%1': %2").arg(path, systemMessage()));
    const bool synced = ::fsync(fd) == 0;
    // The message is taken before close, which may set errno itself.
    const QString message = synced ? QString() : systemMessage();
    ::close(fd);
    if (!synced) throw AdminFailure(QStringLiteral("cannot write '%1' to the disk: %2").arg(path, message));
}

}  // namespace

PendingFile::PendingFile(const QString& finalPath, bool replacing)
    : finalPath_(QDir::cleanPath(QDir::current().absoluteFilePath(finalPath)))
{
    const QFileInfo target(finalPath_);
    if (!target.dir().exists()) throw AdminFailure(QStringLiteral("the folder of '%1' does not exist").arg(finalPath_));
    if (target.isDir()) throw AdminFailure(QStringLiteral("'%1' is a folder").arg(finalPath_));
    // With replacing, the old file stays untouched until the rename in publish() replaces it.
    if (target.exists() && !replacing)
        throw AdminFailure(QStringLiteral("'%1' exists; nothing changed (--force replaces it)").arg(finalPath_));
    // A hidden name in the same folder: the rename stays on one file system.
    file_ = std::make_unique<QTemporaryFile>(
        target.dir().filePath(QStringLiteral(".%1.XXXXXX.partial").arg(target.fileName())));
    if (!file_->open())
        throw AdminFailure(QStringLiteral("cannot create a file in '%1': %2").arg(target.path(), file_->errorString()));
    // Closed at once: the file only reserves the name, and the writers open path() themselves.
    file_->close();
}

PendingFile::~PendingFile() = default;

QString PendingFile::path() const { return file_->fileName(); }

void PendingFile::publish()
{
    syncPath(path(), O_RDONLY);
    if (std::rename(QFile::encodeName(path()).constData(), QFile::encodeName(finalPath_).constData()) != 0)
        throw AdminFailure(QStringLiteral("cannot rename '%1' to '%2': %3").arg(path(), finalPath_, systemMessage()));
    // Auto-removal is switched off only after a successful rename. If the rename throws, it stays
    // on and the temporary file is deleted.
    file_->setAutoRemove(false);
    syncPath(QFileInfo(finalPath_).path(), O_RDONLY | O_DIRECTORY);
}

bool sameFile(const QString& a, const QString& b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    // An empty canonical path means a missing file, so two paths that do not exist never count as
    // the same file.
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}
