#pragma once
// A PostgreSQL cluster of a test's own that speaks TLS, with a throw-away
// certificate authority made for it (openssl): the server's certificate is
// issued for the name "localhost" only, and a second authority that signed
// nothing stands for a wrong one.  The role tls_user logs on with a password
// (SCRAM-SHA-256) and only over TLS; postgres logs on without a password
// (trust), over TLS or not.  The destructor stops the cluster.

#include <QString>
#include <QTemporaryDir>

class TlsCluster {
public:
    TlsCluster();  // makes the certificates, initialises and starts it; check ok()
    ~TlsCluster();
    TlsCluster(const TlsCluster&) = delete;
    TlsCluster& operator=(const TlsCluster&) = delete;

    bool ok() const { return ok_; }
    QString port() const { return port_; }
    // The authority that signed the server's certificate, and one that did not.
    QString caFile() const;
    QString wrongCaFile() const;

    static QString scramUser() { return QStringLiteral("tls_user"); }
    static QString scramPassword() { return QStringLiteral("tls-secret"); }

private:
    bool makeCertificates();
    bool configureServer();
    bool createScramUser();
    QString dataDir() const;

    QTemporaryDir dir_;
    QString port_;
    bool started_ = false;
    bool ok_ = false;
};
