#pragma once
// A register database for the selection tests: a fresh test database on one
// backend with a small fixed set of groups, RES and outages, a start folder
// whose sdku.ini names it (one server), and a database module logged on to it.

#include "db/oracle_base.h"
#include "platform/day_date.h"
#include "support/test_database.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

struct OutageFixtureRow {
    int id;
    int group;
    int res;
    int species;
    DayDate off;
    DayDate on;
    const char* podst;
    double power;
    int delProp = 0;
};

class RegisterDatabase {
public:
    explicit RegisterDatabase(Backend backend);
    ~RegisterDatabase();

    TestDatabase& db() { return *db_; }
    TFOracleBase& module() { return *module_; }

    // The database of a backend shared by the tests of one program run.
    static RegisterDatabase& shared(Backend backend);
    static void releaseShared();

private:
    void insertFixture();

    std::unique_ptr<TestDatabase> db_;
    QTemporaryDir folder_;
    std::unique_ptr<TFOracleBase> module_;
};

inline DayDate at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return day_date::fromParts(y, m, d, h, mi, s);
}

// Names of the fixture's groups and RES.
namespace fixture {
inline const QString kNorth = QStringLiteral("Северные ЭС");
inline const QString kSouth = QStringLiteral("Южные ЭС");
inline const QString kLongGroup = QStringLiteral("Центральные электросети");  // 23 characters
inline const QString kGoneGroup = QStringLiteral("Упразднённые");             // deleted group
inline const QString kForest = QStringLiteral("Лесной");
inline const QString kField = QStringLiteral("Полевой");
inline const QString kLongRes = QStringLiteral("Краснознаменский");  // 16 characters
inline const QString kGoneRes = QStringLiteral("Старый");            // deleted RES
}  // namespace fixture
