/*
 * Builds the register database the selection tests run against. The constructor creates a test
 * database on the given backend and checks that its temporary folder exists. It then inserts and
 * commits the fixture and writes an sdku.ini in that folder naming the database's connect id and
 * user. Only after that does it create the TFOracleBase module on the folder. shared() keeps one
 * such database per backend for the whole run, and releaseShared() drops them all.
 */
#include "register/register_test_support.h"

#include "platform/sql/db_statement.h"

#include <QFile>
#include <map>
#include <stdexcept>

namespace {

// Outages of the tests, by what they show:
//  - species 0 around the interval 10.03.2024 - 20.03.2024 (06:00 to 05:59);
//  - one outage of every species on 11.06.2024 with the same texts, for the
//    cells per species.
const OutageFixtureRow kOutages[] = {
    {1, 1, 1, 0, at(2024, 3, 10, 6, 0), at(2024, 3, 10, 8, 0), "ПС Лесная#Т-1#", 1.5},
    {2, 1, 1, 0, at(2024, 3, 10, 5, 59), at(2024, 3, 10, 5, 59, 40), "ПС Ранняя#", 1},
    {3, 2, 2, 0, at(2024, 3, 20, 5, 59), at(2024, 3, 20, 5, 59, 50), "ПС Южная-2#", 2.25},
    {4, 1, 1, 0, at(2024, 3, 20, 6, 0), at(2024, 3, 20, 7, 0), "ПС Поздняя#", 1},
    {5, 2, 2, 0, at(2024, 3, 15, 12, 0), 0, "ПС Юж#ная#", 10},
    {6, 1, 1, 0, at(2024, 3, 12, 10, 0), 0, "ПС Удалённая#", 100, 1},
    {7, 4, 4, 0, at(2024, 3, 14, 9, 30), at(2024, 3, 14, 12, 0), "ПС Старая#", 0.125},
    {8, 3, 3, 0, at(2024, 3, 16, 10, 0), at(2024, 3, 16, 11, 0), "ПС Центральная#", 3},
    {9, 1, 1, 0, at(2024, 2, 1, 8, 0), at(2024, 3, 25, 10, 0), "ПС Февральская#", 1},
    {10, 1, 1, 0, at(2024, 2, 1, 9, 0), at(2024, 3, 11, 10, 0), "ПС Зимняя#", 1},
    {11, 1, 1, 0, at(2024, 3, 25, 10, 0), 0, "ПС Мартовская#", 1},
    {12, 2, 2, 0, at(2024, 3, 5, 10, 0), at(2024, 3, 20, 5, 59), "ПС Граничная#", 1},
    {13, 2, 2, 0, at(2024, 3, 5, 11, 0), at(2024, 3, 20, 6, 0), "ПС Запоздалая#", 1},
    {14, 1, 1, 0, at(2024, 3, 20, 5, 59, 30), at(2024, 3, 20, 8, 0), "ПС Секундная#", 1},
    {15, 2, 2, 0, at(2024, 6, 11, 7, 5), at(2024, 6, 12, 9, 10), "P1#P2#", 12.5},
    {20, 2, 2, 1, at(2024, 6, 11, 7, 5), at(2024, 6, 12, 9, 10), "P1#P2#", 12.5},
    {21, 2, 2, 2, at(2024, 6, 11, 7, 5), at(2024, 6, 12, 9, 10), "P1#P2#", 12.5},
    {22, 2, 2, 3, at(2024, 6, 11, 7, 5), at(2024, 6, 12, 9, 10), "P1#P2#", 12.5},
    {23, 2, 2, 4, at(2024, 6, 11, 7, 5), at(2024, 6, 12, 9, 10), "P1#P2#", 12.5},
    {24, 2, 2, 5, at(2024, 6, 11, 7, 5), at(2024, 6, 12, 9, 10), "P1#P2#", 12.5},
    {25, 1, 1, 2, at(2024, 3, 1, 7, 0), 0, "ВЛ Северная#", 4},  // species 2, still off
};

// A function-local static, so the map is built on first use and not during static initialisation;
// its databases live until releaseShared() or program exit.
std::map<Backend, std::unique_ptr<RegisterDatabase>>& sharedDatabases()
{
    static std::map<Backend, std::unique_ptr<RegisterDatabase>> databases;
    return databases;
}

}  // namespace

