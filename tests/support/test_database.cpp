/*
 * Creates and drops per-test databases on SQLite and PostgreSQL. A SQLite database is a file in a
 * temporary folder and gets its schema through the helper session. A PostgreSQL database is
 * created over a bare libpq connection, copied from a shared schema template that is built once
 * per schema script, and dropped without waiting when the object goes. exec and queryInteger run
 * on a lazily created helper session, and withSession retries them once on a fresh session when
 * the server ended the connection.
 */
#include "support/test_database.h"

#include "platform/sql/db_error.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"

#include <libpq-fe.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <atomic>
#include <stdexcept>

const char* backendName(Backend backend) { return backend == Backend::Sqlite ? "Sqlite" : "Postgres"; }

std::vector<Backend> allBackends() { return {Backend::Sqlite, Backend::Postgres}; }

std::vector<Backend> availableBackends()
{
    std::vector<Backend> out{Backend::Sqlite};
    if (TestDatabase::postgresAvailable()) out.push_back(Backend::Postgres);
    return out;
}

bool backendAvailable(Backend backend, bool reserve)
{
    // SQLite is always available; PostgreSQL needs a non-empty connect string for the requested
    // cluster.
    return backend == Backend::Sqlite || TestDatabase::postgresAvailable(reserve);
}

std::string backendParamName(const ::testing::TestParamInfo<Backend>& info) { return backendName(info.param); }

QString TestDatabase::clusterConnectId(bool reserve)
{
    return qEnvironmentVariable(reserve ? "OUTAGE_PG_RESERVE" : "OUTAGE_PG_MAIN").trimmed();
}

QString TestDatabase::clusterUser() { return qEnvironmentVariable("OUTAGE_PG_USER"); }

bool TestDatabase::postgresAvailable(bool reserve) { return !clusterConnectId(reserve).isEmpty(); }

QString TestDatabase::withDatabaseName(const QString& clusterConnectId, const QString& name)
{
    QString id = clusterConnectId;
    static const QRegularExpression dbname(QStringLiteral("\\bdbname\\s*=\\s*('[^']*'|\\S+)"));
    // Drops any dbname entry, quoted or not, and appends the new one: "host=h dbname=postgres
    // port=5" with "t_1" becomes "host=h port=5 dbname=t_1".
    id.remove(dbname);
    return id.simplified() + QStringLiteral(" dbname=") + name;
}

namespace {

QString uniqueName()
{
    static std::atomic<int> counter{0};
    // Process id, a per-process counter and six hex digits of randomness keep names apart between
    // tests and between test processes sharing a cluster; every character fits an unquoted
    // identifier.
    return QStringLiteral("t_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
}

// A connection to the cluster's maintenance database, straight through libpq:
// creating and dropping databases is all it does.
struct ClusterConnection {
    PGconn* conn = nullptr;
    explicit ClusterConnection(const QString& clusterConnectId)
    {
        const QByteArray id = clusterConnectId.toUtf8();
        const QByteArray user = TestDatabase::clusterUser().toUtf8();
        const char* keys[] = {"connect_timeout", "dbname", "user", nullptr};
        const char* values[] = {"4", id.constData(), user.isEmpty() ? nullptr : user.constData(), nullptr};
        // With expand_dbname set, the connect string passed as dbname is parsed into its key=value
        // pairs; connect_timeout limits the attempt to four seconds, and user is null when
        // OUTAGE_PG_USER is empty.
        conn = PQconnectdbParams(keys, values, 1);
    }
    ~ClusterConnection() { PQfinish(conn); }
    bool ok() const { return conn && PQstatus(conn) == CONNECTION_OK; }
    QString error() const { return QString::fromUtf8(PQerrorMessage(conn)).trimmed(); }
};

bool run(ClusterConnection& cluster, const QString& sql)
{
    PGresult* result = PQexec(cluster.conn, sql.toUtf8().constData());
    // Only PGRES_COMMAND_OK counts, so an error gives false; the caller reads the message from
    // cluster.error().
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return ok;
}

QString createDatabaseSql(const QString& name, const QString& templateName)
{
    // Copied file by file: much quicker than the default strategy, and the
    // test clusters run without fsync anyway.
    return QStringLiteral(
               "CREATE DATABASE %1 TEMPLATE %2 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' "
               "LC_CTYPE 'C.UTF-8' STRATEGY FILE_COPY")
        .arg(name, templateName);
}

// A database with the register's tables that every test database on the
// cluster is copied from.  Built under a private name and renamed when
// complete, so that a concurrent test process never copies a half-built one;
// its name carries a hash of the schema script.
QString schemaTemplate(ClusterConnection& cluster, const QString& clusterConnectId)
{
    // The hash, masked to 32 bits and printed as eight hex digits, gives one template per schema
    // script; a changed script gets a new name and a fresh build.
    const QString name =
        QStringLiteral("outage_template_%1")
            .arg(qHash(schemaScript(QStringLiteral("postgresql"))) & 0xffffffffu, 8, 16, QLatin1Char('0'));
    PGresult* found = PQexec(
        cluster.conn, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(name).toUtf8().constData());
    const bool exists = PQntuples(found) > 0;
    PQclear(found);
    if (exists) return name;

    const QString building = uniqueName();
    // Built from template0 under a unique name; when creation fails and the connection is gone,
    // SQLSTATE 08001 marks it as a connection failure.
    if (!run(cluster, createDatabaseSql(building, QStringLiteral("template0"))))
        throw DbError(cluster.error(), {},
                      PQstatus(cluster.conn) == CONNECTION_OK ? QString() : QStringLiteral("08001"));
    {
        // Scoped so the session is destroyed before the rename below, which PostgreSQL rejects
        // while other sessions use the database.
        DbSession session;
        session.setLogon(TestDatabase::withDatabaseName(clusterConnectId, building), TestDatabase::clusterUser(), {});
        session.logOn();
        createSchema(session);
    }
    // The rename fails when another process has meanwhile published a template under the same
    // name; the private copy is then dropped and the shared name returned.
    if (!run(cluster, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name)))
        run(cluster, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building));  // another process won
    return name;
}

