#include "platform/sql/postgres_driver.h"

#include "platform/sql/db_error.h"
#include "platform/sql/sql_date_text.h"
#include "platform/sql/sql_dialect.h"
#include "platform/sql/text_length_error.h"
#include "platform/sql/utf8_text.h"

#include <libpq-fe.h>
#include <poll.h>
#include <QDeadlineTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <utility>

namespace {

// Type identifiers of the PostgreSQL catalogue that the pack sends and reads.
constexpr Oid kInt8 = 20;
constexpr Oid kText = 25;
constexpr Oid kFloat8 = 701;
constexpr Oid kBool = 16;
constexpr Oid kDate = 1082;
constexpr Oid kTimestamp = 1114;
constexpr Oid kTimestampTz = 1184;

Oid parameterType(DbType type)
{
    switch (type) {
        case DbType::Integer:
            return kInt8;
        case DbType::Float:
            return kFloat8;
        case DbType::Date:
            return kTimestamp;
        case DbType::Text:
            break;
    }
    return kText;
}

// A password written into the connect identifier itself stays secret too.
QStringList passwordsIn(const QString& connectId)
{
    QStringList out;
    if (connectId.contains(QLatin1String("://"))) {
        const QString pw = QUrl(connectId).password();
        if (!pw.isEmpty()) out << pw;
        const qsizetype at = connectId.indexOf(u'@');
        const qsizetype colon = connectId.indexOf(u':', connectId.indexOf(QLatin1String("://")) + 3);
        if (at > 0 && colon > 0 && colon < at) out << connectId.mid(colon + 1, at - colon - 1);
    }
    const qsizetype key = connectId.indexOf(QLatin1String("password"), 0, Qt::CaseInsensitive);
    if (key >= 0) {
        qsizetype i = connectId.indexOf(u'=', key);
        if (i >= 0) {
            ++i;
            while (i < connectId.size() && connectId[i].isSpace()) ++i;
            qsizetype end = i;
            if (end < connectId.size() && connectId[end] == u'\'') {
                end = connectId.indexOf(u'\'', i + 1);
                if (end < 0) end = connectId.size();
                out << connectId.mid(i + 1, end - i - 1);
            } else {
                while (end < connectId.size() && !connectId[end].isSpace()) ++end;
                out << connectId.mid(i, end - i);
            }
        }
    }
    return out;
}

class PgCursor : public DbCursor {
public:
    explicit PgCursor(PGresult* result) : result_(result), rows_(PQntuples(result)), columns_(PQnfields(result))
    {
        for (int c = 0; c < columns_; ++c) {
            names_ << QString::fromUtf8(PQfname(result, c));
            types_.push_back(PQftype(result, c));
        }
    }
    ~PgCursor() override { PQclear(result_); }

    int columnCount() const override { return columns_; }
    QString columnName(int c) const override { return names_[c]; }
    bool atEnd() const override { return row_ >= rows_; }
    void next() override
    {
        if (row_ < rows_) ++row_;
    }
    bool isNull(int c) const override { return PQgetisnull(result_, row_, c); }
    // The value as libpq holds it, without a copy.
    QByteArrayView view(int c) const
    {
        return QByteArrayView(PQgetvalue(result_, row_, c), PQgetlength(result_, row_, c));
    }
    bool isDate(int c) const { return types_[c] == kTimestamp || types_[c] == kTimestampTz || types_[c] == kDate; }

    // Numbers are read from libpq's text in place: a grouped result of tens
    // of thousands of rows reads several per row.
    qint64 asInteger(int c) const override
    {
        if (isNull(c)) return 0;
        const QByteArrayView v = view(c);
        if (types_[c] == kBool) return v == "t" ? 1 : 0;
        bool ok = false;
        const qint64 i = v.toLongLong(&ok);
        return ok ? i : qRound64(v.toDouble());
    }
    double asFloat(int c) const override
    {
        if (isNull(c)) return 0;
        if (types_[c] == kBool) return view(c) == "t" ? 1 : 0;
        return view(c).toDouble();
    }
    QString asText(int c) const override
    {
        if (isNull(c)) return {};
        if (isDate(c)) {
            if (const auto d = sql_date_text::toDayDate(view(c))) return sql_date_text::displayText(*d);
        }
        return utf8_text::decoded(view(c));
    }
    DayDate asDate(int c) const override
    {
        if (isNull(c)) return 0;
        if (const auto d = sql_date_text::toDayDate(view(c))) return *d;
        const QString v = QString::fromUtf8(view(c));
        bool ok = false;
        const double number = v.toDouble(&ok);  // a day count computed by the statement
        return ok ? number : 0;
    }

protected:
    int rowsInResult() const { return rows_; }
    // The next part of a result read in parts; the reader is on its first row.
    void takeResult(PGresult* result)
    {
        PQclear(result_);
        result_ = result;
        rows_ = PQntuples(result);
        row_ = 0;
    }

private:
    PGresult* result_;
    int rows_;
    int columns_;
    int row_ = 0;
    QStringList names_;
    std::vector<Oid> types_;
};

// A result read in parts from a cursor on the server: the reader holds one
// part at a time, and the next is fetched when it has passed the last row.
class PgPartsCursor final : public PgCursor {
public:
    using FetchPart = std::function<PGresult*()>;  // throws DbError
    using Close = std::function<void()>;

