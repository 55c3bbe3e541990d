// The group editor on both servers: opening in both modes, adding with its
// checks, deleting with its questions and marks, renaming, moving RES into and
// out of a group, the list clicks, and the messages of failed changes.

#include "structure/forms/config_items.h"
#include "structure/forms/tf_check_grres.h"
#include "structure/forms/tf_config.h"
#include "structure/group_editor_rules.h"
#include "structure/structure_test_support.h"
#include "support/scripted_dialogs.h"

#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const QString kGroupPrompt = QStringLiteral("Группа РЭС-ов :");
const QString kResPrompt = QStringLiteral("РЭС :");

// Sets up StructureDbTest for each backend, then creates and shows the editor. Showing it is
// needed because the panel tests use isVisible, which is false for a widget never shown.
class GroupEditorTest : public StructureDbTest {
protected:
    void SetUp() override
    {
        StructureDbTest::SetUp();
        // No editor is made when the backend is skipped or the base setup failed.
        if (IsSkipped() || HasFatalFailure()) return;
        editor = std::make_unique<TF_CheckGRRES>();
        editor->show();
    }
    void TearDown() override
    {
        // The editor is destroyed before StructureDbTest tears down what it set up.
        editor.reset();
        StructureDbTest::TearDown();
    }

    // Opens the editor as the tree's buttons do, for the group's node.
    void open(int mode, int idGrres = 1, const QString& groupName = QStringLiteral("Западная"))
    {
        // The tree node's record carries group idGrres and 0 as its third field.
        editor->PrepareEditor(mode, TConfigRec{kConfigGroup, idGrres, 0, groupName}, groupName);
    }
    // Selects the item with the text in the list and puts the focus there.
    void pick(QListWidget* list, const QString& text)
    {
        // Exactly one item must match. A fatal failure here ends only pick, not the calling test.
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentItem(found.first());
        // The focus matters: rename acts on the focused list, as RenameWorksOnTheFocusedList and
        // RenameWithoutAFocusedListAsksNothing show.
        list->setFocus();
    }
    // Takes a copy and sorts it, for lists whose order is not part of the check.
    static QStringList sorted(QStringList texts)
    {
        texts.sort();
        return texts;
    }
    qint64 groupRows() { return count(QStringLiteral("SELECT COUNT(*) FROM KESTRUN_GRRES")); }
    qint64 resRows() { return count(QStringLiteral("SELECT COUNT(*) FROM KESTRUN_RES")); }
    // A group counts as deleted only when its one row has both the delete mark and a delete date.
    bool groupDeleted(int id)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM KESTRUN_GRRES WHERE ID_GRRES = %1 AND DEL_PROP = 1 "
                                    "AND DELETE_DATE IS NOT NULL")
                         .arg(id)) == 1;
    }
    bool resDeleted(int id)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM KESTRUN_RES WHERE ID_RES = %1 AND DEL_PROP = 1 "
                                    "AND DELETE_DATE IS NOT NULL")
                         .arg(id)) == 1;
    }

    // Two groups; RES 10 in group 1, RES 11 in group 2, RES 12 in no group,
    // RES 13 with only a deleted membership, RES 14 deleted.
    void seedStructure()
    {
        addGroup(1, "Западная");
        addGroup(2, "Восточная");
        addRes(10, "Северный");
        addRes(11, "Южный");
        addRes(12, "Лесной");
        addRes(13, "Речной");
        // The third argument 1 marks the row deleted, as for group 3 and the membership of RES 13.
        addRes(14, "Старый", 1);
        addMembership(1, 10);
        addMembership(2, 11);
        addMembership(2, 13, 1);
    }

    std::unique_ptr<TF_CheckGRRES> editor;
};

// --- Opening ---

TEST_P(GroupEditorTest, GroupModeListsLiveGroupsByIdentifier)
{
    // Groups are inserted with 2 first, yet the list shows group 1 first because it is ordered by
    // identifier. Deleted group 3 is left out.
    addGroup(2, "Восточная");
    addGroup(1, "Западная");
    addGroup(3, "Удалённая", 1);
    open(kEditGroups);

    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Группы РЭС-ов"));
    EXPECT_EQ(editor->Label1->text(), QStringLiteral("Группы РЭС-ов"));
    // Group mode hides the move buttons and the second list.
    EXPECT_FALSE(editor->plInOut->isVisible());
    EXPECT_FALSE(editor->plList2->isVisible());
    EXPECT_EQ(listTexts(editor->lbPGO), QStringList({"Западная", "Восточная"}));
    EXPECT_EQ(listRecords(editor->lbPGO)[1], (TConfigRec{kConfigGroup, 2, 0, "Восточная"}));
    EXPECT_EQ(editor->lbPGO->currentRow(), 0);
    EXPECT_TRUE(editor->tbAdd->isEnabled());
    EXPECT_TRUE(editor->tbDelete->isEnabled());
}