void createClusterDatabase(const QString& clusterConnectId, const QString& name, bool withSchema)
{
    ClusterConnection cluster(clusterConnectId);
    if (!cluster.ok()) throw DbError(cluster.error(), {}, QStringLiteral("08001"));
    const QString templateName = withSchema ? schemaTemplate(cluster, clusterConnectId) : QStringLiteral("template0");
    if (!run(cluster, createDatabaseSql(name, templateName))) throw DbError(cluster.error());
}

// Sends the DROP and goes: the server finishes it on its own, so a test does
// not wait for the files to be removed.
void dropClusterDatabase(const QString& clusterConnectId, const QString& name)
{
    ClusterConnection cluster(clusterConnectId);
    // With no connection nothing is dropped and no error is raised, so the destructor passes
    // quietly over a stopped cluster.
    if (!cluster.ok()) return;  // the cluster is down (a fail-over test stopped it)
    const QByteArray sql = QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name).toUtf8();
    if (PQsendQuery(cluster.conn, sql.constData())) PQflush(cluster.conn);
}

// SQLite files live in memory-backed storage where there is some: commits
// there cost no disk flush.
std::unique_ptr<QTemporaryDir> temporaryFolder()
{
    const QString shm = QStringLiteral("/dev/shm");
    // /dev/shm is used only when it is a writable folder and the temporary folder could be made
    // there; otherwise the default temporary location serves, and the caller checks its validity.
    if (QFileInfo(shm).isDir() && QFileInfo(shm).isWritable()) {
        auto dir = std::make_unique<QTemporaryDir>(shm + QStringLiteral("/outage-test-XXXXXX"));
        if (dir->isValid()) return dir;
    }
    return std::make_unique<QTemporaryDir>();
}

}  // namespace

TestDatabase::TestDatabase(Backend backend, bool reserve, bool withSchema) : backend_(backend)
{
    if (backend == Backend::Sqlite) {
        dir_ = temporaryFolder();
        if (!dir_->isValid()) throw std::runtime_error("cannot create a temporary folder");
        // Each object has a folder of its own, so the file name only tells main from reserve; the
        // user is a fixed name.
        connectId_ = dir_->filePath(reserve ? QStringLiteral("reserve.db") : QStringLiteral("main.db"));
        user_ = QStringLiteral("USER_OIK");
        createSqliteDatabase(connectId_);
    } else {
        if (!postgresAvailable(reserve)) throw std::runtime_error("no PostgreSQL cluster configured");
        createOnCluster(clusterConnectId(reserve), withSchema);
        // The cluster database already carries the schema from its template when withSchema is
        // set, so the return skips the createSchema call below.
        return;
    }
    if (withSchema) createSchema(execSession());
}