    PgPartsCursor(PGresult* firstPart, int partRows, std::shared_ptr<const bool> alive, FetchPart fetch, Close close)
        : PgCursor(firstPart),
          partRows_(partRows),
          alive_(std::move(alive)),
          fetch_(std::move(fetch)),
          close_(std::move(close))
    {
        if (rowsInResult() < partRows_) finish();
    }
    ~PgPartsCursor() override
    {
        if (!closed_ && *alive_) close_();
    }
    PgPartsCursor(const PgPartsCursor&) = delete;
    PgPartsCursor& operator=(const PgPartsCursor&) = delete;

    void next() override
    {
        if (atEnd()) return;
        PgCursor::next();
        if (!atEnd() || closed_) return;
        // Until the next part has come: a fetch that fails ends the cursor
        // on the server, and a driver that is gone has nothing to close.
        closed_ = true;
        if (!*alive_) throw db_driver::closedUnderRead({});
        takeResult(fetch_());
        closed_ = false;
        if (rowsInResult() < partRows_) finish();
    }

private:
    void finish()
    {
        if (*alive_) close_();
        closed_ = true;
    }

    int partRows_;
    std::shared_ptr<const bool> alive_;
    FetchPart fetch_;
    Close close_;
    bool closed_ = false;
};

struct ResultGuard {
    PGresult* r;
    ~ResultGuard() { PQclear(r); }
};

bool failed(const PGresult* result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY;
}

// Waits until the socket is ready for events or the deadline passes; false
// on the deadline.
bool waitForSocket(int socket, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd fd{socket, events, 0};
        const qint64 left = deadline.remainingTime();  // -1: forever
        const int ready = poll(&fd, 1, left < 0 ? -1 : static_cast<int>(std::min<qint64>(left, 60000)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;  // let libpq report the socket's trouble
        if (deadline.hasExpired()) return false;
    }
}

}  // namespace

PostgresDriver::PostgresDriver(const QString& connectId, const QString& user, const QString& password,
                               const DbTimeouts& timeouts, const DbTls& tls)
    : timeouts_(timeouts)
{
    secrets_ = passwordsIn(connectId);
    if (!password.isEmpty()) secrets_.prepend(password);
    // libpq takes C strings: a NUL would cut the value ("demo" + NUL + "x"
    // would log on as "demo").
    for (const QString* value : {&connectId, &user, &password, &tls.sslMode, &tls.sslRootCert, &tls.channelBinding}) {
        if (value->contains(QChar(u'\0')))
            throw DbError(QStringLiteral("Cannot connect to the server: a logon value contains a NUL character"), {},
                          QStringLiteral("08001"));
    }
    const QByteArray id = connectId.trimmed().toUtf8();
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    // Later entries win over what the connect identifier says; the timeouts
    // come first so that the identifier may set its own.  Keep-alives probe a
    // silent peer; the user timeout drops a peer that stops acknowledging.
    const QByteArray connectSeconds = QByteArray::number(std::max(2, timeouts.connectSeconds));
    const QByteArray idle = QByteArray::number(std::max(1, timeouts.keepAliveSeconds));
    const QByteArray userTimeoutMs = QByteArray::number(std::max(1, timeouts.keepAliveSeconds) * 3000);
    std::vector<const char*> keys = {"connect_timeout",  "keepalives",       "keepalives_idle", "keepalives_interval",
                                     "keepalives_count", "tcp_user_timeout", "dbname",          "client_encoding"};
    std::vector<const char*> values = {connectSeconds.constData(),
                                       "1",
                                       idle.constData(),
                                       idle.constData(),
                                       "2",
                                       userTimeoutMs.constData(),
                                       id.constData(),
                                       "UTF8"};
    // After the connect identifier, so that sdku.ini's TLS settings hold
    // whatever the identifier says.
    const QByteArray sslMode = tls.sslMode.trimmed().toUtf8();
    const QByteArray sslRootCert = tls.sslRootCert.toUtf8();
    const QByteArray channelBinding = tls.effectiveChannelBinding().toUtf8();
    for (const auto& [key, value] : {std::pair{"sslmode", &sslMode}, std::pair{"sslrootcert", &sslRootCert},
                                     std::pair{"channel_binding", &channelBinding}}) {
        if (value->isEmpty()) continue;
        keys.push_back(key);
        values.push_back(value->constData());
    }
    if (!user.isEmpty()) {
        keys.push_back("user");
        values.push_back(userBytes.constData());
    }
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(passwordBytes.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const QString message = conn_ ? connectionMessage() : QStringLiteral("out of memory");
        const QString tlsProblem = TlsFailureExplanation(message);
        // The server asked for a password and refused the log-on: a wrong
        // password, an unknown or disabled login role (the server tells
        // them apart only in its own log).
        const bool refusedLogon = conn_ && PQconnectionUsedPassword(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        if (!tlsProblem.isEmpty()) throw DbError(tlsProblem + QLatin1Char('\n') + message, {}, QStringLiteral("08001"));
        if (refusedLogon)
            throw DbError(QStringLiteral("Cannot connect to the server: %1").arg(message), {}, QStringLiteral("28P01"));
        throw DbError(QStringLiteral("Cannot connect to the server: %1").arg(message), {}, QStringLiteral("08001"));
    }
    try {
        // Dates come back as 'YYYY-MM-DD HH:MM:SS'; warnings stay on the server.
        // The server itself ends a statement or a lock wait that runs too long.
        const QByteArray settings =
            "SET DateStyle = ISO, YMD; SET client_min_messages = error; "
            "SET statement_timeout = " +
            QByteArray::number(std::max(0, timeouts.statementSeconds) * 1000) +
            "; SET lock_timeout = " + QByteArray::number(std::max(0, timeouts.lockSeconds) * 1000);
        if (PQsetnonblocking(conn_, 1) != 0) throw DbError(connectionMessage(), {}, QStringLiteral("08006"));
        run(settings.constData());
    } catch (const DbError&) {
        PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

PostgresDriver::~PostgresDriver() { PQfinish(conn_); }

QString PostgresDriver::encryptPassword(const QString& role, const QString& password)
{
    if (!conn_) throw DbError(QStringLiteral("not connected"), {}, QStringLiteral("08003"));
    QByteArray passwordBytes = password.toUtf8();
    const QByteArray roleBytes = role.toUtf8();
    char* verifier = PQencryptPasswordConn(conn_, passwordBytes.constData(), roleBytes.constData(), "scram-sha-256");
    passwordBytes.fill('\0');
    if (!verifier) throw DbError(connectionMessage());
    const QString text = QString::fromLatin1(verifier);
    PQfreemem(verifier);
    return text;
}

QString PostgresDriver::connectionMessage() const
{
    return db_driver::scrubbed(QString::fromUtf8(PQerrorMessage(conn_)).trimmed(), secrets_);
}

bool PostgresDriver::isConnected() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

void PostgresDriver::abandon(const QString& statementText)
{
    PQfinish(conn_);
    conn_ = nullptr;
    throw DbError(
        QStringLiteral("Сервер не ответил за %1 с; соединение с ним закрыто").arg(timeouts_.answerWaitMs() / 1000),
        statementText, QStringLiteral("08006"));
}

PGresult* PostgresDriver::awaitAnswer(bool sent, const QString& statementText)
{
    if (!conn_)
        throw DbError(QStringLiteral("Соединение с сервером закрыто после ожидания ответа"), statementText,
                      QStringLiteral("08003"));
    if (!sent) return nullptr;
    const int waitMs = timeouts_.answerWaitMs();
    const QDeadlineTimer deadline = waitMs > 0 ? QDeadlineTimer(waitMs) : QDeadlineTimer(QDeadlineTimer::Forever);
    const int socket = PQsocket(conn_);
    // The request may not have left in one piece: send the rest first.
    for (int left = PQflush(conn_); left != 0; left = PQflush(conn_)) {
        if (left < 0) return nullptr;
        if (!waitForSocket(socket, POLLIN | POLLOUT, deadline)) abandon(statementText);
        if (!PQconsumeInput(conn_)) return nullptr;
    }
    PGresult* kept = nullptr;
    for (;;) {
        while (PQisBusy(conn_)) {
            if (!waitForSocket(socket, POLLIN, deadline)) {
                PQclear(kept);
                abandon(statementText);
            }
            if (!PQconsumeInput(conn_)) {
                PQclear(kept);
                return nullptr;
            }
        }
        PGresult* next = PQgetResult(conn_);
        if (!next) break;
        if (kept && failed(kept)) {
            PQclear(next);
        } else {
            PQclear(kept);
            kept = next;
        }
    }
    return kept;
}

void PostgresDriver::run(const char* sql, const QString& statementText)
{
    const QString text = statementText.isEmpty() ? QString(sql) : statementText;
    ResultGuard result{awaitAnswer(conn_ && PQsendQuery(conn_, sql), text)};
    if (failed(result.r)) throw errorOf(result.r, text);
}

void PostgresDriver::runQuietly(const char* sql)
{
    if (!isConnected()) return;
    try {
        run(sql);
    } catch (const DbError&) {
    }
}

std::unique_ptr<DbCursor> PostgresDriver::execute(const QString& sql,
                                                  const std::vector<DbStatement::Variable>& variables,
                                                  qint64* rowsAffected)
{
    using sql_dialect::StatementKind;
    if (rowsAffected) *rowsAffected = 0;
    const StatementKind kind = sql_dialect::classify(sql);
    if (runTransactionControl(kind)) return nullptr;
    const sql_dialect::Translation translation = sql_dialect::translate(sql, sql_dialect::Target::Postgres);
    const Parameters parameters(translation.bindNames, variables, sql);

    if (kind == StatementKind::Ddl && inTransaction()) commit();  // DDL commits, as in Oracle
    bool began = false;
    bool savepoint = false;
    if (inTransaction()) {
        run("SAVEPOINT oracle_statement", sql);
        savepoint = true;
    } else if (kind == StatementKind::Change) {
        run("BEGIN", sql);
        began = true;
        transactionOpen_ = true;
    }

    PGresult* result = send(translation.text.toUtf8(), parameters, sql);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const DbError error = errorOf(result, sql);
        PQclear(result);
        // Oracle undoes the failed statement alone; the transaction goes on.
        if (began) {
            runQuietly("ROLLBACK");
            transactionOpen_ = false;
        }
        if (savepoint) runQuietly("ROLLBACK TO SAVEPOINT oracle_statement; RELEASE SAVEPOINT oracle_statement");
        throw error;
    }
    if (savepoint) run("RELEASE SAVEPOINT oracle_statement", sql);
    if (rowsAffected && kind == StatementKind::Change) *rowsAffected = QByteArray(PQcmdTuples(result)).toLongLong();
    if (status == PGRES_TUPLES_OK) return std::make_unique<PgCursor>(result);
    PQclear(result);
    return nullptr;
}

PostgresDriver::Parameters::Parameters(const QStringList& bindNames,
                                       const std::vector<DbStatement::Variable>& variables, const QString& sql)
{
    for (const QString& name : bindNames) {
        const DbStatement::Variable& variable = db_driver::boundVariable(variables, name, sql);
        const QVariant v = db_driver::bindValue(variable);
        types.push_back(parameterType(variable.type));
        if (v.isNull()) {
            buffers.emplace_back();
        } else if (v.typeId() == QMetaType::Double) {
            buffers.push_back(QByteArray::number(v.toDouble(), 'g', 17));
        } else {
            buffers.push_back(v.toString().toUtf8());
        }
        values.push_back(v.isNull() ? nullptr : buffers.back().constData());
    }
    // buffers may have moved while growing: take the pointers again.
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i]) values[i] = buffers[i].constData();
    }
}

