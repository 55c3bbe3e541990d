/*
 * Derives the installed data folder and the system example settings file from the prefix above the
 * program's bin folder; both are empty when the program is not in a folder named bin.
 */
#include "app/installed_layout.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The prefix above <prefix>/bin, or empty when the folder is not a bin folder.
QString prefixOf(const QString& programFolder)
{
    // cleanPath drops a trailing slash, so "/opt/x/bin/" still ends in "bin" and yields the prefix
    // "/opt/x".
    const QString folder = QDir::cleanPath(programFolder);
    if (QFileInfo(folder).fileName() != QLatin1String("bin")) return {};
    return QFileInfo(folder).path();
}

}  // namespace

QString InstalledDataFolder(const QString& programFolder)
{
    const QString prefix = prefixOf(programFolder);
    if (prefix.isEmpty()) return {};
    return QDir(prefix).filePath(QStringLiteral("share/") + kInstalledName);
}

QString SystemSettingsExample(const QString& programFolder)
{
    const QString prefix = prefixOf(programFolder);
    if (prefix.isEmpty()) return {};
    // "/usr/bin" gives /etc/outage-register/sdku.ini, while "/opt/x/bin" gives
    // /opt/x/etc/outage-register/sdku.ini.
    const QString settingsRoot = (prefix == QLatin1String("/usr") || prefix == QLatin1String("/"))
                                     ? QStringLiteral("/etc")
                                     : prefix + QStringLiteral("/etc");
    return settingsRoot + QLatin1Char('/') + kInstalledName + QStringLiteral("/sdku.ini");
}
