// The change, add and delete commands and the entry form's save on both
// servers, with workstations that each have their own database module and
// computer name: the busy-mark protocol between two of them, the checks and
// messages of saving, and the failures after which nothing typed is lost.

#include "app/forms/main_form.h"
#include "session/session_state.h"
#include "editing/editing_fixture.h"
#include "editing/entry_form_messages.h"
#include "editing/forms/digit_mask_edit.h"
#include "editing/forms/edi_form.h"
#include "editing/forms/limited_text_edit.h"
#include "editing/transfer_rules.h"
#include "platform/host_info.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// Expects the entry form to be shown and runs callback in it.
void expectForm(ScriptedDialogs& dialogs, std::function<void(TEdiForm&)> callback)
{
    // The callback is captured by value because the expectation runs when the form opens later,
    // after this function has returned.
    dialogs->expectModal(QStringLiteral("EdiForm"), [callback](QDialog& dialog) {
        callback(static_cast<TEdiForm&>(dialog));
        return dialog.result();
    });
}

void expectSaveQuestion(ScriptedDialogs& dialogs, MessageButton answer = MessageButton::Yes)
{
    // The answer defaults to Yes, which lets the save go on.
    dialogs->expectMessage(kWarningCaption, kSaveQuestion, answer);
}

void expectPlain(ScriptedDialogs& dialogs, const QString& text)
{
    dialogs->expectMessage(kApplicationTitle, text, MessageButton::Ok);
}

// Each test gives its stations their own module and computer name, and markOf reads marks straight
// from the table.
class EditingCommands : public EditingDatabaseTest {
protected:
    // A live outage of group 1 and res 1, dated 10 March 2024 07:00; species and mark may be set
    // per test.
    StoredOutage outage(int id, int species = 0, const QString& mark = {})
    {
        StoredOutage o;
        o.id = id;
        o.group = 1;
        o.res = 1;
        o.species = species;
        o.off = at(2024, 3, 10, 7, 0);
        o.podst = QStringLiteral("ПС Лесная#");
        o.reason = QStringLiteral("Гроза#");
        o.power = 2.5;
        o.mark = mark;
        return o;
    }

    QString markOf(int id) { return database->read(id).mark; }
};

TEST_P(EditingCommands, BusyMarkBetweenTwoWorkstations)
{
    database->insert(outage(1));
    TestStation a(*database, QStringLiteral("PC-A"));
    TestStation b(*database, QStringLiteral("PC-B"));
    ASSERT_TRUE(a.pick(0, 1));
    ASSERT_TRUE(b.pick(0, 1));
    ScriptedDialogs dialogs;

    // The callback runs while A's form is open, so B's commands below play inside it and their
    // forms nest in A's.
    expectForm(dialogs, [&](TEdiForm& form) {
        // A takes the free outage.
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Редактирование данных: Аварийные отключения по РЭС 6, 10 кв"));
        EXPECT_EQ(form.StaticText1_1->text(), kStatusEditing);
        EXPECT_FALSE(form.SpeedButton1_1->isVisible());
        EXPECT_EQ(markOf(1), QStringLiteral("PC-A"));
        EXPECT_EQ(form.ComboBox1->currentText(), structure::kNorth);
        EXPECT_EQ(form.Edit1->text(), structure::kForest);

        // B sees it busy, read-only, and closes without freeing it (nothing
        // to save, no reminder).
        expectForm(dialogs, [&](TEdiForm& other) {
            // B's form shows who holds the mark and offers SpeedButton1_1 for freeing it; BitBtn1
            // and BitBtn3 are both off.
            EXPECT_EQ(other.StaticText1_1->text(), BusyStatusText(QStringLiteral("PC-A")));
            EXPECT_TRUE(other.SpeedButton1_1->isVisible());
            EXPECT_FALSE(other.BitBtn1->isEnabled());
            EXPECT_FALSE(other.BitBtn3->isEnabled());
            other.BitBtn4->click();
        });
        b.editing().ChangeCommand();
        // B's close left PC-A's mark in place.
        EXPECT_EQ(markOf(1), QStringLiteral("PC-A"));

        // B opens it again and frees it by force.
        expectForm(dialogs, [&](TEdiForm& other) { other.SpeedButton1_1->click(); });
        b.editing().ChangeCommand();
        // B's SpeedButton1_1 cleared the mark even though PC-A held it.
        EXPECT_EQ(markOf(1), QString());

        // A's save is refused; its form stays with what was typed.
        form.RichEdit1->setPlainText(QStringLiteral("ПС Изменённая"));
        // A's mark is gone, so the save is refused before the question and the form keeps the
        // typed text.
        expectPlain(dialogs, kBusyRefusalText);
        form.BitBtn3->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.RichEdit1->toPlainText(), QStringLiteral("ПС Изменённая"));
        // Closing with unsaved text asks the reminder. No closes without saving, and the database
        // keeps the old podst.
        dialogs->expectMessage(kCloseReminderCaption, kCloseReminderText, MessageButton::No);
        form.BitBtn4->click();
        EXPECT_FALSE(form.isVisible());
    });
    a.editing().ChangeCommand();
    EXPECT_EQ(database->read(1).podst, QStringLiteral("ПС Лесная#"));
    EXPECT_EQ(markOf(1), QString());
}

