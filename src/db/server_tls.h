#pragma once
// The TLS settings of one server from its section of sdku.ini ("Alias" or
// "Alias_1"): SslMode, SslRootCert and ChannelBinding, handed to libpq as
// sslmode, sslrootcert and channel_binding.  A relative SslRootCert is taken
// from the folder of sdku.ini.  Without SslMode libpq's default applies.

#include "platform/sql/db_tls.h"

class IniFile;

DbTls ReadServerTls(const IniFile& ini, const QString& section, const QString& settingsFolder);