PGresult* PostgresDriver::send(const QByteArray& text, const Parameters& parameters, const QString& statementText)
{
    return awaitAnswer(
        conn_ && PQsendQueryParams(conn_, text.constData(), static_cast<int>(parameters.values.size()),
                                   parameters.types.data(), parameters.values.data(), nullptr, nullptr, 0),
        statementText);
}

DbError PostgresDriver::errorOf(const PGresult* result, const QString& statementText) const
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString message = result && *PQresultErrorMessage(result)
                                ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed()
                                : connectionMessage();
    if (state && QLatin1String(state) == kTextTooLongState)
        return DbError(PostgresTextTooLongMessage(message), statementText, kTextTooLongState);
    return DbError(db_driver::scrubbed(message, secrets_), statementText,
                   state ? QString::fromLatin1(state) : QStringLiteral("08006"));
}

std::unique_ptr<DbCursor> PostgresDriver::openForwardOnly(const QString& sql,
                                                          const std::vector<DbStatement::Variable>& variables)
{
    // Inside a transaction a failed read would leave it aborted: the usual way.
    qint64 ignored = 0;
    if (sql_dialect::classify(sql) != sql_dialect::StatementKind::Query || inTransaction())
        return execute(sql, variables, &ignored);
    const sql_dialect::Translation translation = sql_dialect::translate(sql, sql_dialect::Target::Postgres);
    const Parameters parameters(translation.bindNames, variables, sql);

    // A cursor held past its own transaction: between two parts the
    // connection is free for other statements (a server check), and no
    // transaction stays open on the session meanwhile.
    const QByteArray name = "outage_rows_" + QByteArray::number(++cursorsOpened_);
    {
        ResultGuard declared{
            send("DECLARE " + name + " NO SCROLL CURSOR WITH HOLD FOR " + translation.text.toUtf8(), parameters, sql)};
        if (failed(declared.r)) throw errorOf(declared.r, sql);
    }
    const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(kRowsPerPart) + " FROM " + name;
    const auto fetchPart = [this, fetch, sql]() -> PGresult* {
        PGresult* part = awaitAnswer(conn_ && PQsendQuery(conn_, fetch.constData()), sql);
        if (PQresultStatus(part) != PGRES_TUPLES_OK) {
            const DbError error = errorOf(part, sql);
            PQclear(part);
            throw error;
        }
        return part;
    };
    const QByteArray close = "CLOSE " + name;
    const auto closeCursor = [this, close]() { runQuietly(close.constData()); };
    PGresult* first = nullptr;
    try {
        first = fetchPart();
    } catch (const DbError&) {
        closeCursor();
        throw;
    }
    return std::make_unique<PgPartsCursor>(first, kRowsPerPart, aliveToken(), fetchPart, closeCursor);
}