TEST_P(EditingCommands, WorkstationWithoutAHostNameStillMarksItsOutage)
{
    database->insert(outage(1));
    TestStation a(*database, QString());  // the system reports no host name
    TestStation b(*database, QStringLiteral("PC-B"));
    ASSERT_TRUE(a.pick(0, 1));
    ASSERT_TRUE(b.pick(0, 1));
    ScriptedDialogs dialogs;
    expectForm(dialogs, [&](TEdiForm& form) {
        // The workstation's address stands in: never an empty mark (NULL).
        EXPECT_EQ(markOf(1), hostIPv4Address());
        EXPECT_FALSE(markOf(1).isEmpty());
        // B then sees the address as the holder, and A's reject frees it.
        expectForm(dialogs, [&](TEdiForm& other) {
            EXPECT_EQ(other.StaticText1_1->text(), BusyStatusText(hostIPv4Address()));
            other.reject();
        });
        b.editing().ChangeCommand();
        form.reject();
    });
    a.editing().ChangeCommand();
    EXPECT_EQ(markOf(1), QString());  // its own mark is freed on closing
}

TEST_P(EditingCommands, OwnStaleMarkStillSavesAndCloseFreesIt)
{
    database->insert(outage(1, 0, QStringLiteral("PC-A")));  // left by a program that stopped
    TestStation a(*database, QStringLiteral("PC-A"));
    ASSERT_TRUE(a.pick(0, 1));
    ScriptedDialogs dialogs;
    expectForm(dialogs, [&](TEdiForm& form) {
        // The form shows the outage as busy under this workstation's own name, yet save stays
        // enabled because the holder is this workstation.
        EXPECT_EQ(form.StaticText1_1->text(), BusyStatusText(QStringLiteral("PC-A")));
        EXPECT_TRUE(form.BitBtn3->isEnabled());
        // Two lines are typed, and they are stored joined with a '#' after each: "ПС Новая#Т-2#".
        form.RichEdit1->setPlainText(QStringLiteral("ПС Новая\nТ-2"));
        expectSaveQuestion(dialogs);
        form.BitBtn3->click();
        EXPECT_FALSE(form.isVisible());
    });
    a.editing().ChangeCommand();
    EXPECT_EQ(database->read(1).podst, QStringLiteral("ПС Новая#Т-2#"));
    EXPECT_EQ(markOf(1), QString());
    // The register was read again at the same row, showing the change.
    StringGrid* grid = a.pages().CurrentGrid();
    // Row tag 1001 marks outage 1 in the grid, and the cell shows each '#' as a space.
    EXPECT_EQ(grid->rowTag(grid->currentRow()), 1001);
    EXPECT_EQ(grid->cell(4, grid->currentRow()), QStringLiteral("ПС Новая Т-2 "));
}

