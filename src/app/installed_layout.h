#pragma once
// Where an installed program finds its shared files.  An installation puts
// the programs in <prefix>/bin, their data in <prefix>/share/outage-register
// and the example settings in <prefix>/etc/outage-register, except that the
// prefixes /usr and / keep their settings in /etc.  The folders are derived
// from the program's own folder, so the same build works under any prefix.

#include <QString>

inline const QString kInstalledName = QStringLiteral("outage-register");

// <prefix>/share/outage-register, or empty when the program does not run
// from a bin folder (a build tree).
QString InstalledDataFolder(const QString& programFolder);

// The system-wide example sdku.ini, or empty when the program does not run
// from a bin folder.
QString SystemSettingsExample(const QString& programFolder);
