#pragma once
// A file written beside its final name and renamed onto it only once it is
// complete and checked, so that a failed or interrupted run never leaves a
// half-written file under the name (and never harms a file already there).
// The file is created for its owner alone (0600): a backup holds the users'
// table with its password hashes.

#include <QString>
#include <memory>

class QTemporaryFile;

class PendingFile {
public:
    // Creates an empty file under a temporary name in the folder of
    // finalPath.  Throws AdminFailure when the folder does not exist, or when
    // finalPath exists and replacing is false.
    PendingFile(const QString& finalPath, bool replacing);
    // Removes the temporary file unless it was published.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // The temporary name to write to.
    QString path() const;
    const QString& finalPath() const { return finalPath_; }

    // Flushes the written file to the disk and renames it onto its final
    // name.  Throws AdminFailure when either fails.
    void publish();

private:
    QString finalPath_;
    std::unique_ptr<QTemporaryFile> file_;
};

// True when both paths name one existing file (through links too).
bool sameFile(const QString& a, const QString& b);