TEST_P(EditingCommands, ViewersTakeNoMarkAndLeaveOthersAlone)
{
    // Access levels 2 and 4 each get a fresh table and a viewer named PC-V.
    for (int level : {2, 4}) {
        SCOPED_TRACE(level);
        database->db().exec(QStringLiteral("DELETE FROM KESTRUNS"));
        database->insert(outage(1));
        database->insert(outage(2, 0, QStringLiteral("PC-V")));  // this workstation's own, left by a dispatcher
        TestStation viewer(*database, QStringLiteral("PC-V"), level);
        ASSERT_TRUE(viewer.pick(0, 1));
        ScriptedDialogs dialogs;
        expectForm(dialogs, [&](TEdiForm& form) {
            EXPECT_EQ(markOf(1), QString());  // a look needs no mark
            // A viewer's form is read-only: the panel, the text and save are all disabled.
            EXPECT_FALSE(form.Panel1->isEnabled());
            EXPECT_FALSE(form.RichEdit1->isEnabled());
            EXPECT_FALSE(form.BitBtn3->isEnabled());
            // A dispatcher opens it meanwhile and may change it.
            database->db().exec(QStringLiteral("UPDATE KESTRUNS SET HWO_EDIT = 'PC-D' WHERE ID_KESTRUNS = 1"));
            form.BitBtn4->click();  // no reminder for a viewer
        });
        viewer.editing().ChangeCommand();
        EXPECT_EQ(markOf(1), QStringLiteral("PC-D"));  // the viewer's close leaves the dispatcher's mark

        // Outage 2 carries PC-V, the viewer's own name.
        ASSERT_TRUE(viewer.pick(0, 2));
        expectForm(dialogs, [&](TEdiForm& form) { form.BitBtn4->click(); });
        viewer.editing().ChangeCommand();
        EXPECT_EQ(markOf(2), QStringLiteral("PC-V"));  // a viewer frees no mark either
    }
}

TEST_P(EditingCommands, DeletionNeedsYes)
{
    database->insert(outage(1));
    database->insert(outage(2));
    TestStation a(*database, QStringLiteral("PC-A"));
    ASSERT_TRUE(a.pick(0, 1));
    // The question names the outage's off date and time and its res.
    const QString question =
        QStringLiteral("Вы уверены, что хотите удалить эту запись?\n\n10.03.24 07:00   РЭС Лесной");
    ScriptedDialogs dialogs;
    // No leaves the row live; Yes marks it deleted, asked with the question icon.
    dialogs->expectMessage(kWarningCaption, question, MessageButton::No);
    a.editing().DeleteCommand();
    EXPECT_EQ(database->read(1).delProp, 0);

    dialogs->expectMessage(kWarningCaption, question, MessageButton::Yes);
    a.editing().DeleteCommand();
    EXPECT_EQ(database->read(1).delProp, 1);
    EXPECT_EQ(dialogs.service().history().back().icon, MessageIcon::Question);
    StringGrid* grid = a.pages().CurrentGrid();
    // After deletion the reread register has no row tagged 1001.
    for (int row = 1; row < grid->rowCount(); ++row) EXPECT_NE(grid->rowTag(row), 1001);
}

TEST_P(EditingCommands, NewOutagesOfSpecies3And5NeedNoGroupOrRes)
{
    database->insert(outage(1));
    TestStation a(*database, QStringLiteral("PC-A"));
    // Changing an outage first leaves its group as the loaded group.
    ASSERT_TRUE(a.pick(0, 1));
    ScriptedDialogs dialogs;
    expectForm(dialogs, [](TEdiForm& form) { form.reject(); });
    a.editing().ChangeCommand();
    // The change left outage 1's group as the loaded group, and each add below must not inherit
    // it.
    ASSERT_EQ(a.state.LoadedGroupName, structure::kNorth);

    const struct {
        int species;
        const char* caption;
    } cases[] = {
        {3, "Новая запись: Аварийные отключения трансформаторов на ПС 110 кв"},
        {5, "Новая запись: Авар. отключ. секций, систем шин на ПС 110, 35 кв"},
    };
    // Starts from the seeded identifier 1, so the two adds are read back at 11 and 21.
    int id = 1;
    for (const auto& c : cases) {
        a.showPage(c.species);
        expectForm(dialogs, [&](TEdiForm& form) {
            EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_FALSE(form.StaticText1_1->isVisible());
            // A new record starts without a date and shows no status line.
            EXPECT_TRUE(form.Button1->text().isEmpty());
            form.Button1->setText(QStringLiteral("05.03.24"));
            form.Button2->setText(QStringLiteral("10:15"));
            form.RichEdit1->setPlainText(QStringLiteral("ПС Южная\nТ-1"));
            // A comma decimal, stored as 1.5.
            form.MaskEdit1->setFieldText(QStringLiteral("1,5"));
            expectSaveQuestion(dialogs);
            form.BitBtn3->click();
            EXPECT_FALSE(form.isVisible());
        });
        a.editing().AddCommand();
        id += 10;  // the next identifier of the server's class (number 1)
        const StoredOutage stored = database->read(id);
        EXPECT_EQ(stored.species, c.species);
        EXPECT_EQ(stored.group, 0) << "a new outage must not take the group of the outage changed before";
        EXPECT_EQ(stored.res, 0);
        // The date "05.03.24" and the time "10:15" combine into one moment.
        EXPECT_EQ(stored.off, at(2024, 3, 5, 10, 15));
        EXPECT_EQ(stored.on, 0.0);
        EXPECT_EQ(stored.podst, QStringLiteral("ПС Южная#Т-1#"));
        EXPECT_DOUBLE_EQ(stored.power, 1.5);
    }
    // The seeded outage and both adds have no on time.
    EXPECT_EQ(database->count(QStringLiteral("DATE_TIME_ON IS NULL")), 3);
}

