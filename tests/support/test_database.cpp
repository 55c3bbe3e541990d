#include "support/test_database.h"

#include "platform/sql/db_error.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"

#include <QCoreApplication>
#include <QDir>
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
    id.remove(dbname);
    return id.simplified() + QStringLiteral(" dbname=") + name;
}

namespace {

QString uniqueName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("t_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
}

// A logged-on session to the cluster's maintenance database.
std::unique_ptr<DbSession> adminSession(bool reserve)
{
    auto session = std::make_unique<DbSession>();
    session->setLogon(TestDatabase::clusterConnectId(reserve), TestDatabase::clusterUser(), {});
    session->logOn();
    return session;
}

}  // namespace

TestDatabase::TestDatabase(Backend backend, bool reserve, bool withSchema) : backend_(backend), reserve_(reserve)
{
    if (backend == Backend::Sqlite) {
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid()) throw std::runtime_error("cannot create a temporary folder");
        connectId_ = dir_->filePath(reserve ? QStringLiteral("reserve.db") : QStringLiteral("main.db"));
        user_ = QStringLiteral("USER_OIK");
        createSqliteDatabase(connectId_);
    } else {
        if (!postgresAvailable(reserve)) throw std::runtime_error("no PostgreSQL cluster configured");
        databaseName_ = uniqueName();
        user_ = clusterUser();
        createPostgresDatabase(*adminSession(reserve), databaseName_);
        connectId_ = withDatabaseName(clusterConnectId(reserve), databaseName_);
    }
    if (withSchema) createSchema(execSession());
}

TestDatabase::~TestDatabase()
{
    execSession_.reset();
    if (backend_ == Backend::Postgres) {
        try {
            dropPostgresDatabase(*adminSession(reserve_), databaseName_);
        } catch (const DbError&) {
            // The cluster is down (a fail-over test stopped it): it is thrown away anyway.
        }
    }
}

QString TestDatabase::folder() const { return dir_ ? dir_->path() : QString(); }

void TestDatabase::logOn(DbSession& session) const
{
    session.setLogon(connectId_, user_, {});
    session.logOn();
}

DbSession& TestDatabase::execSession()
{
    if (!execSession_) execSession_ = std::make_unique<DbSession>();
    if (!execSession_->isLoggedOn()) logOn(*execSession_);
    return *execSession_;
}

void TestDatabase::exec(const QString& sql)
{
    DbSession& session = execSession();
    DbStatement statement(&session);
    statement.setSql(sql);
    try {
        statement.execute();
        session.commit();
    } catch (const DbError&) {
        session.rollback();
        throw;
    }
}

qint64 TestDatabase::queryInteger(const QString& sql)
{
    DbStatement statement(&execSession());
    statement.setSql(sql);
    statement.open();
    return statement.eof() ? 0 : statement.fieldAsInteger(0);
}

void BackendTest::SetUp()
{
    OUTAGE_SKIP_UNLESS_AVAILABLE(GetParam());
    db = std::make_unique<TestDatabase>(GetParam());
    db->logOn(session);
}

void BackendTest::TearDown()
{
    session.logOff();
    db.reset();
}