TEST_P(GroupEditorTest, MemberModeListsResOutsideEveryGroupAndTheGroupsOwn)
{
    seedStructure();
    open(kEditGroupMembers, 1);

    EXPECT_EQ(editor->windowTitle(), QStringLiteral("РЭС-ы в группе \"Западная\""));
    EXPECT_EQ(editor->Label1->text(), QStringLiteral("РЭС-ы не вошедшие в группы"));
    EXPECT_TRUE(editor->plInOut->isVisible());
    EXPECT_TRUE(editor->plList2->isVisible());
    // A RES with only a deleted membership belongs to no group.
    EXPECT_EQ(sorted(listTexts(editor->lbPGO)), QStringList({"Лесной", "Речной"}));
    // Left-list records carry group 0, since those RES belong to no group.
    for (const TConfigRec& rec : listRecords(editor->lbPGO)) EXPECT_EQ(rec.IdGrres, 0) << rec.Name.toStdString();
    // The right list holds the group's own RES, its records carrying group 1 and the RES
    // identifier.
    ASSERT_EQ(listRecords(editor->lbPGO_In), std::vector<TConfigRec>({{kConfigRes, 1, 10, "Северный"}}));
    EXPECT_EQ(editor->lbPGO->currentRow(), 0);
    EXPECT_EQ(editor->lbPGO_In->currentRow(), 0);
    EXPECT_TRUE(editor->sbIn->isEnabled());
    EXPECT_TRUE(editor->sbOut->isEnabled());
}

// sbIn follows whether the left list has items and sbOut whether the right one has.
TEST_P(GroupEditorTest, MoveButtonsFollowTheListsContents)
{
    addGroup(1, "Западная");
    open(kEditGroupMembers, 1);
    EXPECT_FALSE(editor->sbIn->isEnabled());
    EXPECT_FALSE(editor->sbOut->isEnabled());

    addRes(10, "Северный");
    // Reopening is what picks up the RES added directly in the database.
    open(kEditGroupMembers, 1);
    EXPECT_TRUE(editor->sbIn->isEnabled());
    EXPECT_FALSE(editor->sbOut->isEnabled());

    pick(editor->lbPGO, "Северный");
    editor->sbIn->click();
    // After the only RES moves in, the left list is empty, so sbIn turns off.
    EXPECT_FALSE(editor->sbIn->isEnabled());
    EXPECT_TRUE(editor->sbOut->isEnabled());
}

// --- Adding ---

TEST_P(GroupEditorTest, NameHeldByADeletedRowIsRefused)
{
    // The name check also counts deleted rows, so both deleted names are refused.
    addGroup(1, "Старая", 1);
    addRes(1, "Старый", 1);
    struct Case {
        int mode;
        QString prompt, name;
    };
    for (const Case& c : {Case{kEditGroups, kGroupPrompt, "Старая"}, Case{kEditGroupMembers, kResPrompt, "Старый"}}) {
        open(c.mode, 1, "Старая");
        ScriptedDialogs dialogs;
        dialogs->expectInput("Добавить...", c.prompt, c.name);
        dialogs->expectMessage("Ошибка", "\"" + c.name + "\" уже существует!", MessageButton::Ok);
        editor->tbAdd->click();
        // Deleted rows are not listed, and nothing was added, so the list stays empty.
        EXPECT_EQ(editor->lbPGO->count(), 0);
    }
    EXPECT_EQ(groupRows(), 1);
    EXPECT_EQ(resRows(), 1);
}

