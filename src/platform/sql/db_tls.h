#pragma once
// How a PostgreSQL connection protects itself: TLS and the check of the
// server's certificate (libpq's sslmode and sslrootcert), and channel binding
// (channel_binding), which ties the SCRAM password exchange to the TLS
// connection so that a server in the middle cannot pass the log-on on.
// Every value goes to libpq as a keyword of its own; none is spliced into the
// connect identifier.

#include <QString>

struct DbTls {
    QString sslMode;         // disable, allow, prefer, require, verify-ca, verify-full; empty: libpq's default
    QString sslRootCert;     // file of the authorities trusted to sign the server's certificate
    QString channelBinding;  // disable, prefer, require; empty: see effectiveChannelBinding()

    // What goes to libpq as channel_binding: the value given, otherwise
    // "require" when sslMode insists on TLS (require, verify-ca, verify-full),
    // otherwise nothing (libpq's default).
    QString effectiveChannelBinding() const;

    bool operator==(const DbTls&) const = default;
};

// A Russian explanation of a log-on that libpq refused because of TLS, the
// server's certificate or channel binding; empty for any other failure.
QString TlsFailureExplanation(const QString& libpqMessage);
