/*
 * Turns a PostgresTarget into what libpq and external programs need, and wraps one libpq
 * connection for the backup commands. libpq parses the connect identifier (URI or key=value) into
 * keyword/value pairs; conninfoWithoutPassword rebuilds a key=value string from them without the
 * password, which travels separately: as a connect parameter in connectTo, or as PGPASSWORD in
 * programEnvironment. PostgresLink owns its PGconn from construction to destruction, and each
 * failing call goes through fail, which throws AdminFailure carrying libpq's message.
 */
#include "admin/postgres_link.h"

#include "admin/admin_command.h"
#include "admin/postgres_database_creation.h"

#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace {

struct ResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

struct OptionsFreer {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

// A value quoted for a libpq key=value string.
QString conninfoValue(QString value)
{
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash added
    // for a quote would be doubled too. Example: it's becomes 'it\'s'.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// The connect identifier's values, by keyword (URI or key=value).
std::vector<std::pair<QString, QString>> parsedValues(const QString& connectId)
{
    char* error = nullptr;
    // On failure PQconninfoParse returns null and may set error, a buffer that must be freed with
    // PQfreemem.
    std::unique_ptr<PQconninfoOption, OptionsFreer> options(PQconninfoParse(connectId.toUtf8().constData(), &error));
    if (!options) {
        const QString message = error ? QString::fromUtf8(error).simplified() : QStringLiteral("out of memory");
        PQfreemem(error);
        throw AdminFailure(QStringLiteral("bad connect identifier: %1").arg(message));
    }
    std::vector<std::pair<QString, QString>> values;
    // The option array lists every keyword libpq knows and ends at a null keyword; unset or empty
    // values are skipped.
    for (PQconninfoOption* option = options.get(); option->keyword; ++option)
        if (option->val && *option->val)
            values.emplace_back(QString::fromUtf8(option->keyword), QString::fromUtf8(option->val));
    return values;
}

PGconn* connectTo(const PostgresTarget& target)
{
    const QByteArray connect = target.conninfoWithoutPassword().toUtf8();
    const QByteArray password = target.effectivePassword().toUtf8();
    // Without a password the keyword list ends at its second entry, so libpq sees only dbname; the
    // final 1 makes libpq read that dbname value as a whole connect string.
    const char* keywords[] = {"dbname", password.isEmpty() ? nullptr : "password", nullptr};
    const char* values[] = {connect.constData(), password.constData(), nullptr};
    return PQconnectdbParams(keywords, values, 1);
}

}  // namespace

QString PostgresTarget::conninfoWithoutPassword() const
{
    QStringList parts;
    for (const auto& [keyword, value] : parsedValues(connectId)) {
        // A --user given replaces the identifier's user, which is dropped here and appended at the
        // end instead.
        if (keyword == QLatin1String("password") || (keyword == QLatin1String("user") && !user.isEmpty())) continue;
        parts << keyword + QLatin1Char('=') + conninfoValue(value);
    }
    if (!user.isEmpty()) parts << QStringLiteral("user=") + conninfoValue(user);
    return parts.join(QLatin1Char(' '));
}

QString PostgresTarget::effectivePassword() const
{
    if (!password.isEmpty()) return password;
    for (const auto& [keyword, value] : parsedValues(connectId))
        if (keyword == QLatin1String("password")) return value;
    return {};
}

QProcessEnvironment PostgresTarget::programEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString secret = effectivePassword();
    // Without a password the inherited environment is passed on unchanged, including any
    // PGPASSWORD it already holds.
    if (!secret.isEmpty()) environment.insert(QStringLiteral("PGPASSWORD"), secret);
    return environment;
}

PostgresLink::PostgresLink(const PostgresTarget& target) : connection_(connectTo(target))
{
    if (PQstatus(connection_) != CONNECTION_OK)
        fail(QStringLiteral("cannot connect to %1").arg(postgresDescription(target.connectId)));
}

PostgresLink::~PostgresLink() { PQfinish(connection_); }

void PostgresLink::fail(const QString& what) const
{
    throw AdminFailure(what + QStringLiteral(": ") + QString::fromUtf8(PQerrorMessage(connection_)).simplified());
}

// PQserverVersion gives 150004 for 15.4, and integer division by 10000 leaves 15.
int PostgresLink::serverMajorVersion() const { return PQserverVersion(connection_) / 10000; }

void PostgresLink::execute(const char* sql)
{
    Result result(PQexec(connection_, sql));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) fail(QStringLiteral("the server refused %1").arg(sql));
}

QString PostgresLink::firstText(const char* sql)
{
    Result result(PQexec(connection_, sql));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) fail(QStringLiteral("the server refused %1").arg(sql));
    // A query that returns no rows yields an empty string, not an error.
    return PQntuples(result.get()) > 0 ? QString::fromUtf8(PQgetvalue(result.get(), 0, 0)) : QString();
}

TableCounts PostgresLink::countTables()
{
    // relkind 'r' keeps ordinary tables only; the underscore is escaped so LIKE excludes only the
    // schemas whose names begin with "pg_". The third column is the identifier quoted for use in
    // SQL.
    Result tables(PQexec(connection_,
                         "SELECT n.nspname, c.relname, quote_ident(n.nspname) || '.' || quote_ident(c.relname) "
                         "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                         "WHERE c.relkind = 'r' AND n.nspname <> 'information_schema' "
                         "AND n.nspname NOT LIKE 'pg\\_%'"));
    if (PQresultStatus(tables.get()) != PGRES_TUPLES_OK) fail(QStringLiteral("cannot list the tables"));
    TableCounts counts;
    for (int row = 0; row < PQntuples(tables.get()); ++row) {
        // The reported name is left unquoted, while the count query uses the quoted form.
        const QString name = QString::fromUtf8(PQgetvalue(tables.get(), row, 0)) + QLatin1Char('.') +
                             QString::fromUtf8(PQgetvalue(tables.get(), row, 1));
        // ONLY counts the rows of this table alone, leaving out tables that inherit from it, which
        // are counted on their own rows.
        const QByteArray sql = QByteArray("SELECT count(*) FROM ONLY ") + PQgetvalue(tables.get(), row, 2);
        counts.push_back({name, firstText(sql.constData()).toLongLong()});
    }
    sortTableCounts(counts);
    return counts;
}
