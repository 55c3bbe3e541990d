/*
 * Names a PostgreSQL connect identifier for messages, and creates the database it names when the
 * server lacks it. createPostgresDatabaseIfMissing opens a libpq connection of its own to the
 * server's "postgres" database, looks the name up in pg_database with a bound parameter, and only
 * when no row is found runs CREATE DATABASE with the name quoted by libpq. postgresDescription
 * supplies the name used in its error message. The connection and each result sit in unique_ptr
 * wrappers, so they are released on every return and every throw.
 */
#include "admin/postgres_database_creation.h"

#include "admin/admin_command.h"
#include "db/server_label.h"

#include <libpq-fe.h>

#include <memory>
#include <vector>

namespace {

// Deleters that let the unique_ptr aliases below release libpq objects with PQfinish and PQclear.
struct ConnectionCloser {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;
using Result = std::unique_ptr<PGresult, ResultClearer>;

// libpq's last error text for the connection, with its line breaks and runs of spaces collapsed so
// it fits on one message line.
QString serverMessage(PGconn* connection) { return QString::fromUtf8(PQerrorMessage(connection)).simplified(); }

}  // namespace

// Example: "host=db port=5433 dbname=reg" gives "PostgreSQL database 'reg' on db:5433"; the port
// is shown only together with a host.
QString postgresDescription(const QString& connectId)
{
    const QString name = connectValue(connectId, "dbname");
    // Without a database name (a replication connection) it is the server.
    QString text =
        name.isEmpty() ? QStringLiteral("the PostgreSQL server") : QStringLiteral("PostgreSQL database '%1'").arg(name);
    const QString host = connectValue(connectId, "host");
    if (!host.isEmpty()) {
        text += QStringLiteral(" on ") + host;
        const QString port = connectValue(connectId, "port");
        if (!port.isEmpty()) text += QLatin1Char(':') + port;
    }
    return text;
}

bool createPostgresDatabaseIfMissing(const QString& connectId, const QString& user, const QString& password)
{
    const QString name = connectValue(connectId, "dbname");
    // "postgres" is the database this function connects to, so it is never created here.
    if (name.isEmpty() || name == QLatin1String("postgres")) return false;

    // The connect identifier is expanded first; the later "dbname" then
    // points the connection at the maintenance database of the same server.
    const QByteArray connectUtf8 = connectId.toUtf8();
    const QByteArray userUtf8 = user.toUtf8();
    const QByteArray passwordUtf8 = password.toUtf8();
    std::vector<const char*> keywords = {"dbname", "dbname"};
    std::vector<const char*> values = {connectUtf8.constData(), "postgres"};
    // User and password come after the identifier, so they override any user or password written
    // inside it.
    if (!user.isEmpty()) {
        keywords.push_back("user");
        values.push_back(userUtf8.constData());
    }
    if (!password.isEmpty()) {
        keywords.push_back("password");
        values.push_back(passwordUtf8.constData());
    }
    // The arrays end with null entries, which is how PQconnectdbParams finds their end.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    Connection connection(PQconnectdbParams(keywords.data(), values.data(), 1));
    // A server that cannot be reached this way either: the caller's own
    // logon failure says best what is wrong.
    if (PQstatus(connection.get()) != CONNECTION_OK) return false;

    const QByteArray nameUtf8 = name.toUtf8();
    const char* params[] = {nameUtf8.constData()};
    // The name is bound as $1, never spliced into the SELECT text.
    Result found(PQexecParams(connection.get(), "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr, params,
                              nullptr, nullptr, 0));
    if (PQresultStatus(found.get()) != PGRES_TUPLES_OK) throw AdminFailure(serverMessage(connection.get()));
    // A row means the database already exists: nothing is created.
    if (PQntuples(found.get()) > 0) return false;

    // PQescapeIdentifier wraps the name in double quotes, keeping its case and any special
    // characters; it returns null on failure, and its buffer is freed with PQfreemem once copied
    // into the statement.
    char* quoted = PQescapeIdentifier(connection.get(), nameUtf8.constData(), nameUtf8.size());
    if (!quoted) throw AdminFailure(serverMessage(connection.get()));
    const QByteArray statement = QByteArray("CREATE DATABASE ") + quoted +
                                 " ENCODING 'UTF8' LC_CTYPE 'C.UTF-8' LC_COLLATE 'C.UTF-8' TEMPLATE template0";
    PQfreemem(quoted);
    Result created(PQexec(connection.get(), statement.constData()));
    if (PQresultStatus(created.get()) != PGRES_COMMAND_OK)
        throw AdminFailure(QStringLiteral("cannot create %1: %2")
                               .arg(postgresDescription(connectId), serverMessage(connection.get())));
    return true;
}