TEST_P(EditingCommands, SaveChecksComeInTheirOrderAndKeepTheForm)
{
    TestStation a(*database, QStringLiteral("PC-A"));
    // Page 0 with no outage picked, so AddCommand opens an empty form.
    a.showPage(0);
    ScriptedDialogs dialogs;
    expectForm(dialogs, [&](TEdiForm& form) {
        form.RichEdit1->setPlainText(QStringLiteral("ПС Первая"));
        // No outage date: said before the question.
        expectPlain(dialogs, kNoDateText);
        form.BitBtn3->click();
        EXPECT_TRUE(form.isVisible());

        form.Button1->setText(QStringLiteral("05.03.24"));
        // With a date set, the question comes first, and No keeps the form.
        expectSaveQuestion(dialogs, MessageButton::No);
        form.BitBtn3->click();
        EXPECT_TRUE(form.isVisible());

        expectSaveQuestion(dialogs);
        // After Yes, an empty amount is reported but does not stop the save; the missing group
        // then does.
        dialogs->expectMessage(kApplicationTitle, kAmountError, MessageButton::Ok);
        expectPlain(dialogs, kNoGroupText);
        form.BitBtn3->click();
        EXPECT_TRUE(form.isVisible());

        form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(structure::kSouth));
        form.ComboBox1Change();
        expectSaveQuestion(dialogs);
        dialogs->expectMessage(kApplicationTitle, kAmountError, MessageButton::Ok);
        // With the south group chosen, the missing res is the next refusal, and the typed text
        // survives.
        expectPlain(dialogs, kNoResText);
        form.BitBtn3->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.RichEdit1->toPlainText(), QStringLiteral("ПС Первая"));

        form.ComboBox2->setCurrentIndex(1);
        form.ComboBox2Change();
        expectSaveQuestion(dialogs);
        dialogs->expectMessage(kApplicationTitle, kAmountError, MessageButton::Ok);
        // With a res chosen, the amount message is the last one before the save.
        form.BitBtn3->click();
        EXPECT_FALSE(form.isVisible());
    });
    a.editing().AddCommand();
    const StoredOutage stored = database->read(1);
    // kSouth is stored as group 2, and ComboBox2's index 1 as res 3.
    EXPECT_EQ(stored.group, 2);
    EXPECT_EQ(stored.res, 3);
    EXPECT_EQ(stored.power, 0.0);
    EXPECT_EQ(stored.off, at(2024, 3, 5));  // no time: 00:00 of the date
}

TEST_P(EditingCommands, UnreadableTimeSavesNothingAndKeepsTheForm)
{
    database->insert(outage(1));
    TestStation a(*database, QStringLiteral("PC-A"));
    ASSERT_TRUE(a.pick(0, 1));
    ScriptedDialogs dialogs;
    expectForm(dialogs, [&](TEdiForm& form) {
        form.RichEdit1->setPlainText(QStringLiteral("ПС Другая"));
        // An hour of 25 is refused only after the question, and the row and A's mark stay as they
        // were.
        form.Button2->setText(QStringLiteral("25:00"));
        expectSaveQuestion(dialogs);
        expectPlain(dialogs, kTimeOffError);
        form.BitBtn3->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(database->read(1).podst, QStringLiteral("ПС Лесная#"));
        EXPECT_EQ(markOf(1), QStringLiteral("PC-A"));

        // A valid time saves on the outage's stored date, 10 March 2024, and frees the mark.
        form.Button2->setText(QStringLiteral("10:00"));
        expectSaveQuestion(dialogs);
        form.BitBtn3->click();
        EXPECT_FALSE(form.isVisible());
    });
    a.editing().ChangeCommand();
    const StoredOutage stored = database->read(1);
    EXPECT_EQ(stored.podst, QStringLiteral("ПС Другая#"));
    EXPECT_EQ(stored.off, at(2024, 3, 10, 10, 0));
    EXPECT_EQ(stored.mark, QString());
}