TEST_P(GroupEditorTest, UnchangedOrCancelledPromptAddsNothing)
{
    addGroup(1, "Западная");
    struct Case {
        int mode;
        QString prompt;
        std::optional<QString> answer;
    };
    // An answer equal to the prompt counts as unchanged, and nullopt stands for Cancel; each mode
    // is tried with both.
    for (const Case& c :
         {Case{kEditGroups, kGroupPrompt, kGroupPrompt}, Case{kEditGroups, kGroupPrompt, std::nullopt},
          Case{kEditGroupMembers, kResPrompt, kResPrompt}, Case{kEditGroupMembers, kResPrompt, std::nullopt}}) {
        open(c.mode);
        const int items = editor->lbPGO->count();
        ScriptedDialogs dialogs;
        dialogs->expectInput("Добавить...", c.prompt, c.answer);
        editor->tbAdd->click();
        EXPECT_EQ(editor->lbPGO->count(), items);
        EXPECT_EQ(dialogs->history().front().initial, c.prompt) << "the prompt is also the proposed text";
    }
    EXPECT_EQ(groupRows(), 1);
    // No RES row was created either.
    EXPECT_EQ(resRows(), 0);
}

TEST_P(GroupEditorTest, BlankNameIsRefusedWithAMessage)
{
    open(kEditGroups);
    ScriptedDialogs dialogs;
    // A name of blanks only counts as empty.
    dialogs->expectInput("Добавить...", kGroupPrompt, QStringLiteral("   "));
    dialogs->expectMessage("Предупреждение", "Имя не может быть пустым!", MessageButton::Ok);
    editor->tbAdd->click();
    EXPECT_EQ(groupRows(), 0);
}

TEST_P(GroupEditorTest, AddedRowsTakeTheNextIdentifierAndTheServersDate)
{
    addGroup(1, "Западная");
    struct Case {
        int mode;
        QString prompt, name, table, idColumn;
        int expectedId;
        int expectedGroup;  // of the new item's record
    };
    // An empty RES table gives the first identifier 1; the server (number 1)
    // gives out identifiers ending in 1.  A RES added into an empty left list
    // takes its group from the tree node, one added later from the selected
    // left item, which stands outside every group.
    const Case cases[] = {
        {kEditGroups, kGroupPrompt, "Восточная", "KESTRUN_GRRES", "ID_GRRES", 11, 11},
        {kEditGroupMembers, kResPrompt, "Северный", "KESTRUN_RES", "ID_RES", 1, 1},
        {kEditGroupMembers, kResPrompt, "Южный", "KESTRUN_RES", "ID_RES", 11, 0},
    };
    // Cases run in order: the second RES case relies on the first having made the RES table
    // non-empty.
    for (const Case& c : cases) {
        open(c.mode, 1);
        ScriptedDialogs dialogs;
        dialogs->expectInput("Добавить...", c.prompt, c.name);
        editor->tbAdd->click();

        // Builds the shared WHERE part for the identifier the case expects, for example
        // KESTRUN_RES with ID_RES = 11.
        const QString row = QStringLiteral(" FROM %1 WHERE %2 = %3").arg(c.table, c.idColumn).arg(c.expectedId);
        EXPECT_EQ(
            count("SELECT COUNT(*)" + row + " AND DEL_PROP = 0 AND CREATE_DATE IS NOT NULL AND DELETE_DATE IS NULL"), 1)
            << c.name.toStdString();
        const TConfigRec expected = c.mode == kEditGroups
                                        ? TConfigRec{kConfigGroup, c.expectedId, 0, c.name}
                                        : TConfigRec{kConfigRes, c.expectedGroup, c.expectedId, c.name};
        // The new item is appended at the end of the left list.
        EXPECT_EQ(listRecords(editor->lbPGO).back(), expected);
    }
}

// Unlike a deleted or stored exact name, a name whose capitalised form is listed is still
// inserted. It is then refused only for the list, with a message that has no quotes.
TEST_P(GroupEditorTest, NameWhoseCapitalisedFormIsListedIsStoredButNotListedTwice)
{
    addGroup(1, "ABC");
    open(kEditGroups);
    ScriptedDialogs dialogs;
    dialogs->expectInput("Добавить...", kGroupPrompt, QStringLiteral("abc"));
    dialogs->expectMessage("Ошибка", "abc уже присутствует в списке!", MessageButton::Ok);
    editor->tbAdd->click();
    EXPECT_EQ(listTexts(editor->lbPGO), QStringList({"ABC"}));
    // Two rows exist: "ABC" and the newly stored "abc".
    EXPECT_EQ(groupRows(), 2);
}

