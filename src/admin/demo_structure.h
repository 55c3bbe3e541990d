#pragma once
// The company structure of the demo database: RES groups (names of at most 15
// characters) and RES (at most 12), with one RES belonging to two groups.

#include "platform/day_date.h"

#include <QString>
#include <utility>
#include <vector>

class DbSession;

struct DemoStructure {
    std::vector<QString> groupNames;               // ID_GRRES = index + 1
    std::vector<QString> resNames;                 // ID_RES = index + 1
    std::vector<std::pair<int, int>> memberships;  // (ID_GRRES, ID_RES)
};

const DemoStructure& demoStructure();

// Inserts the groups, RES and memberships, all created at createDate.
void writeDemoStructure(DbSession& session, const DemoStructure& structure, DayDate createDate);
