/*
 * Builds the shared setup for the editing tests. EditingDatabase fills a fresh TestDatabase with a
 * server row, three groups, three RES and their links. It then writes an sdku.ini into its
 * temporary folder naming the connect id and user, so each module from newModule opens that
 * database. insert and read move one KESTRUNS row, each in its own committed session. TestStation
 * gives one workstation its own module, window, register pages and EditingDialogs, and pick
 * rereads a page and selects a row by its tag.
 */
#include "editing/editing_fixture.h"

#include "editing/forms/edi_form.h"
#include "platform/sql/db_statement.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"
#include "register/structure_list.h"

#include <QFile>
#include <QVBoxLayout>
#include <stdexcept>

// db_ is declared before folder_, so both exist by the time the body calls fill.
EditingDatabase::EditingDatabase(Backend backend) : db_(std::make_unique<TestDatabase>(backend)) { fill(); }

EditingDatabase::EditingDatabase(const QString& clusterConnectId)
    : db_(std::make_unique<TestDatabase>(clusterConnectId))
{
    fill();
}

void EditingDatabase::fill()
{
    // The folder is checked before any insert, so construction stops with nothing written when it
    // cannot be made.
    if (!folder_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    db_->exec(QStringLiteral("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 0, 0)"));
    // table and key build the column names; for example {"KESTRUN_RES", "RES", 2, kField} becomes
    // INSERT INTO KESTRUN_RES (ID_RES, NAME_RES, DEL_PROP) VALUES (2, 'Полевой', 0), with the name
    // spliced into the quotes as text.
    const struct {
        const char* table;
        const char* key;
        int id;
        QString name;
    } names[] = {
        {"KESTRUN_GRRES", "GRRES", 1, structure::kNorth}, {"KESTRUN_GRRES", "GRRES", 2, structure::kSouth},
        {"KESTRUN_GRRES", "GRRES", 3, structure::kEmpty}, {"KESTRUN_RES", "RES", 1, structure::kForest},
        {"KESTRUN_RES", "RES", 2, structure::kField},     {"KESTRUN_RES", "RES", 3, structure::kRiver},
    };
    for (const auto& n : names)
        db_->exec(QStringLiteral("INSERT INTO %1 (ID_%2, NAME_%2, DEL_PROP) VALUES (%3, '%4', 0)")
                      .arg(QLatin1String(n.table), QLatin1String(n.key))
                      .arg(n.id)
                      .arg(n.name));
    // Group 1 holds RES 1 and 2 and group 2 holds RES 3; group 3 gets no link, which makes it the
    // group without RES.
    for (const auto& [group, res] : {std::pair{1, 1}, {1, 2}, {2, 3}})
        db_->exec(QStringLiteral("INSERT INTO KESTRUN_RES_IN_GR (ID_GRRES, ID_RES, DEL_PROP) VALUES (%1, %2, 0)")
                      .arg(group)
                      .arg(res));

    // The ini goes into the same folder that newModule hands to each module; the QFile closes when
    // it leaves scope.
    QFile ini(folder_.filePath(QStringLiteral("sdku.ini")));
    if (!ini.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write sdku.ini");
    ini.write(QStringLiteral("[Alias]\nSERVER_NAME=%1\nUSER_NAME=%2\nSharedAccount=1\n")
                  .arg(db_->connectId(), db_->user())
                  .toUtf8());
}

std::unique_ptr<TFOracleBase> EditingDatabase::newModule()
{
    auto module = std::make_unique<TFOracleBase>(folder_.path());
    module->ShowDbErrors = false;
    return module;
}

void EditingDatabase::insert(const StoredOutage& outage)
{
    // Each call logs on its own session and commits at the end, so modules on other sessions can
    // see the row.
    DbSession session;
    db_->logOn(session);
    DbStatement statement(&session);
    statement.setSql(QStringLiteral(
        "INSERT INTO KESTRUNS (ID_KESTRUNS, ID_GRRES, ID_RES, SPECIES, DATE_TIME_OFF, DATE_TIME_ON, NAME_PODST, "
        "NAME_RP_TP, FIDER, REGION_OFF, REASON, POWER_NOT_GIVE, HWO_EDIT, DEL_PROP) VALUES (:ID, :GR, :RES, :SP, "
        ":OFF, :ON_, :PODST, :RPTP, :FIDER, :REGION, :REASON, :POWER, :MARK, :DEL)"));
    // Every placeholder in the SQL is declared with its type before any value is set; the names
    // here must match the colon names above.
    const std::pair<const char*, DbType> variables[] = {
        {"ID", DbType::Integer}, {"GR", DbType::Integer},  {"RES", DbType::Integer}, {"SP", DbType::Integer},
        {"OFF", DbType::Date},   {"ON_", DbType::Date},    {"PODST", DbType::Text},  {"RPTP", DbType::Text},
        {"FIDER", DbType::Text}, {"REGION", DbType::Text}, {"REASON", DbType::Text}, {"POWER", DbType::Float},
        {"MARK", DbType::Text},  {"DEL", DbType::Integer},
    };
    for (const auto& [name, type] : variables) statement.declareVariable(QString::fromLatin1(name), type);
    statement.setInteger(QStringLiteral("ID"), outage.id);
    statement.setInteger(QStringLiteral("GR"), outage.group);
    statement.setInteger(QStringLiteral("RES"), outage.res);
    statement.setInteger(QStringLiteral("SP"), outage.species);
    statement.setDate(QStringLiteral("OFF"), outage.off);
    statement.setDate(QStringLiteral("ON_"), outage.on);
    statement.setText(QStringLiteral("PODST"), outage.podst);
    statement.setText(QStringLiteral("RPTP"), outage.rpTp);
    statement.setText(QStringLiteral("FIDER"), outage.fider);
    statement.setText(QStringLiteral("REGION"), outage.region);
    statement.setText(QStringLiteral("REASON"), outage.reason);
    statement.setFloat(QStringLiteral("POWER"), outage.power);
    statement.setText(QStringLiteral("MARK"), outage.mark);
    statement.setInteger(QStringLiteral("DEL"), outage.delProp);
    statement.execute();
    session.commit();
}

StoredOutage EditingDatabase::read(int id)
{
    DbSession session;
    db_->logOn(session);
    DbStatement query(&session);
    // The id is a number formatted into the SQL, so it needs no quoting.
    query.setSql(QStringLiteral("SELECT * FROM KESTRUNS WHERE ID_KESTRUNS = ") + QString::number(id));
    query.open();
    StoredOutage outage;
    // With no matching row, the default StoredOutage comes back with id 0.
    if (query.eof()) return outage;
    outage.id = static_cast<int>(query.fieldAsInteger(QStringLiteral("ID_KESTRUNS")));
    outage.group = static_cast<int>(query.fieldAsInteger(QStringLiteral("ID_GRRES")));
    outage.res = static_cast<int>(query.fieldAsInteger(QStringLiteral("ID_RES")));
    outage.species = static_cast<int>(query.fieldAsInteger(QStringLiteral("SPECIES")));
    outage.off = query.fieldAsDate(QStringLiteral("DATE_TIME_OFF"));
    outage.on = query.fieldAsDate(QStringLiteral("DATE_TIME_ON"));
    outage.podst = query.fieldAsText(QStringLiteral("NAME_PODST"));
    outage.rpTp = query.fieldAsText(QStringLiteral("NAME_RP_TP"));
    outage.fider = query.fieldAsText(QStringLiteral("FIDER"));
    outage.region = query.fieldAsText(QStringLiteral("REGION_OFF"));
    outage.reason = query.fieldAsText(QStringLiteral("REASON"));
    outage.power = query.fieldAsFloat(QStringLiteral("POWER_NOT_GIVE"));
    outage.mark = query.fieldAsText(QStringLiteral("HWO_EDIT"));
    outage.delProp = static_cast<int>(query.fieldAsInteger(QStringLiteral("DEL_PROP")));
    // A NULL switch-on time is forced to 0 whatever fieldAsDate gave, so it compares equal to a
    // default StoredOutage.on.
    if (query.fieldIsNull(QStringLiteral("DATE_TIME_ON"))) outage.on = 0;
    return outage;
}

int EditingDatabase::count(const QString& where)
{
    // where is appended as raw SQL; the default "1 = 1" counts every row.
    return static_cast<int>(db_->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS WHERE ") + where));
}

// module_ is made in the initializer list because LoadStructureList below reads the structure
// through it.
TestStation::TestStation(EditingDatabase& database, const QString& name, int level)
    : computerName(name), accessLevel(level), module_(database.newModule())
{
    window_ = std::make_unique<QWidget>();
    pages_ = new RegisterPages(window_.get());
    pages_->SetUpRegisterGrids();
    intervalButton_ = new QToolButton(window_.get());
    intervalButton_->setText(QStringLiteral("С начала 2024 года"));
    auto* layout = new QVBoxLayout(window_.get());
    layout->addWidget(intervalButton_);
    layout->addWidget(pages_);
    window_->resize(1000, 600);
    structureList = LoadStructureList(module_.get());

    RegisterHost host;
    host.window = window_.get();
    host.pages = pages_;
    host.structureList = &structureList;
    host.intervalButton = intervalButton_;
    // The lambda takes the species from the current page and uses a fixed 1990 to 2100 interval,
    // so every test outage falls inside it. It captures this, so it is valid only while the
    // station lives.
    host.selectionInputs = [this] {
        SelectionInputs inputs;
        inputs.species = pages_->currentIndex();
        inputs.intervalStart = at(1990, 1, 1);
        inputs.intervalEnd = at(2100, 1, 1);
        inputs.intervalCaption = intervalButton_->text();
        return inputs;
    };
    // station() hands the dialogs pointers to this object's module, record and state, so the test
    // sees what the dialogs change.
    editing_ = std::make_unique<EditingDialogs>(host, station());
}

TestStation::~TestStation()
{
    // The dialogs go first because they hold the window widgets and the module. The window then
    // deletes pages_ and intervalButton_ as its children, and the module goes last.
    editing_.reset();
    window_.reset();
    module_.reset();
}

Workstation TestStation::station()
{
    Workstation station;
    station.base = module_.get();
    station.record = &record;
    station.state = &state;
    station.computerName = computerName;
    station.accessLevel = accessLevel;
    return station;
}

TEdiForm& TestStation::form() { return *editing_->EdiForm; }

void TestStation::showPage(int species)
{
    pages_->setCurrentIndex(species);
    pages_->setCurrentGrid(species);
}

bool TestStation::pick(int species, int id)
{
    showPage(species);
    // The register is reread so that rows inserted after construction appear in the grid.
    editing_->ReadRegisterAgain();
    StringGrid* grid = pages_->CurrentGrid();
    // Row 0 is not searched. A row's tag is the outage id plus RowTagOffset, so outage 5 matches
    // the row tagged 5 + RowTagOffset.
    for (int row = 1; row < grid->rowCount(); ++row) {
        if (grid->rowTag(row) == id + RegisterPages::RowTagOffset) {
            grid->selectRows(row, row);
            return true;
        }
    }
    return false;
}

Workstation LocalStation(Undersupply& record, EditingState& state, const QString& computerName, int accessLevel)
{
    Workstation station;
    station.record = &record;
    station.state = &state;
    // An empty name keeps Workstation's own default; base is never set here.
    if (!computerName.isEmpty()) station.computerName = computerName;
    station.accessLevel = accessLevel;
    return station;
}

void EditingDatabaseTest::SetUp()
{
    // An unavailable backend is skipped before any database is built.
    OUTAGE_SKIP_UNLESS_AVAILABLE(GetParam());
    database = std::make_unique<EditingDatabase>(GetParam());
    module = database->newModule();
}
