// The main window's keys, typed as a dispatcher types them on SQLite: Enter
// and the keypad's Enter open the selected outage for change, Delete asks to
// delete it (only where the delete button is offered), F5 reads the page
// again and keeps the selected outage, Ctrl+P prints; in the name field the
// keys keep their own meaning.

#include "app/forms/main_form.h"
#include "session/session_state.h"
#include "editing/editing_fixture.h"
#include "editing/entry_form_messages.h"
#include "editing/forms/edi_form.h"
#include "exchange/forms/register_print.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// A key typed on a widget as the keyboard sends it (the keys without a
// character of their own carry no text).
void typeKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // QTest::Click sends the press and then the release to the widget, so shortcuts and the
    // widget's own key handling both see the key as they would see the keyboard's.
    QTest::sendKeyEvent(QTest::Click, widget, key, QString(), modifiers);
}

// expectChangeForm requires the change form's window title to equal this caption.
const QString kChangeCaption = QStringLiteral("Редактирование данных: Аварийные отключения по РЭС 6, 10 кв");
// The delete question is matched on this substring only, so the rest of the message text may vary.
const QString kDeleteFragment = QStringLiteral("удалить эту запись");

// The main window of one workstation, on screen and active, with its editing
// commands wired as at start-up.
class KeyedWindow {
public:
    KeyedWindow(EditingDatabase& database, int accessLevel) : module(database.newModule())
    {
        form = std::make_unique<TMainForm>(*module);
        form->PageControl1->SetUpRegisterGrids();
        form->ApplyAccessLevel(accessLevel);
        // The station points into this object's record and state, so the EditingDialogs built from
        // it must not outlive the window; the destructor drops them first.
        Workstation station;
        station.base = module.get();
        station.record = &record;
        station.state = &state;
        station.computerName = QStringLiteral("PC-K");
        station.accessLevel = accessLevel;
        editing = std::make_unique<EditingDialogs>(RegisterHostOf(*form), station);
        // The form reaches its editing commands through this pointer; the destructor clears it
        // before the dialogs go, so the form never holds a dangling pointer.
        form->Editing = editing.get();
        form->resize(1024, 768);
        form->show();
        form->activateWindow();
        // Shortcuts fire only in the active window. A failed wait is reported, but construction
        // still goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Keys in the tests are typed on the grid, so it must hold the focus, as after a click.
        grid().setFocus();
    }
    ~KeyedWindow()
    {
        // Members would otherwise be destroyed in reverse order of declaration, but the form must
        // stop pointing at the dialogs before they are gone.
        form->Editing = nullptr;
        editing.reset();  // its dialogs are the window's children
        form.reset();
    }

    // The grid of the page now shown; the tests use only the first page.
    StringGrid& grid() { return *form->PageControl1->CurrentGrid(); }
    int selectedOutage() { return form->PageControl1->currentRecordId(); }
    void select(int id)
    {
        // Row 0 is the header, so an outage found on the page has a row above 0. ASSERT here ends
        // only select, and the test goes on.
        const int row = form->PageControl1->rowOfRecord(id);
        ASSERT_GT(row, 0) << "outage " << id << " is not on the page";
        grid().selectRows(row, row);
        grid().setFocus();
    }
    bool selectedRowInView()
    {
        // The view is repainted and its events run so that the scroll position is current before
        // the row's rectangle is read.
        grid().viewport()->repaint();
        QCoreApplication::processEvents();
        const QRect row = grid().visualRect(grid().currentIndex());
        // The selected row counts as in view only when its whole rectangle lies inside the
        // viewport.
        return row.isValid() && grid().viewport()->rect().contains(row);
    }

    Undersupply record;
    EditingState state;
    std::unique_ptr<TFOracleBase> module;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<EditingDialogs> editing;
};

class MainWindowKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session's interval is shared by every window, so it is saved here and restored in
        // TearDown.
        saved = session();
        session().IntervalStart = at(2024, 1, 1);
        session().IntervalEnd = at(2024, 12, 31);
        // Five outages, ids 1 to 5, switched off at 7:00 on 1 to 5 March, all inside the interval;
        // read in, they fill rows 1 to 5 under the header.
        for (int id = 1; id <= 5; ++id) database.insert(outage(id, at(2024, 3, id, 7, 0)));
    }
    void TearDown() override { session() = saved; }

    static StoredOutage outage(int id, DayDate off)
    {
        StoredOutage o;
        o.id = id;
        o.group = 1;
        o.res = 1;
        o.off = off;
        o.podst = QStringLiteral("ПС %1#").arg(id);
        return o;
    }

    static void expectChangeForm(ScriptedDialogs& dialogs, EditingState& state, int id, bool editable)
    {
        // The handler takes the next modal dialog named EdiForm. CurrentId must already be set to
        // the outage, and BitBtn3 is enabled only when the outage can be saved. Rejecting leaves
        // the outage unchanged.
        dialogs->expectModal(QStringLiteral("EdiForm"), [&state, id, editable](QDialog& dialog) {
            auto& form = static_cast<TEdiForm&>(dialog);
            EXPECT_EQ(form.windowTitle(), kChangeCaption);
            EXPECT_EQ(state.CurrentId, id);
            EXPECT_EQ(form.BitBtn3->isEnabled(), editable);
            form.reject();
            return dialog.result();
        });
    }

    EditingDatabase database{Backend::Sqlite};
    SessionState saved;
};

