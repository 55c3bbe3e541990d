#pragma once
// The editing tests' world: a fresh register database on one backend with a
// small company structure, a start folder whose sdku.ini names it, and any
// number of workstations on it.  Each workstation has its own database module,
// computer name, access level, working record, editing state, register pages
// and editing dialogs, so that two of them in one test act like two programs
// on two machines.

#include "db/oracle_base.h"
#include "editing/forms/editing_dialogs.h"
#include "editing/workstation.h"
#include "platform/day_date.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

class RegisterPages;
class TEdiForm;

// Groups and RES of the structure: two groups with RES, one without.
namespace structure {
inline const QString kNorth = QStringLiteral("Северные ЭС");  // ID 1: Лесной (1), Полевой (2)
inline const QString kSouth = QStringLiteral("Южные ЭС");     // ID 2: Речной (3)
inline const QString kEmpty = QStringLiteral("Пустая");       // ID 3: no RES
inline const QString kForest = QStringLiteral("Лесной");
inline const QString kField = QStringLiteral("Полевой");
inline const QString kRiver = QStringLiteral("Речной");
}  // namespace structure

struct StoredOutage {
    int id = 0;
    int group = 0;
    int res = 0;
    int species = 0;
    DayDate off = 0;
    DayDate on = 0;
    QString podst;
    QString rpTp;
    QString fider;
    QString region;
    QString reason;
    double power = 0;
    QString mark;  // HWO_EDIT
    int delProp = 0;
};

class EditingDatabase {
public:
    explicit EditingDatabase(Backend backend);
    // On a PostgreSQL cluster of the test's own, which it may stop and start.
    explicit EditingDatabase(const QString& clusterConnectId);

    TestDatabase& db() { return *db_; }
    QString folder() const { return folder_.path(); }
    // A database module of its own on this database.
    std::unique_ptr<TFOracleBase> newModule();

    void insert(const StoredOutage& outage);
    // The outage as stored (an empty id when there is no row).
    StoredOutage read(int id);
    int count(const QString& where = QStringLiteral("1 = 1"));

private:
    void fill();

    std::unique_ptr<TestDatabase> db_;
    QTemporaryDir folder_;
};

// One workstation on the database.
class TestStation {
public:
    TestStation(EditingDatabase& database, const QString& computerName, int accessLevel = 3);
    ~TestStation();

    TFOracleBase& module() { return *module_; }
    Workstation station();
    TEdiForm& form();
    EditingDialogs& editing() { return *editing_; }
    RegisterPages& pages() { return *pages_; }
    // The window holding the register pages (not shown until a test shows it).
    QWidget& window() { return *window_; }

    // Shows the register page of species (a wide interval) and makes the row
    // of outage id the current one; false when the page does not show it.
    bool pick(int species, int id);
    // Shows the page without reading it (for adding).
    void showPage(int species);

    Undersupply record;
    EditingState state;
    QStringList structureList;
    QString computerName;
    int accessLevel;

private:
    std::unique_ptr<TFOracleBase> module_;
    std::unique_ptr<QWidget> window_;
    RegisterPages* pages_ = nullptr;
    QToolButton* intervalButton_ = nullptr;
    std::unique_ptr<EditingDialogs> editing_;
};

// A workstation without a database module over a record and a state of the
// test's own (forms that need no database).
Workstation LocalStation(Undersupply& record, EditingState& state, const QString& computerName = {},
                         int accessLevel = 3);

// Tests over both servers, each with a fresh database and one module on it.
class EditingDatabaseTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;

    std::unique_ptr<EditingDatabase> database;
    std::unique_ptr<TFOracleBase> module;
};

inline DayDate at(int y, int m, int d, int h = 0, int mi = 0) { return day_date::fromParts(y, m, d, h, mi); }
