#include "db/server_tls.h"

#include "platform/ini_file.h"

#include <QDir>

DbTls ReadServerTls(const IniFile& ini, const QString& section, const QString& settingsFolder)
{
    DbTls tls;
    // libpq's own words are lower case; a value it does not know is passed on
    // so that libpq refuses the log-on instead of quietly taking less.
    tls.sslMode = ini.readString(section, QStringLiteral("SslMode")).trimmed().toLower();
    tls.channelBinding = ini.readString(section, QStringLiteral("ChannelBinding")).trimmed().toLower();
    const QString rootCert = ini.readString(section, QStringLiteral("SslRootCert")).trimmed();
    if (!rootCert.isEmpty())
        tls.sslRootCert = QDir::isAbsolutePath(rootCert) ? rootCert : QDir(settingsFolder).filePath(rootCert);
    return tls;
}
