/*
 * Turns a connect identifier into a short label that shows only the host, port and database name,
 * or only a file name.
 */
#include "db/server_label.h"

#include "platform/sql/db_session.h"

#include <libpq-fe.h>
#include <QFileInfo>

// Parses with libpq's own parser, freeing its error text and the option array. When several
// options match the keyword, the last one with a value wins.
QString connectValue(const QString& connectId, const char* keyword)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connectId.toUtf8().constData(), &error);
    PQfreemem(error);
    if (!options) return {};
    QString value;
    for (PQconninfoOption* option = options; option->keyword; ++option)
        if (qstrcmp(option->keyword, keyword) == 0 && option->val) value = QString::fromUtf8(option->val);
    PQconninfoFree(options);
    return value;
}

QString serverLabel(const QString& connectId)
{
    // For anything but PostgreSQL only the file name is kept, so "/data/out.db" gives "out.db".
    if (DbSession::kindOf(connectId) != DbServerKind::Postgres) return QFileInfo(connectId).fileName();
    QString text = connectValue(connectId, "dbname");
    const QString host = connectValue(connectId, "host");
    if (!host.isEmpty()) {
        const QString port = connectValue(connectId, "port");
        // For example, host db1, port 5433 and dbname kes give "db1:5433/kes", and without a port
        // "db1/kes".
        text = host + (port.isEmpty() ? QString() : QLatin1Char(':') + port) + QLatin1Char('/') + text;
    }
    return text.isEmpty() ? QStringLiteral("PostgreSQL") : text;
}
