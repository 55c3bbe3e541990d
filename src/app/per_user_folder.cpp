/*
 * Works out the per-user start folder and prepares it for use. The two-argument PerUserStartFolder
 * holds the rule for choosing the data home, and the overload without arguments feeds it this
 * process's HOME and XDG_DATA_HOME. PreparePerUserStartFolder takes such a folder. It creates the
 * folder, owner-only, when it is missing, and copies the example settings in when no sdku.ini is
 * there yet. Failures come back as a text for the user rather than as an exception.
 */
#include "app/per_user_folder.h"

#include "app/installed_layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kSettingsFileName = QStringLiteral("sdku.ini");
}  // namespace

QString PerUserStartFolder(const QString& xdgDataHome, const QString& homeFolder)
{
    // A relative XDG_DATA_HOME is treated like an unset one: with xdgDataHome "data" and home
    // "/home/u" the result is /home/u/.local/share followed by kInstalledName.
    const QString dataHome = (!xdgDataHome.isEmpty() && QDir::isAbsolutePath(xdgDataHome))
                                 ? xdgDataHome
                                 : QDir(homeFolder).filePath(QStringLiteral(".local/share"));
    return QDir::cleanPath(QDir(dataHome).filePath(kInstalledName));
}

QString PerUserStartFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    // An empty HOME falls back to QDir::homePath() rather than leaving the home part empty.
    return PerUserStartFolder(qEnvironmentVariable("XDG_DATA_HOME"), home.isEmpty() ? QDir::homePath() : home);
}

QString PreparePerUserStartFolder(const QString& folder, const QString& exampleSettings)
{
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir()) {
        // A plain file already standing at the path is reported as an error rather than replaced.
        if (folderInfo.exists() || !QDir().mkpath(folder))
            return QStringLiteral("Не удалось создать рабочую папку программы ") + folder + QLatin1Char('.');
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    const QString settings = QDir(folder).filePath(kSettingsFileName);
    // Nothing is copied, and success is returned, when sdku.ini is already there or when there is
    // no example file to copy.
    if (QFileInfo::exists(settings) || exampleSettings.isEmpty() || !QFileInfo(exampleSettings).isFile()) return {};
    // Written under another name and renamed when complete, so that a second
    // program starting at the same moment never reads half a file.
    const QString partial = settings + QStringLiteral(".new%1").arg(QCoreApplication::applicationPid());
    if (!QFile::copy(exampleSettings, partial)) {
        return QStringLiteral("Не удалось скопировать образец настроек ") + exampleSettings +
               QStringLiteral(" в рабочую папку ") + folder + QLatin1Char('.');
    }
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
    // Losing the race to another start leaves that start's copy in place.
    if (!QFile::rename(partial, settings)) QFile::remove(partial);
    // Success is judged by the settings file existing, not by the rename's result, so a copy put
    // there by another start also counts.
    if (!QFileInfo::exists(settings))
        return QStringLiteral("Не удалось записать файл настроек ") + settings + QLatin1Char('.');
    return {};
}
