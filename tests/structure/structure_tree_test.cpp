// The structure window: the tree built from the outer-join statement on both
// servers, the buttons that follow the selected node, and the rebuilding on
// activation and after the group editor.

#include "structure/forms/config_items.h"
#include "structure/forms/tf_check_grres.h"
#include "structure/forms/tf_config.h"
#include "structure/structure_test_support.h"
#include "structure/structure_tree_query.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QListWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// --- Grouping the rows into nodes (no database) ---

struct GroupingCase {
    // Printed with a failing expectation, so the failing case can be identified.
    const char* name;
    std::vector<StructureTreeRow> rows;
    QStringList lines;  // "group" and "group/RES", as treeLines writes them
};

// Writes groups in the same form as treeLines, so grouping results compare to expected lines
// without building a widget.
QStringList linesOf(const std::vector<StructureTreeGroup>& groups)
{
    QStringList lines;
    for (const StructureTreeGroup& group : groups) {
        lines << group.group.Name;
        for (const TConfigRec& member : group.members) lines << group.group.Name + QLatin1Char('/') + member.Name;
    }
    return lines;
}

TEST(StructureTreeGrouping, RowsBecomeGroupNodesByRunsOfTheSameGroup)
{
    // Each row is {group id, RES id, group name, RES name}. A row with an empty RES name gives a
    // group with no member, even when the RES id is nonzero, as in the G3 case. Grouping follows
    // runs of rows: in the fourth case G1 appears twice because the G2 row lies between its rows.
    const std::vector<GroupingCase> cases = {
        {"no rows", {}, {}},
        {"group without members", {{1, 0, "G1", ""}}, {"G1"}},
        {"members in order",
         {{1, 10, "G1", "R10"}, {1, 11, "G1", "R11"}, {2, 0, "G2", ""}},
         {"G1", "G1/R10", "G1/R11", "G2"}},
        {"rows of one group apart show the group once per run",
         {{1, 10, "G1", "R10"}, {2, 0, "G2", ""}, {1, 11, "G1", "R11"}},
         {"G1", "G1/R10", "G2", "G1", "G1/R11"}},
        {"membership whose RES row is missing", {{3, 30, "G3", ""}}, {"G3"}},
    };
    for (const GroupingCase& c : cases) EXPECT_EQ(linesOf(GroupStructureRows(c.rows)), c.lines) << c.name;
}

TEST(StructureTreeGrouping, NodesCarryKindsAndIdentifiers)
{
    // A member's record keeps its group's id beside its own RES id (4 and 40), while the group's
    // record has RES id 0.
    const auto groups = GroupStructureRows({{4, 40, "G4", "R40"}});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].group, (TConfigRec{kConfigGroup, 4, 0, "G4"}));
    ASSERT_EQ(groups[0].members.size(), 1u);
    EXPECT_EQ(groups[0].members[0], (TConfigRec{kConfigRes, 4, 40, "R40"}));
}

// --- The window over a real database ---

class StructureTreeTest : public StructureDbTest {
protected:
    void SetUp() override
    {
        StructureDbTest::SetUp();
        // A skipped or fatally failed base setup leaves form empty. TearDown then resets a null
        // pointer and still closes the database.
        if (IsSkipped() || HasFatalFailure()) return;
        form = std::make_unique<TfConfig>();
    }
    void TearDown() override
    {
        // The window is destroyed before the base fixture clears the default module the window
        // uses.
        form.reset();
        StructureDbTest::TearDown();
    }