TEST_P(GroupEditorTest, NamesThatWouldBreakAStatementAreStoredAndShownExactly)
{
    // Each fits a RES name (12 characters) and, renamed with " 2", a group name (15).
    const QStringList names = {
        QStringLiteral("O'Brien\"; --"), QStringLiteral(":name"),        QStringLiteral("(+)"),
        QStringLiteral("'' OR '1'='1"),  QStringLiteral("Sysdate from"), QStringLiteral("?$1 %s \\ /*"),
        QStringLiteral("Ёлкин-ЦЭС"),
    };
    addGroup(1, "Западная");
    // Expected RES identifiers run 1, 11, 21 and so on, one per name.
    int nextRes = 1;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString renamed = name + QStringLiteral(" 2");
        {
            // A group of that name, refused the second time, then renamed.
            open(kEditGroups);
            ScriptedDialogs dialogs;
            dialogs->expectInput("Добавить...", kGroupPrompt, name);
            // The second add of the same name is refused with the "already exists" message.
            dialogs->expectInput("Добавить...", kGroupPrompt, name);
            dialogs->expectMessage("Ошибка", "\"" + name + "\" уже существует!", MessageButton::Ok);
            editor->tbAdd->click();
            editor->tbAdd->click();
            EXPECT_EQ(listTexts(editor->lbPGO).back(), name);
            // The identifier is read from the list's record, so the database check follows
            // whatever identifier was given.
            const int id = listRecords(editor->lbPGO).back().IdGrres;
            EXPECT_EQ(text(QStringLiteral("SELECT NAME_GRRES FROM KESTRUN_GRRES WHERE ID_GRRES = %1").arg(id)), name);

            pick(editor->lbPGO, name);
            // Each name gets " 2" appended, so the renamed groups stay distinct from the RES
            // names.
            dialogs->expectInput("Изменение...", "Введите новое имя...", renamed);
            editor->tbEditName->click();
            EXPECT_EQ(text(QStringLiteral("SELECT NAME_GRRES FROM KESTRUN_GRRES WHERE ID_GRRES = %1").arg(id)),
                      renamed);
            EXPECT_EQ(listTexts(editor->lbPGO).back(), renamed);
        }
        {
            // A RES of that name, moved into the group.
            open(kEditGroupMembers, 1);
            ScriptedDialogs dialogs;
            dialogs->expectInput("Добавить...", kResPrompt, name);
            editor->tbAdd->click();
            EXPECT_EQ(text(QStringLiteral("SELECT NAME_RES FROM KESTRUN_RES WHERE ID_RES = %1").arg(nextRes)), name);
            pick(editor->lbPGO, name);
            // Moving the RES into group 1 makes it show under that group in the tree.
            editor->sbIn->click();
            nextRes += 10;  // the server's class: identifiers ending in 1
        }
    }
    // The tree shows every name as typed.
    TfConfig tree;
    tree.FillTree();
    QStringList expected = {QStringLiteral("Западная")};
    for (const QString& name : names) {
        expected << name + QStringLiteral(" 2");
        // A member RES appears under its group's path, while the renamed groups stand alone.
        expected << QStringLiteral("Западная/") + name;
    }
    // Both sides are sorted, so only the set of lines is checked, not their order.
    EXPECT_EQ(sorted(treeLines(tree.TreeView1)), sorted(expected));
}

// --- Deleting ---

TEST_P(GroupEditorTest, GroupWithoutMembershipsIsMarkedAfterOneQuestion)
{
    seedStructure();
    addGroup(3, "Пустая");
    open(kEditGroups);
    pick(editor->lbPGO, "Пустая");
    {
        ScriptedDialogs dialogs;
        dialogs->expectMessage("Подтверждение", "Вы хотите удалить \"Пустая\" ?", MessageButton::No);
        editor->tbDelete->click();
    }
    EXPECT_FALSE(groupDeleted(3));
    // The three live groups remain listed after No.
    EXPECT_EQ(editor->lbPGO->count(), 3);
    {
        ScriptedDialogs dialogs;
        dialogs->expectMessage("Подтверждение", "Вы хотите удалить \"Пустая\" ?", MessageButton::Yes);
        editor->tbDelete->click();
    }
    EXPECT_TRUE(groupDeleted(3));
    EXPECT_EQ(listTexts(editor->lbPGO), QStringList({"Западная", "Восточная"}));
}

// Moving the only RES out leaves the group with no membership row, so deleting it asks only the
// one question scripted below.
TEST_P(GroupEditorTest, GroupEmptiedWithOutHasNoMembershipRowsLeft)
{
    seedStructure();
    open(kEditGroupMembers, 1);
    pick(editor->lbPGO_In, "Северный");
    editor->sbOut->click();

    open(kEditGroups);
    pick(editor->lbPGO, "Западная");
    ScriptedDialogs dialogs;
    dialogs->expectMessage("Подтверждение", "Вы хотите удалить \"Западная\" ?", MessageButton::Yes);
    editor->tbDelete->click();
    EXPECT_TRUE(groupDeleted(1));
}