TestDatabase::TestDatabase(const QString& clusterConnectId, bool withSchema) : backend_(Backend::Postgres)
{
    createOnCluster(clusterConnectId, withSchema);
}

void TestDatabase::createOnCluster(const QString& clusterConnectId, bool withSchema)
{
    cluster_ = clusterConnectId;
    // cluster_ and databaseName_ are set before the database exists; if creation throws, the
    // constructor fails and the destructor never runs, so no drop is attempted.
    databaseName_ = uniqueName();
    user_ = clusterUser();
    createClusterDatabase(cluster_, databaseName_, withSchema);
    connectId_ = withDatabaseName(cluster_, databaseName_);
}

TestDatabase::~TestDatabase()
{
    // The helper session is destroyed before the DROP is sent; WITH (FORCE) ends any other
    // connections.
    execSession_.reset();
    if (backend_ == Backend::Postgres) dropClusterDatabase(cluster_, databaseName_);
}

QString TestDatabase::folder() const { return dir_ ? dir_->path() : QString(); }

void TestDatabase::logOn(DbSession& session) const
{
    session.setLogon(connectId_, user_, {});
    session.logOn();
}

DbSession& TestDatabase::execSession()
{
    // Created on first use, and logged on again whenever it is found logged off, e.g. after
    // withSession discarded it.
    if (!execSession_) execSession_ = std::make_unique<DbSession>();
    if (!execSession_->isLoggedOn()) logOn(*execSession_);
    return *execSession_;
}

namespace {

// A connection ended by the server (a test stopped and started its cluster).
bool IsConnectionEnded(const DbError& error)
{
    // Class 08 covers connection exceptions, and 57P01 is PostgreSQL's admin_shutdown, sent to
    // sessions when the server stops.
    return error.sqlState().startsWith(QLatin1String("08")) || error.sqlState() == QLatin1String("57P01");
}

}  // namespace

template <typename Run>
auto TestDatabase::withSession(Run run)
{
    // One retry only: a second failure on the new session propagates, as does any error that is
    // not a lost connection, so run must tolerate running twice.
    try {
        return run(execSession());
    } catch (const DbError& error) {
        if (!IsConnectionEnded(error)) throw;
        execSession_.reset();  // the next session logs on anew
        return run(execSession());
    }
}

void TestDatabase::exec(const QString& sql)
{
    withSession([&](DbSession& session) {
        DbStatement statement(&session);
        statement.setSql(sql);
        try {
            statement.execute();
            session.commit();
        } catch (const DbError&) {
            // Rolls back only on a live connection; the rethrow lets withSession decide whether to
            // retry.
            if (session.isLoggedOn()) session.rollback();
            throw;
        }
    });
}

qint64 TestDatabase::queryInteger(const QString& sql)
{
    return withSession([&](DbSession& session) {
        DbStatement statement(&session);
        statement.setSql(sql);
        statement.open();
        return statement.eof() ? qint64{0} : statement.fieldAsInteger(0);
    });
}

bool TestDatabase::endConnectionOf(DbSession& session)
{
    // The backend PID is read on the target session and then terminated from the helper session, a
    // different connection; true only when pg_terminate_backend reports success within its 5000 ms
    // wait.
    DbStatement backend(&session);
    backend.setSql(QStringLiteral("SELECT pg_backend_pid() P"));
    backend.open();
    const qint64 pid = backend.fieldAsInteger(QStringLiteral("P"));
    backend.close();
    // Waits until the server process has ended.
    return queryInteger(QStringLiteral("SELECT CASE WHEN pg_terminate_backend(%1, 5000) THEN 1 ELSE 0 END").arg(pid)) ==
           1;
}

void BackendTest::SetUp()
{
    // The skip macro returns from SetUp, so no database is created for an unavailable server.
    OUTAGE_SKIP_UNLESS_AVAILABLE(GetParam());
    db = std::make_unique<TestDatabase>(GetParam());
    db->logOn(session);
}

void BackendTest::TearDown()
{
    // The test's session logs off before the database object is destroyed and its database
    // dropped.
    session.logOff();
    db.reset();
}
