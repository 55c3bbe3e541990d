/*
 * Looks through the given folders in order for the help document. A file matches when its base
 * name equals the help file's, ignoring case, and its suffix is on a fixed preference list.
 */
#include "app/help_document.h"

#include "session/session_state.h"

#include <QDir>
#include <QFileInfo>

QString FindHelpDocument(const QStringList& folders)
{
    const QString baseName = QFileInfo(kHelpFileName).completeBaseName();
    const QStringList suffixes{QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("pdf"),
                               QFileInfo(kHelpFileName).suffix()};
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable);
        // Suffixes form the outer loop, so within one folder an html file beats a pdf whatever
        // order the directory listing returns.
        for (const QString& suffix : suffixes) {
            for (const QFileInfo& file : files) {
                if (file.completeBaseName().compare(baseName, Qt::CaseInsensitive) == 0 &&
                    file.suffix().compare(suffix, Qt::CaseInsensitive) == 0)
                    return file.absoluteFilePath();
            }
        }
    }
    return {};
}