    // The node with the text, searched below the root.
    QTreeWidgetItem* node(const QString& text) const
    {
        // The search covers every level and returns the first match, so each text looked up must
        // be unique in the seeded data.
        const auto found = form->TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    QTreeWidgetItem* root() const { return form->TreeView1->topLevelItem(0); }

    // Three groups (one deleted), members including a deleted membership and a
    // membership whose RES row is missing.
    void seedStructure()
    {
        // Group 3 is deleted, RES 11 is deleted, membership 1–12 is deleted, RES 99 has no row,
        // and live RES 10 also sits in deleted group 3.
        addGroup(1, "Западная");
        addGroup(2, "Пустая");
        addGroup(3, "Удалённая", 1);
        addRes(10, "Северный");
        addRes(11, "Южный", 1);
        addRes(12, "Лесной");
        addMembership(1, 10);
        addMembership(1, 11);
        addMembership(1, 12, 1);
        addMembership(1, 99);
        addMembership(3, 10);
    }

    std::unique_ptr<TfConfig> form;
};

TEST_P(StructureTreeTest, EmptyGroupTableGivesTheRootAloneWithButtonsDisabled)
{
    form->FillTree();
    ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(root()->text(0), QStringLiteral("По подразделениям"));
    EXPECT_EQ(root()->childCount(), 0);
    EXPECT_EQ(*ConfigRecOf(root()), (TConfigRec{kConfigRoot, 0, 0, QStringLiteral("По подразделениям")}));
    EXPECT_FALSE(form->tbAddP->isEnabled());
    EXPECT_FALSE(form->tbAddG->isEnabled());
}

TEST_P(StructureTreeTest, LiveGroupsShowEveryMembershipWhoseResExists)
{
    seedStructure();
    form->FillTree();
    QStringList lines = treeLines(form->TreeView1);
    // Sorted so the expectation does not depend on the order of rows from the server.
    lines.sort();
    // Deleted memberships and deleted RES still show; a deleted group does not;
    // the group without members is a node without children.
    EXPECT_EQ(lines, QStringList({"Западная", "Западная/Лесной", "Западная/Северный", "Западная/Южный", "Пустая"}));
    EXPECT_EQ(node("Пустая")->childCount(), 0);
    EXPECT_EQ(*ConfigRecOf(node("Западная")), (TConfigRec{kConfigGroup, 1, 0, "Западная"}));
    EXPECT_EQ(*ConfigRecOf(node("Лесной")), (TConfigRec{kConfigRes, 1, 12, "Лесной"}));
    EXPECT_FALSE(node("Западная")->icon(0).isNull());
    EXPECT_FALSE(node("Лесной")->icon(0).isNull());

    // Rebuilding replaces the nodes instead of adding to them.
    form->FillTree();
    // Only the size is compared, since lines was sorted. Nodes added on top of the old ones would
    // double it.
    EXPECT_EQ(treeLines(form->TreeView1).size(), lines.size());
}

TEST_P(StructureTreeTest, ManyGroupsEachShowOnceWithAllTheirMembers)
{
    // Enough rows for the server to pick a hash join, memberships inserted
    // group-interleaved.
    const int groups = 20, resCount = 100;
    // With 20 groups and 100 RES, r % 20 + 1 sends RES 1 to group 2 and RES 20 to group 1, so
    // consecutive RES land in different groups. Each group ends with 100 / 20 = 5 members.
    for (int g = 1; g <= groups; ++g) addGroup(g, QStringLiteral("Группа %1").arg(g));
    for (int r = 1; r <= resCount; ++r) {
        addRes(r, QStringLiteral("РЭС %1").arg(r));
        addMembership(r % groups + 1, r);
    }
    form->FillTree();
    // A group split into several runs would show up here as more than 20 group nodes.
    ASSERT_EQ(root()->childCount(), groups);
    for (int i = 0; i < groups; ++i) EXPECT_EQ(root()->child(i)->childCount(), resCount / groups) << i;
}

TEST_P(StructureTreeTest, SelectedNodeDecidesTheEnabledButtons)
{
    seedStructure();
    form->FillTree();
    struct Case {
        QString node;
        bool groups, members;
    };
    // The root enables neither button, a group node enables both, a RES node enables only the
    // member button, and an empty group behaves like any group.
    for (const Case& c : {Case{"По подразделениям", false, false}, Case{"Западная", true, true},
                          Case{"Северный", false, true}, Case{"Пустая", true, true}}) {
        form->TreeView1->setCurrentItem(node(c.node));
        EXPECT_EQ(form->tbAddP->isEnabled(), c.groups) << c.node.toStdString();
        EXPECT_EQ(form->tbAddG->isEnabled(), c.members) << c.node.toStdString();
    }
}

TEST_P(StructureTreeTest, ResNodeOpensTheEditorOnItsGroupAndTheTreeIsRebuiltAfter)
{
    seedStructure();
    form->FillTree();
    // A RES node is selected, so the editor is expected to open on its group, id 1.
    form->TreeView1->setCurrentItem(node("Северный"));

    ScriptedDialogs dialogs;
    dialogs->expectModal("F_CheckGRRES", [this](QDialog& dialog) {
        auto& editor = static_cast<TF_CheckGRRES&>(dialog);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("РЭС-ы в группе \"Западная\""));
        EXPECT_EQ(editor.GroupEditMode(), kEditGroupMembers);
        EXPECT_EQ(editor.SourceNode().IdGrres, 1);
        // The group's live memberships, the one of a deleted RES included.
        QStringList members = listTexts(editor.lbPGO_In);
        members.sort();
        EXPECT_EQ(members, QStringList({"Северный", "Южный"}));
        // A change made in the editor shows in the tree once it closes.
        addRes(13, "Новый");
        addMembership(1, 13);
        return int(QDialog::Rejected);
    });
    form->tbAddG->click();