// folder_ is default-constructed between db_ and module_ and creates the temporary directory. If
// it failed, the exception leaves the constructor, and the already built db_ is destroyed by the
// language's rules for partly constructed objects.
RegisterDatabase::RegisterDatabase(Backend backend) : db_(std::make_unique<TestDatabase>(backend))
{
    if (!folder_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    insertFixture();
    QFile ini(folder_.filePath(QStringLiteral("sdku.ini")));
    if (!ini.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write sdku.ini");
    // The file holds a single [Alias] section: %1 takes the connect id and %2 the user name, and
    // the text is written as UTF-8.
    ini.write(QStringLiteral("[Alias]\nSERVER_NAME=%1\nUSER_NAME=%2\nSharedAccount=1\n")
                  .arg(db_->connectId(), db_->user())
                  .toUtf8());
    ini.close();
    module_ = std::make_unique<TFOracleBase>(folder_.path());
    module_->ShowDbErrors = false;
}

// Without these resets, members would die in reverse order of declaration, and the temporary
// folder would go before the test database. Here the module goes first, then the database, and the
// folder last.
RegisterDatabase::~RegisterDatabase()
{
    module_.reset();
    db_.reset();
}

RegisterDatabase& RegisterDatabase::shared(Backend backend)
{
    auto& databases = sharedDatabases();
    // operator[] inserts an empty slot for a new backend. If the constructor throws, the slot
    // stays empty and the next call tries again.
    auto& slot = databases[backend];
    if (!slot) slot = std::make_unique<RegisterDatabase>(backend);
    return *slot;
}

// Destroys every shared database, so a later shared() call builds a new one with a fresh fixture.
void RegisterDatabase::releaseShared() { sharedDatabases().clear(); }

void RegisterDatabase::insertFixture()
{
    // Gives SRV a single row of zeros before anything else is inserted.
    db_->exec(QStringLiteral("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 0, 0)"));
    DbSession session;
    db_->logOn(session);
    DbStatement statement(&session);

    // Ids 1 to 3 of each table are live and id 4 is marked deleted, so tests can show that deleted
    // groups and RES are left out.
    const struct {
        const char* table;
        int id;
        QString name;
        int delProp;
    } names[] = {
        {"KESTRUN_GRRES", 1, fixture::kNorth, 0},     {"KESTRUN_GRRES", 2, fixture::kSouth, 0},
        {"KESTRUN_GRRES", 3, fixture::kLongGroup, 0}, {"KESTRUN_GRRES", 4, fixture::kGoneGroup, 1},
        {"KESTRUN_RES", 1, fixture::kForest, 0},      {"KESTRUN_RES", 2, fixture::kField, 0},
        {"KESTRUN_RES", 3, fixture::kLongRes, 0},     {"KESTRUN_RES", 4, fixture::kGoneRes, 1},
    };
    for (const auto& n : names) {
        const QString table = QString::fromLatin1(n.table);
        // Chooses the column suffix: for KESTRUN_RES the statement becomes INSERT INTO KESTRUN_RES
        // (ID_RES, NAME_RES, CREATE_DATE, DEL_PROP) ...
        const QString key = table == QLatin1String("KESTRUN_GRRES") ? QStringLiteral("GRRES") : QStringLiteral("RES");
        // Each row sets new SQL, so the previous row's declared variables are cleared before these
        // three are declared again.
        statement.clearVariables();
        statement.setSql(QStringLiteral("INSERT INTO %1 (ID_%2, NAME_%2, CREATE_DATE, DEL_PROP) VALUES (:ID, :NAME, "
                                        "SYSDATE, :DEL)")
                             .arg(table, key));
        statement.declareVariable(QStringLiteral("ID"), DbType::Integer);
        statement.declareVariable(QStringLiteral("NAME"), DbType::Text);
        statement.declareVariable(QStringLiteral("DEL"), DbType::Integer);
        statement.setInteger(QStringLiteral("ID"), n.id);
        statement.setText(QStringLiteral("NAME"), n.name);
        statement.setInteger(QStringLiteral("DEL"), n.delProp);
        statement.execute();
    }

    statement.clearVariables();
    statement.setSql(QStringLiteral(
        "INSERT INTO KESTRUNS (ID_KESTRUNS, ID_GRRES, ID_RES, SPECIES, DATE_TIME_OFF, DATE_TIME_ON, NAME_PODST, "
        "NAME_RP_TP, FIDER, REGION_OFF, REASON, POWER_NOT_GIVE, DEL_PROP) VALUES (:ID, :GR, :RES, :SP, :OFF, :ON_, "
        ":PODST, :RPTP, :FIDER, :REGION, :REASON, :POWER, :DEL)"));
    const std::pair<const char*, DbType> variables[] = {
        {"ID", DbType::Integer},  {"GR", DbType::Integer},  {"RES", DbType::Integer}, {"SP", DbType::Integer},
        {"OFF", DbType::Date},    {"ON_", DbType::Date},    {"PODST", DbType::Text},  {"RPTP", DbType::Text},
        {"FIDER", DbType::Text},  {"REGION", DbType::Text}, {"REASON", DbType::Text}, {"POWER", DbType::Float},
        {"DEL", DbType::Integer},
    };
    // The outage statement does not change between rows, so its variables are declared once and
    // only their values are set in the loop.
    for (const auto& [name, type] : variables) statement.declareVariable(QString::fromLatin1(name), type);
    for (const OutageFixtureRow& row : kOutages) {
        statement.setInteger(QStringLiteral("ID"), row.id);
        statement.setInteger(QStringLiteral("GR"), row.group);
        statement.setInteger(QStringLiteral("RES"), row.res);
        statement.setInteger(QStringLiteral("SP"), row.species);
        statement.setDate(QStringLiteral("OFF"), row.off);
        // An on value of 0 marks an outage not yet switched back on, as the fixture's last row
        // notes.
        statement.setDate(QStringLiteral("ON_"), row.on);
        statement.setText(QStringLiteral("PODST"), QString::fromUtf8(row.podst));
        // These four texts are the same for every outage; only the substation text varies by row.
        statement.setText(QStringLiteral("RPTP"), QStringLiteral("R#"));
        statement.setText(QStringLiteral("FIDER"), QStringLiteral("F#"));
        statement.setText(QStringLiteral("REGION"), QStringLiteral("G#"));
        statement.setText(QStringLiteral("REASON"), QStringLiteral("C#"));
        statement.setFloat(QStringLiteral("POWER"), row.power);
        statement.setInteger(QStringLiteral("DEL"), row.delProp);
        statement.execute();
    }
    // Committing before logging off keeps the fixture once this session is closed.
    session.commit();
    session.logOff();
}