void PostgresDriver::commit()
{
    if (!inTransaction()) return;
    run("COMMIT");  // fails on a broken connection: nothing was stored
    transactionOpen_ = false;
}

void PostgresDriver::rollback()
{
    if (!inTransaction()) return;
    // A broken connection has nothing left on the server to roll back.
    if (isConnected()) run("ROLLBACK");
    transactionOpen_ = false;
}

bool PostgresDriver::inTransaction() const
{
    const PGTransactionStatusType status = conn_ ? PQtransactionStatus(conn_) : PQTRANS_UNKNOWN;
    if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR) return true;
    // A connection that broke, or was given up, inside a transaction: the
    // transaction is still there for its owner to hear of at the commit,
    // and to roll back.
    return status == PQTRANS_UNKNOWN && transactionOpen_;
}

void PostgresDriver::executeScript(const QString& script)
{
    if (inTransaction()) commit();
    const QByteArray text = QByteArray("BEGIN;\n") + script.toUtf8() + "\n;COMMIT;";
    ResultGuard result{awaitAnswer(conn_ && PQsendQuery(conn_, text.constData()), script)};
    if (failed(result.r)) {
        const DbError error = errorOf(result.r, script);
        if (inTransaction()) runQuietly("ROLLBACK");
        throw error;
    }
}

