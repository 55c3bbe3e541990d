#pragma once
// A register database of either server with a database module over it, for
// the structure window's and the group editor's tests.  The module reads a
// one-server sdku.ini from a temporary start folder, finds the server
// writable, and is the default module of the wrappers.  Database errors the
// wrappers report are collected; a test that expects none fails on them.

#include "db/oracle_base.h"
#include "structure/config_rec.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

class QListWidget;
class QTreeWidget;

class StructureDbTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Structure rows written directly (names without quotes); a deleted row
    // gets the server's date as its deletion date.
    void addGroup(int id, const QString& name, int delProp = 0);
    void addRes(int id, const QString& name, int delProp = 0);
    void addMembership(int idGrres, int idRes, int delProp = 0);

    qint64 count(const QString& sql) { return db->queryInteger(sql); }
    // One text value read through the module's main session.
    QString text(const QString& sql);

    // Membership rows of a pair, and of them the ones marked deleted.
    qint64 memberships(int idGrres, int idRes);
    qint64 deletedMemberships(int idGrres, int idRes);

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TFOracleBase> module;
    QStringList dbErrors;  // reports of the wrappers
    bool dbErrorsExpected = false;

private:
    void openDatabase();
    void closeDatabase();

    QTemporaryDir startFolder_;
};

// Readable records in assertion messages.
void PrintTo(const TConfigRec& rec, std::ostream* out);
void PrintTo(const QString& text, std::ostream* out);

// The texts of a list, in order.
QStringList listTexts(const QListWidget* list);
// The records of a list, in order.
std::vector<TConfigRec> listRecords(const QListWidget* list);
// The tree as lines: "group" for group nodes and "group/RES" for RES nodes,
// in the tree's order.
QStringList treeLines(const QTreeWidget* tree);