// A group with members asks twice, and only two Yes answers mark it.
TEST_P(GroupEditorTest, GroupWithMembersAndYesTwiceMarksGroupAndMemberships)
{
    seedStructure();
    open(kEditGroups);
    pick(editor->lbPGO, "Восточная");
    {
        // No to the second question deletes nothing.
        ScriptedDialogs dialogs;
        dialogs->expectMessage("Подтверждение", "Вы хотите удалить \"Восточная\" ?", MessageButton::Yes);
        dialogs->expectMessage("Подтверждение", "В группе \"Восточная\" есть РЭС-ы. Удалить группу ?",
                               MessageButton::No);
        editor->tbDelete->click();
    }
    EXPECT_FALSE(groupDeleted(2));
    // After the No, the membership of RES 11 is not marked either.
    EXPECT_EQ(deletedMemberships(2, 11), 0);
    {
        ScriptedDialogs dialogs;
        dialogs->expectMessage("Подтверждение", "Вы хотите удалить \"Восточная\" ?", MessageButton::Yes);
        dialogs->expectMessage("Подтверждение", "В группе \"Восточная\" есть РЭС-ы. Удалить группу ?",
                               MessageButton::Yes);
        editor->tbDelete->click();
    }
    EXPECT_TRUE(groupDeleted(2));
    EXPECT_EQ(deletedMemberships(2, 11), 1);
    EXPECT_EQ(memberships(2, 11), 1) << "a deleted group keeps its membership rows, marked";
    EXPECT_EQ(listTexts(editor->lbPGO), QStringList({"Западная"}));

    // The freed RES waits outside every group, for any group.
    open(kEditGroupMembers, 1);
    // Freed RES 11 now stands among the RES outside every group, so group 1 offers it as well.
    EXPECT_EQ(sorted(listTexts(editor->lbPGO)), QStringList({"Лесной", "Речной", "Южный"}));
}

// Deleting group 2 marks its live membership with RES 11. The already-marked row of RES 13 keeps
// its earlier delete date.
TEST_P(GroupEditorTest, MarkingMembershipsKeepsTheDateOfRowsMarkedBefore)
{
    seedStructure();
    db->exec(
        "UPDATE KESTRUN_RES_IN_GR SET DELETE_DATE = TO_DATE('01-02-2020 10:00','DD-MM-YYYY hh24:mi') "
        "WHERE ID_RES = 13");
    open(kEditGroups);
    pick(editor->lbPGO, "Восточная");
    ScriptedDialogs dialogs;
    dialogs->expectMessage("Подтверждение", "Вы хотите удалить \"Восточная\" ?", MessageButton::Yes);
    dialogs->expectMessage("Подтверждение", "В группе \"Восточная\" есть РЭС-ы. Удалить группу ?", MessageButton::Yes);
    editor->tbDelete->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM KESTRUN_RES_IN_GR WHERE ID_RES = 13 "
                    "AND DELETE_DATE = TO_DATE('01-02-2020 10:00','DD-MM-YYYY hh24:mi')"),
              1);
    EXPECT_EQ(deletedMemberships(2, 11), 1);
}

TEST_P(GroupEditorTest, ResWithAMembershipAsksBeforeMarkingIt)
{
    seedStructure();
    // RES 13 has a deleted membership row only: either answer deletes the RES
    // and leaves the row marked as it was.
    for (MessageButton answer : {MessageButton::No, MessageButton::Yes}) {
        // RES 13 is undeleted before each answer, so the second round has something to delete.
        db->exec("UPDATE KESTRUN_RES SET DEL_PROP = 0, DELETE_DATE = NULL WHERE ID_RES = 13");
        open(kEditGroupMembers, 1);
        pick(editor->lbPGO, "Речной");
        ScriptedDialogs dialogs;
        dialogs->expectMessage("Подтверждение", "Вы хотите удалить \"Речной\" ?", MessageButton::Yes);
        dialogs->expectMessage("Подтверждение", "РЭС \"Речной\" входит в группу. Удалить из группы ?", answer);
        editor->tbDelete->click();
        EXPECT_TRUE(resDeleted(13));
        // The single membership row of RES 13 stays marked once, as seeded.
        EXPECT_EQ(deletedMemberships(2, 13), 1);
        // Only RES 12 remains outside the groups: 10 and 11 are members, 13 was just deleted and
        // 14 was deleted before.
        EXPECT_EQ(listTexts(editor->lbPGO), QStringList({"Лесной"}));
    }
}