bool PostgresDriver::tableExists(const QString& name)
{
    DbStatement::Variable v{QStringLiteral("NAME"), DbType::Text, name.toLower()};
    qint64 affected = 0;
    auto cursor = execute(QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE tablename = :NAME "
                                         "AND schemaname = ANY (current_schemas(false))"),
                          {v}, &affected);
    return cursor && !cursor->atEnd();
}

void PostgresDriver::setApplicationName(const QString& name)
{
    // At most 63 bytes, cut at a character boundary.
    QString cut = name;
    while (cut.toUtf8().size() > 63) {
        cut.chop(1);
        if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
    }
    setSessionValue("application_name", cut);
}

void PostgresDriver::setHistoryAuthor(const QString&, const QString& workstation)
{
    // The server records its own session user; the login the program names
    // is not asked.
    setSessionValue("outage.workstation", workstation);
}

void PostgresDriver::setSessionValue(const char* setting, const QString& value)
{
    const QByteArray name(setting);
    const QByteArray bytes = value.toUtf8();
    const char* values[] = {name.constData(), bytes.constData()};
    const Oid types[] = {kText, kText};
    const char* sql = "SELECT set_config($1, $2, false)";
    ResultGuard result{awaitAnswer(conn_ && PQsendQueryParams(conn_, sql, 2, types, values, nullptr, nullptr, 0), sql)};
    if (PQresultStatus(result.r) != PGRES_TUPLES_OK) {
        const char* state = result.r ? PQresultErrorField(result.r, PG_DIAG_SQLSTATE) : nullptr;
        throw DbError(connectionMessage(), {}, state ? QString::fromLatin1(state) : QStringLiteral("08006"));
    }
}