TEST_P(EditingCommands, FailedStatementKeepsTheFormAndWhatWasTyped)
{
    database->insert(outage(1));
    TestStation a(*database, QStringLiteral("PC-A"));
    ASSERT_TRUE(a.pick(0, 1));
    ScriptedDialogs dialogs;
    expectForm(dialogs, [&](TEdiForm& form) {
        form.RichEdit5->setPlainText(QStringLiteral("Падение дерева"));
        // Renaming the column makes the update fail, and the error uses the Other kind of failure
        // text.
        database->db().exec(QStringLiteral("ALTER TABLE KESTRUNS RENAME COLUMN REASON TO REASON_GONE"));
        expectSaveQuestion(dialogs);
        dialogs->expectMessage(kErrorCaption, SaveFailureText(DbFailureKind::Other), MessageButton::Ok);
        form.BitBtn3->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.RichEdit5->toPlainText(), QStringLiteral("Падение дерева"));

        // Renamed back, the same form saves the reason typed before the failure.
        database->db().exec(QStringLiteral("ALTER TABLE KESTRUNS RENAME COLUMN REASON_GONE TO REASON"));
        expectSaveQuestion(dialogs);
        form.BitBtn3->click();
        EXPECT_FALSE(form.isVisible());
    });
    a.editing().ChangeCommand();
    EXPECT_EQ(database->read(1).reason, QStringLiteral("Падение дерева#"));
}

TEST_P(EditingCommands, FailedReadOpensNoFormOverAnotherOutage)
{
    database->insert(outage(1));
    StoredOutage other = outage(2);
    other.group = 2;
    other.res = 3;
    other.podst = QStringLiteral("ПС Речная#");
    other.power = 9;
    database->insert(other);
    TestStation a(*database, QStringLiteral("PC-A"));
    // Outage 2 opened and closed: the working record still holds it.
    ASSERT_TRUE(a.pick(0, 2));
    {
        ScriptedDialogs dialogs;
        expectForm(dialogs, [](TEdiForm& form) { form.reject(); });
        a.editing().ChangeCommand();
    }
    ASSERT_TRUE(a.pick(0, 1));
    // Renaming the mark column makes the read of outage 1 fail. The command must show the read
    // error and open no form, since a form would show outage 2's data under outage 1.
    database->db().exec(QStringLiteral("ALTER TABLE KESTRUNS RENAME COLUMN HWO_EDIT TO HWO_GONE"));
    {
        ScriptedDialogs dialogs;  // the error, and no form
        expectPlain(dialogs, kOutageReadFailedText);
        a.editing().ChangeCommand();
    }
    // The column is restored so the table can be read for the checks: outage 1 is unchanged and
    // unmarked.
    database->db().exec(QStringLiteral("ALTER TABLE KESTRUNS RENAME COLUMN HWO_GONE TO HWO_EDIT"));
    const StoredOutage first = database->read(1);
    EXPECT_EQ(first.podst, QStringLiteral("ПС Лесная#"));
    EXPECT_EQ(first.group, 1);
    EXPECT_EQ(first.mark, QString());
}

TEST_P(EditingCommands, GroupNameLongerThanTheRecordKeepsTheOutagesGroup)
{
    // Another program named group 1 with more than the record's 15 characters.
    database->db().exec(
        QStringLiteral("UPDATE KESTRUN_GRRES SET NAME_GRRES = 'Северные электросети' WHERE ID_GRRES = 1"));
    // A species 2 outage with res 0, picked on page 2.
    StoredOutage line = outage(1, 2);
    line.res = 0;
    database->insert(line);
    TestStation a(*database, QStringLiteral("PC-A"));
    ASSERT_TRUE(a.pick(2, 1));
    ScriptedDialogs dialogs;
    expectForm(dialogs, [&](TEdiForm& form) {
        form.RichEdit1->setPlainText(QStringLiteral("ПС Лесная-2"));
        expectSaveQuestion(dialogs);
        form.BitBtn3->click();
        EXPECT_FALSE(form.isVisible());
    });
    a.editing().ChangeCommand();
    const StoredOutage stored = database->read(1);
    EXPECT_EQ(stored.podst, QStringLiteral("ПС Лесная-2#"));
    // The save keeps group 1 and res 0 even though the group's name is longer than the record
    // holds.
    EXPECT_EQ(stored.group, 1);
    EXPECT_EQ(stored.res, 0);
}