// --- Moving ---

TEST_P(GroupEditorTest, MovingInAndStraightOutLeavesNoMembershipRow)
{
    seedStructure();
    open(kEditGroupMembers, 1);
    pick(editor->lbPGO, "Лесной");
    editor->sbIn->click();
    // Moving in creates a live membership row with a create date and no delete date.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KESTRUN_RES_IN_GR WHERE ID_GRRES = 1 AND ID_RES = 12 AND DEL_PROP = 0 "
                    "AND CREATE_DATE IS NOT NULL AND DELETE_DATE IS NULL"),
              1);
    EXPECT_EQ(listRecords(editor->lbPGO_In).back(), (TConfigRec{kConfigRes, 1, 12, "Лесной"}));
    EXPECT_EQ(listTexts(editor->lbPGO), QStringList({"Речной"}));

    pick(editor->lbPGO_In, "Лесной");
    editor->sbOut->click();
    // Moving straight out removes the row rather than marking it.
    EXPECT_EQ(memberships(1, 12), 0);
    EXPECT_EQ(listTexts(editor->lbPGO_In), QStringList({"Северный"}));
    // The RES returns to the left list with group 0.
    EXPECT_EQ(listRecords(editor->lbPGO).back(), (TConfigRec{kConfigRes, 0, 12, "Лесной"}));
}

// --- Renaming and the list clicks ---

