#pragma once
// Reading the company structure for the structure tree: the groups that are
// not deleted, each with the RES of its membership rows, in the order the
// server returns the rows of one outer-join statement.

#include "structure/config_rec.h"

#include <QStringList>
#include <vector>

class TFOracleBase;

// One row of the tree statement.  A group without members comes back once
// with an empty RES name.
struct StructureTreeRow {
    int idGrres = 0;
    int idRes = 0;
    QString nameGrres;
    QString nameRes;
};

// A group node of the tree with its RES nodes.
struct StructureTreeGroup {
    TConfigRec group;
    std::vector<TConfigRec> members;
};

// The statement of the tree, line by line, in the Oracle outer-join notation
// (the driver's dialect translates it).
QStringList StructureTreeStatementLines();

// Turns the rows into group nodes: a new group node starts whenever a row's
// group differs from the previous row's, so a group whose rows come back apart
// shows once for each run of consecutive rows.
std::vector<StructureTreeGroup> GroupStructureRows(const std::vector<StructureTreeRow>& rows);

// Runs the tree statement.  A failure to open yields no rows; a failure while
// stepping keeps the rows read before it.
std::vector<StructureTreeRow> ReadStructureRows(TFOracleBase* base = nullptr);