TEST_P(EditingCommands, ReadOnlyServerKeepsTheForm)
{
    database->insert(outage(1));
    TestStation a(*database, QStringLiteral("PC-A"));
    ASSERT_TRUE(a.pick(0, 1));
    ScriptedDialogs dialogs;
    expectForm(dialogs, [&](TEdiForm& form) {
        form.RichEdit1->setPlainText(QStringLiteral("ПС Третья"));
        // Checked before the question: the read-only warning stops the save, and the form keeps
        // the text.
        a.module().MainWritable = false;
        dialogs->expectMessage(kWarningCaption, kServerReadOnlyText, MessageButton::Ok);
        form.BitBtn3->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.RichEdit1->toPlainText(), QStringLiteral("ПС Третья"));

        a.module().MainWritable = true;
        expectSaveQuestion(dialogs);
        form.BitBtn3->click();
        EXPECT_FALSE(form.isVisible());
    });
    a.editing().ChangeCommand();
    EXPECT_EQ(database->read(1).podst, QStringLiteral("ПС Третья#"));
}

// Runs each test once per backend.
INSTANTIATE_TEST_SUITE_P(Backends, EditingCommands, ::testing::ValuesIn(allBackends()), backendParamName);

TEST(EditingWiring, MainWindowCommandsOpenTheEditingDialogs)
{
    // SQLite only: this checks that the main window's commands reach EditingDialogs.
    EditingDatabase database(Backend::Sqlite);
    database.insert(StoredOutage{1, 1, 1, 0, at(2024, 3, 10, 7, 0)});
    auto module = database.newModule();
    TMainForm mainForm(*module);
    mainForm.PageControl1->SetUpRegisterGrids();
    // The session is global. It is saved here, set to cover 2024 so the register read by N7Click
    // holds the seeded outage, and restored at the end.
    SessionState saved = session();
    session().IntervalStart = at(2024, 1, 1);
    session().IntervalEnd = at(2024, 12, 31);
    Workstation station;
    station.base = module.get();
    station.computerName = QStringLiteral("PC-W");
    station.accessLevel = 3;
    // EditingDialogs works over the main form's register with PC-W, a workstation of level 3.
    EditingDialogs editing(RegisterHostOf(mainForm), station);
    mainForm.Editing = &editing;
    mainForm.N7Click();  // read the register

    ScriptedDialogs dialogs;
    auto expectCaption = [&](const QString& caption) {
        expectForm(dialogs, [caption](TEdiForm& form) {
            EXPECT_EQ(form.windowTitle(), caption);
            form.reject();
        });
    };
    const QString add = QStringLiteral("Новая запись: Аварийные отключения по РЭС 6, 10 кв");
    const QString change = QStringLiteral("Редактирование данных: Аварийные отключения по РЭС 6, 10 кв");
    // SpeedButton3_2 and N5 open the add form, and SpeedButton3_1 and a grid double-click open the
    // change form. Each form is rejected at once.
    expectCaption(add);
    mainForm.SpeedButton3_2->click();
    expectCaption(add);
    mainForm.N5->trigger();
    expectCaption(change);
    mainForm.SpeedButton3_1->click();
    expectCaption(change);
    emit mainForm.PageControl1->gridDoubleClicked();
    // The delete button asks the question, answered No, and SpeedButton2_1 opens the interval
    // dialog.
    dialogs->expectMessageContaining(kWarningCaption, QStringLiteral("удалить эту запись"), MessageButton::No);
    mainForm.SpeedButton3_3->click();
    dialogs->expectModal(QStringLiteral("IntervalDlg"), [](QDialog& dialog) { return dialog.result(); });
    mainForm.SpeedButton2_1->click();
    // Cleared before editing, which is declared after mainForm, is destroyed at the end of the
    // test.
    mainForm.Editing = nullptr;
    session() = saved;
}

}  // namespace
