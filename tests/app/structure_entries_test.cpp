// The group and RES lists built from the structure list.

#include "register/structure_list.h"

#include <gtest/gtest.h>

namespace {
const QStringList kStructure{"#Север", "$Окский", "$Лесной", "#Пустая", "#Юг", "$Южный", "$Окский"};
}

TEST(StructureEntries, GroupListHasEmptyEntryThenGroupsInOrder)
{
    EXPECT_EQ(FillGroupList(kStructure), QStringList({"", "Север", "Пустая", "Юг"}));
    EXPECT_EQ(FillGroupList({}), QStringList({""}));
}

TEST(StructureEntries, ResListPerGroup)
{
    struct Case {
        QString group;
        QStringList entries;
        bool found;
    };
    const Case cases[] = {
        {"Север", {"", "Окский", "Лесной"}, true},
        {"Юг", {"", "Южный", "Окский"}, true},  // a RES under two groups is listed under both
        {"Пустая", {""}, true},                // a group without RES, another group follows
        {"", {""}, false},                     // the empty group entry
        {"север", {""}, false},                // case counts
        {"Юг ", {""}, false},                  // blanks count
        {"Окский", {""}, false},               // a RES is not a group
    };
    for (const Case& c : cases) {
        bool found = !c.found;
        EXPECT_EQ(FillResList(kStructure, c.group, &found), c.entries) << c.group.toStdString();
        EXPECT_EQ(found, c.found) << c.group.toStdString();
    }
}

TEST(StructureEntries, GroupNameWithDollarEndsThePreviousGroup)
{
    const QStringList structure{"#A", "$r1", "#B$", "$r2"};
    EXPECT_EQ(FillResList(structure, "A"), QStringList({"", "r1"}));
    EXPECT_EQ(FillResList(structure, "B$"), QStringList({"", "r2"}));
}