TEST_P(GroupEditorTest, RenameWorksOnTheFocusedList)
{
    seedStructure();
    struct Case {
        int mode;
        bool rightList;
        QString item, query;
    };
    const Case cases[] = {
        {kEditGroups, false, "Восточная", "SELECT NAME_GRRES FROM KESTRUN_GRRES WHERE ID_GRRES = 2"},
        {kEditGroupMembers, false, "Лесной", "SELECT NAME_RES FROM KESTRUN_RES WHERE ID_RES = 12"},
        {kEditGroupMembers, true, "Северный", "SELECT NAME_RES FROM KESTRUN_RES WHERE ID_RES = 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        open(c.mode, 1);
        // The same rename button acts on whichever list holds the focus.
        QListWidget* list = c.rightList ? editor->lbPGO_In : editor->lbPGO;
        pick(list, c.item);
        ScriptedDialogs dialogs;
        // Unchanged and cancelled change nothing; the initial text is the name.
        dialogs->expectInput("Изменение...", "Введите новое имя...", c.item);
        dialogs->expectInput("Изменение...", "Введите новое имя...", std::nullopt);
        dialogs->expectInput("Изменение...", "Введите новое имя...", c.item + "-нов");
        editor->tbEditName->click();
        // The second click is cancelled and, like the unchanged first one, stores nothing.
        editor->tbEditName->click();
        EXPECT_EQ(text(c.query), c.item);
        editor->tbEditName->click();
        EXPECT_EQ(text(c.query), c.item + "-нов");
        EXPECT_EQ(list->currentItem()->text(), c.item + "-нов");
        // The item's record is renamed as well as its text.
        EXPECT_EQ(ConfigRecOf(list->currentItem())->Name, c.item + "-нов");
        EXPECT_EQ(dialogs->history().front().initial, c.item);
    }
}

TEST_P(GroupEditorTest, RenameWithoutAFocusedListAsksNothing)
{
    seedStructure();
    open(kEditGroupMembers, 1);
    // The focus is on the button itself, so neither list is focused.
    editor->tbEditName->setFocus();
    // No dialog is scripted: the click is expected to ask nothing.
    ScriptedDialogs dialogs;
    editor->tbEditName->click();
}

TEST_P(GroupEditorTest, ListClicksEnableAddAndDeleteForTheLeftListOnly)
{
    seedStructure();
    open(kEditGroupMembers, 1);
    editor->lbPGO_In->setFocus();
    // The click handlers are called directly, after the focus is set as a real click would set it.
    editor->lbPGO_InClick();
    EXPECT_FALSE(editor->tbAdd->isEnabled());
    EXPECT_FALSE(editor->tbDelete->isEnabled());
    editor->lbPGO->setFocus();
    editor->lbPGOClick();
    EXPECT_TRUE(editor->tbAdd->isEnabled());
    EXPECT_TRUE(editor->tbDelete->isEnabled());
}

// --- Failed changes ---

TEST_P(GroupEditorTest, FailedChangesShowTheirMessagesAndKeepTheLists)
{
    dbErrorsExpected = true;
    using Prompts = std::function<void(ScriptedDialogService&)>;
    struct Case {
        const char* name;
        int mode;
        QString breakSql;   // run after opening
        QString repairSql;  // puts the table back for the next case
        QListWidget* TF_CheckGRRES::*list;
        QString item;     // picked in that list before the action
        Prompts prompts;  // the action's own prompts, before the message
        QToolButton* TF_CheckGRRES::*button;
        QString message;
    };
    const Prompts none;
    const Case cases[] = {
        {"into the group", kEditGroupMembers, "ALTER TABLE KESTRUN_RES_IN_GR RENAME TO GONE",
         "ALTER TABLE GONE RENAME TO KESTRUN_RES_IN_GR", &TF_CheckGRRES::lbPGO, "Лесной", none, &TF_CheckGRRES::sbIn,
         "Ошибка изменения Лесной !"},
        {"out of the group", kEditGroupMembers, "ALTER TABLE KESTRUN_RES_IN_GR RENAME TO GONE",
         "ALTER TABLE GONE RENAME TO KESTRUN_RES_IN_GR", &TF_CheckGRRES::lbPGO_In, "Северный", none,
         &TF_CheckGRRES::sbOut, "Ошибка изменения Северный !"},
        {"rename", kEditGroups, "ALTER TABLE KESTRUN_GRRES RENAME COLUMN NAME_GRRES TO NAME_OLD",
         "ALTER TABLE KESTRUN_GRRES RENAME COLUMN NAME_OLD TO NAME_GRRES", &TF_CheckGRRES::lbPGO, "Западная",
         [](ScriptedDialogService& d) {
             d.expectInput("Изменение...", "Введите новое имя...", QStringLiteral("Новая"));
         },
         &TF_CheckGRRES::tbEditName, "Ошибка изменения !"},
        {"insert", kEditGroups, "ALTER TABLE KESTRUN_GRRES RENAME COLUMN CREATE_DATE TO CREATED",
         "ALTER TABLE KESTRUN_GRRES RENAME COLUMN CREATED TO CREATE_DATE", &TF_CheckGRRES::lbPGO, "Западная",
         [](ScriptedDialogService& d) { d.expectInput("Добавить...", kGroupPrompt, QStringLiteral("Новая")); },
         &TF_CheckGRRES::tbAdd, "Ошибка вставки 'Новая' !"},
        {"delete", kEditGroups, "ALTER TABLE KESTRUN_GRRES RENAME COLUMN DELETE_DATE TO DELETED",
         "ALTER TABLE KESTRUN_GRRES RENAME COLUMN DELETED TO DELETE_DATE", &TF_CheckGRRES::lbPGO, "Западная",
         [](ScriptedDialogService& d) {
             d.expectMessage("Подтверждение", "Вы хотите удалить \"Западная\" ?", MessageButton::Yes);
             d.expectMessage("Подтверждение", "В группе \"Западная\" есть РЭС-ы. Удалить группу ?", MessageButton::Yes);
         },
         &TF_CheckGRRES::tbDelete, "Ошибка удаления Западная !"},
    };
    // Seeded once: each case breaks a table after opening and repairs it before the next case.
    seedStructure();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dbErrors.clear();
        open(c.mode, 1);
        pick((*editor).*c.list, c.item);
        const QStringList left = listTexts(editor->lbPGO);
        const QStringList right = listTexts(editor->lbPGO_In);
        // The table is broken after opening, so the lists were filled from intact tables.
        db->exec(c.breakSql);

        ScriptedDialogs dialogs;
        // The action's own prompts are scripted before the error message, in the order the dialogs
        // appear.
        if (c.prompts) c.prompts(dialogs.service());
        dialogs->expectMessage("Ошибка", c.message, MessageButton::Ok);
        ((*editor).*c.button)->click();

        EXPECT_EQ(listTexts(editor->lbPGO), left);
        EXPECT_EQ(listTexts(editor->lbPGO_In), right);
        EXPECT_FALSE(dbErrors.isEmpty()) << "the wrapper reported the failure";
        // A failed change must leave no transaction open.
        EXPECT_FALSE(module->ADatabase.inTransaction());
        // If a repair fails, the next case runs against a broken schema.
        db->exec(c.repairSql);
    }
}