    EXPECT_NE(node("Новый"), nullptr);
    EXPECT_TRUE(root()->isExpanded());
    // After the rebuild, the tree keeps the root expanded and selects the node that had the same
    // text as before.
    EXPECT_EQ(form->TreeView1->currentItem(), node("Северный")) << "the selected node stays selected";
}

TEST_P(StructureTreeTest, GroupButtonOpensTheGroupListAndAnAddedGroupShows)
{
    addGroup(1, "Западная");
    form->FillTree();
    form->TreeView1->setCurrentItem(node("Западная"));

    ScriptedDialogs dialogs;
    dialogs->expectModal("F_CheckGRRES", [](QDialog& dialog) {
        auto& editor = static_cast<TF_CheckGRRES&>(dialog);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Группы РЭС-ов"));
        // Adding triggers the scripted input below, answered with "Восточная". The new group is
        // stored even though the editor then closes as Rejected.
        editor.tbAdd->click();
        return int(QDialog::Rejected);
    });
    dialogs->expectInput("Добавить...", "Группа РЭС-ов :", QStringLiteral("Восточная"));
    form->tbAddP->click();

    QStringList lines = treeLines(form->TreeView1);
    lines.sort();
    EXPECT_EQ(lines, QStringList({"Восточная", "Западная"}));
}

TEST_P(StructureTreeTest, WindowShownFromTheMainWindowRebuildsOnEveryActivation)
{
    addGroup(1, "Западная");
    ScriptedDialogs dialogs;
    dialogs->expectModal("fConfig", [this](QDialog& dialog) {
        auto& shown = static_cast<TfConfig&>(dialog);
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Конфигурация структуры"));
        EXPECT_EQ(treeLines(shown.TreeView1), QStringList({"Западная"}));
        addGroup(2, "Восточная");
        // Sending WindowActivate directly stands in for the user returning to the window. The
        // rebuild must pick up the group added while it was shown.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&shown, &activate);
        EXPECT_EQ(treeLines(shown.TreeView1).size(), 2);
        return int(QDialog::Rejected);
    });
    // With no parent, the window runs modally under the name fConfig, so the scripted handler
    // above runs in its place.
    ShowStructureTree(nullptr);
}

// Each StructureTreeTest runs once per backend from allBackends, named by backendParamName. The
// grouping tests are plain TESTs and run once.
INSTANTIATE_TEST_SUITE_P(Backends, StructureTreeTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