TEST_F(MainWindowKeys, MenusShowTheKeys)
{
    KeyedWindow window(database, 3);
    TMainForm& form = *window.form;
    // Keypad Enter is the shortcut the menu shows; Return is accepted as a second shortcut.
    EXPECT_EQ(form.N4->shortcut(), QKeySequence(Qt::Key_Enter));
    EXPECT_TRUE(form.N4->shortcuts().contains(QKeySequence(Qt::Key_Return)));
    EXPECT_EQ(form.N6->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(form.N7->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(form.NPrint->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_TRUE(form.N1->actions().contains(form.NPrint));
    EXPECT_TRUE(form.N3->actions().contains(form.N4));
    EXPECT_TRUE(form.N3->actions().contains(form.N6));
}

TEST_F(MainWindowKeys, EnterOpensTheSelectedOutageAndDeleteAsksToDeleteIt)
{
    KeyedWindow window(database, 1);
    ScriptedDialogs dialogs;
    // The page is empty until the first read.
    typeKey(&window.grid(), Qt::Key_F5);
    ASSERT_EQ(window.grid().rowCount(), 6);

    window.select(2);
    expectChangeForm(dialogs, window.state, 2, true);
    typeKey(&window.grid(), Qt::Key_Return);
    window.select(3);
    expectChangeForm(dialogs, window.state, 3, true);
    // Keypad Enter arrives with KeypadModifier, as the keyboard sends it.
    typeKey(&window.grid(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(dialogs->allConsumed());
    EXPECT_EQ(database.read(3).mark, QString()) << "the mark was freed on closing";

    window.select(3);
    dialogs->expectMessageContaining(kWarningCaption, kDeleteFragment, MessageButton::No);
    // Answered No, the outage keeps DEL_PROP 0; answered Yes, it is marked 1, and the selection
    // moves on to outage 4, kept in view.
    typeKey(&window.grid(), Qt::Key_Delete);
    EXPECT_EQ(database.read(3).delProp, 0);
    dialogs->expectMessageContaining(kWarningCaption, kDeleteFragment, MessageButton::Yes);
    typeKey(&window.grid(), Qt::Key_Delete);
    EXPECT_EQ(database.read(3).delProp, 1);
    EXPECT_EQ(window.selectedOutage(), 4);
    EXPECT_TRUE(window.selectedRowInView());
}

TEST_F(MainWindowKeys, ReadersOpenReadOnlyAndCannotDelete)
{
    // Levels 2 and 4 must behave alike, and SCOPED_TRACE names the level in any failure.
    for (const int level : {2, 4}) {
        SCOPED_TRACE(level);
        KeyedWindow window(database, level);
        ScriptedDialogs dialogs;  // fails on any prompt not expected
        typeKey(&window.grid(), Qt::Key_F5);
        window.select(2);
        // Delete does nothing here: N6 is disabled, and any question would fail the scripted
        // dialogs.
        typeKey(&window.grid(), Qt::Key_Delete);
        EXPECT_EQ(database.read(2).delProp, 0);
        EXPECT_FALSE(window.form->N6->isEnabled());

        // Like a double click: the outage opens, and nothing can be saved.
        expectChangeForm(dialogs, window.state, 2, false);
        typeKey(&window.grid(), Qt::Key_Return);
    }
}

TEST_F(MainWindowKeys, F5ReadsAgainKeepingTheSelectedOutage)
{
    KeyedWindow window(database, 1);
    ScriptedDialogs dialogs;
    typeKey(&window.grid(), Qt::Key_F5);
    // Outage 5 is the newest, switched off on 5 March.
    EXPECT_EQ(window.selectedOutage(), 5) << "a first read ends on the newest outage";

    window.select(2);
    // Another workstation adds two earlier outages: the rows move down.
    database.insert(outage(11, at(2024, 2, 1, 7, 0)));
    // Both sort before outage 1. The page reads header, 11, 12, 1, 2, and so on, so outage 2 moves
    // from row 2 to row 4.
    database.insert(outage(12, at(2024, 2, 2, 7, 0)));
    typeKey(&window.grid(), Qt::Key_F5);
    EXPECT_EQ(window.grid().rowCount(), 8);
    EXPECT_EQ(window.selectedOutage(), 2);
    EXPECT_EQ(window.grid().currentRow(), 4);
    EXPECT_TRUE(window.selectedRowInView());

    // Gone from the page: the read ends on the newest outage again.
    database.db().exec(QStringLiteral("UPDATE KESTRUNS SET DEL_PROP = 1 WHERE ID_KESTRUNS = 2"));
    typeKey(&window.grid(), Qt::Key_F5);
    EXPECT_EQ(window.selectedOutage(), 5);
    EXPECT_TRUE(window.selectedRowInView());
}

TEST_F(MainWindowKeys, CtrlPPrintsThePage)
{
    KeyedWindow window(database, 2);
    ScriptedDialogs dialogs;
    // Before any read, Ctrl+P only reports the empty table, and the page is not printed.
    dialogs->expectMessage(kApplicationTitle, EmptyTableText(), MessageButton::Ok);
    typeKey(&window.grid(), Qt::Key_P, Qt::ControlModifier);

    typeKey(&window.grid(), Qt::Key_F5);
    // After the read the page has rows, so Ctrl+P must reach the print step.
    dialogs->expectPrint(false);
    typeKey(&window.grid(), Qt::Key_P, Qt::ControlModifier);
}

TEST_F(MainWindowKeys, KeysInTheNameFieldKeepTheirMeaning)
{
    KeyedWindow window(database, 1);
    ScriptedDialogs dialogs;  // no form and no question may come
    typeKey(&window.grid(), Qt::Key_F5);
    window.select(2);
    QLineEdit* name = window.form->Edit1;
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Les"));
    name->setCursorPosition(0);
    // After typing Les with the cursor at the start, Delete removes the L. Return then neither
    // opens the change form nor asks to delete outage 2.
    typeKey(name, Qt::Key_Delete);
    typeKey(name, Qt::Key_Return);
    EXPECT_EQ(name->text(), QStringLiteral("es"));
    EXPECT_EQ(database.read(2).delProp, 0);
}

}  // namespace