// --- Names the register cannot hold, and a read-only server ---

TEST_P(GroupEditorTest, NamesLongerThanTheRegisterHoldsAreRefused)
{
    seedStructure();
    const QString groupTooLong = QStringLiteral("Северные электросети");  // 20 characters; 15 fit
    const QString resTooLong = QStringLiteral("Приозерский РЭС");         // 15 characters; 12 fit
    const QString groupWarning = QStringLiteral("Название группы РЭС-ов не может быть длиннее 15 символов!");
    const QString resWarning = QStringLiteral("Название РЭС не может быть длиннее 12 символов!");
    {
        open(kEditGroups);
        ScriptedDialogs dialogs;
        dialogs->expectInput("Добавить...", kGroupPrompt, groupTooLong);
        dialogs->expectMessage("Предупреждение", groupWarning, MessageButton::Ok);
        editor->tbAdd->click();
        pick(editor->lbPGO, QStringLiteral("Западная"));
        dialogs->expectInput("Изменение...", "Введите новое имя...", groupTooLong);
        dialogs->expectMessage("Предупреждение", groupWarning, MessageButton::Ok);
        editor->tbEditName->click();
        dialogs->expectInput("Изменение...", "Введите новое имя...", groupTooLong.left(15));
        // A name of exactly 15 characters is accepted and stored.
        editor->tbEditName->click();  // exactly 15 is fine
    }
    // The stored name is the first 15 characters of the refused one.
    EXPECT_EQ(text("SELECT NAME_GRRES FROM KESTRUN_GRRES WHERE ID_GRRES = 1"), groupTooLong.left(15));
    {
        open(kEditGroupMembers, 1);
        ScriptedDialogs dialogs;
        dialogs->expectInput("Добавить...", kResPrompt, resTooLong);
        dialogs->expectMessage("Предупреждение", resWarning, MessageButton::Ok);
        editor->tbAdd->click();
        pick(editor->lbPGO_In, QStringLiteral("Северный"));
        dialogs->expectInput("Изменение...", "Введите новое имя...", resTooLong);
        dialogs->expectMessage("Предупреждение", resWarning, MessageButton::Ok);
        editor->tbEditName->click();
    }
    EXPECT_EQ(groupRows(), 2);
    // No rows were added: 2 groups and the 5 seeded RES.
    EXPECT_EQ(resRows(), 5);
    // The refused RES rename left the name unchanged.
    EXPECT_EQ(text("SELECT NAME_RES FROM KESTRUN_RES WHERE ID_RES = 10"), QStringLiteral("Северный"));
}

TEST_P(GroupEditorTest, ReadOnlyServerChangesNothingAndSaysSo)
{
    seedStructure();
    open(kEditGroupMembers, 1);
    const QStringList left = listTexts(editor->lbPGO), right = listTexts(editor->lbPGO_In);
    // From here each change is expected to show the read-only warning instead of writing.
    module->MainWritable = false;
    const QString readOnly = QStringLiteral(
        "Сервер в данный момент не принимает изменений.\nЗапись не сохранена, попробуйте сохранить её позже.");
    ScriptedDialogs dialogs;
    pick(editor->lbPGO, QStringLiteral("Лесной"));
    // Four buttons act on the left list with "Лесной" picked; sbOut needs the right list, so it
    // follows separately.
    for (QToolButton* button : {editor->tbAdd, editor->tbDelete, editor->tbEditName, editor->sbIn}) {
        dialogs->expectMessage("Предупреждение", readOnly, MessageButton::Ok);
        button->click();
    }
    pick(editor->lbPGO_In, QStringLiteral("Северный"));
    dialogs->expectMessage("Предупреждение", readOnly, MessageButton::Ok);
    editor->sbOut->click();
    EXPECT_EQ(listTexts(editor->lbPGO), left);
    EXPECT_EQ(listTexts(editor->lbPGO_In), right);
    // Restored before the counts, which then show the seeded state: only RES 14 deleted, the
    // membership of RES 10 kept, and no membership for RES 12.
    module->MainWritable = true;
    EXPECT_EQ(groupRows(), 2);
    EXPECT_EQ(resRows(), 5);
    EXPECT_EQ(memberships(1, 12), 0);
    EXPECT_EQ(memberships(1, 10), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KESTRUN_RES WHERE DEL_PROP = 1"), 1);
}

// One instance per entry of allBackends, named by backendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, GroupEditorTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
