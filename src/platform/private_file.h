#pragma once
// Files the program writes for one user: created readable and writable by
// their owner only (0600, whatever the umask), and never written through a
// symbolic link that someone planted under the file's name.

#include <QByteArray>
#include <QString>

enum class FileModeOnReplace {
    OwnerOnly,     // the file ends up 0600
    KeepExisting,  // an existing file keeps its permissions; a new one is 0600
};

// Writes bytes to a new file beside path and renames it over path, so that
// a reader never sees half a file.  A symbolic link (or anything but a
// regular file) at path is refused, never followed: false with a Russian
// *error.
bool ReplaceFileContents(const QString& path, const QByteArray& bytes, FileModeOnReplace mode,
                         QString* error = nullptr);

// Creates path as an empty regular file, 0600; false with *error when
// anything (a symbolic link included) already has that name.
bool CreateOwnerOnlyFile(const QString& path, QString* error = nullptr);

// Removes what has that name (a symbolic link itself, not what it points
// to) and creates the file afresh as CreateOwnerOnlyFile does: for a
// program's own scratch file that a library then fills.
bool RecreateOwnerOnlyFile(const QString& path, QString* error = nullptr);

// The message for a symbolic link found where a file is to be written.
QString SymbolicLinkRefusalText(const QString& path);
