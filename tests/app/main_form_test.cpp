// The main window's creation steps and commands, driven offscreen on both
// servers: start-up values, the access-level table, the group and RES lists,
// the page change, the password, about and help commands, and a whole run of
// the program from another folder.

#include "access/forms/note_login.h"
#include "access/forms/password_change_form.h"
#include "access/login_fixture.h"
#include "app/forms/about_box.h"
#include "app/forms/application_startup.h"
#include "app/forms/main_form.h"
#include "db/schema_version.h"
#include "platform/format_settings.h"
#include "platform/ui/elided_label.h"
#include "register/forms/register_pages.h"
#include "register/outage_kinds.h"
#include "support/layout_faults.h"
#include "support/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// This fixture runs every test once per backend (see the instantiation at the end of the file).
// SetUp starts the database only when LoginFixture neither skipped nor failed.
class MainFormTest : public LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startBase();
    }

    // The three user tables are emptied first, so after each call exactly one user, demo, exists
    // with only the given level. The access-level loop relies on this to switch levels between
    // forms.
    void addDemoUser(int level)
    {
        for (const char* table : {"QVL_USER_PSW", "QVL_PROG_FOR_USER", "QVL_GROUP_FOR_USER"})
            db->exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        addUser(1, QStringLiteral("demo"), QStringLiteral("demo"), std::nullopt, QStringLiteral("Демо Пользователь"));
        grant(1, {level});
    }

    // The command-line login avoids the login dialog. `today` is read through `this` each time it
    // is called, so a change to the member takes effect for forms created afterwards.
    MainFormEnvironment environment() const
    {
        MainFormEnvironment env;
        env.commandLine = QStringList{QStringLiteral("demo/demo@SERVER_OIK")};
        env.today = [this] { return today; };
        env.hostAddress = [] { return kTestHost; };
        env.programExeName = kTestProgram;
        return env;
    }

    // A main window whose creation steps ran for the demo user.
    std::unique_ptr<TMainForm> createForm(MainFormEnvironment env)
    {
        // A fresh session for the user; the folders are the database module's.
        SessionState fresh;
        // Only the two folders survive the reset. All other session fields start fresh, so nothing
        // from one form carries over into the next form in a loop.
        fresh.StartFolder = ::session().StartFolder;
        fresh.TempFile = ::session().TempFile;
        ::session() = fresh;
        auto form = std::make_unique<TMainForm>(*base, std::move(env));
        // EXPECT is used here because ASSERT cannot appear in a function that returns a value. A
        // form whose creation failed is still returned.
        EXPECT_TRUE(form->FormCreate());
        return form;
    }
    std::unique_ptr<TMainForm> createForm() { return createForm(environment()); }

    // The deleted argument is written to DEL_PROP; it defaults to 0, and the tests pass 1 for
    // deleted rows.
    void addGroup(int id, const QString& name, int deleted = 0)
    {
        db->exec(QStringLiteral("INSERT INTO KESTRUN_GRRES (ID_GRRES, NAME_GRRES, DEL_PROP) VALUES (%1, '%2', %3)")
                     .arg(id)
                     .arg(name)
                     .arg(deleted));
    }
    void addRes(int id, const QString& name, int deleted = 0)
    {
        db->exec(QStringLiteral("INSERT INTO KESTRUN_RES (ID_RES, NAME_RES, DEL_PROP) VALUES (%1, '%2', %3)")
                     .arg(id)
                     .arg(name)
                     .arg(deleted));
    }
    // The two NULLs fill the last two columns of KESTRUN_RES_IN_GR, which these tests leave empty.
    void addMember(int group, int res, int deleted = 0)
    {
        db->exec(QStringLiteral("INSERT INTO KESTRUN_RES_IN_GR VALUES (%1, %2, %3, NULL, NULL)").arg(group).arg(res).arg(deleted));
    }

    // Copies the combo box texts in order, including the empty first entry.
    static QStringList items(const QComboBox* box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i) list.append(box->itemText(i));
        return list;
    }

    // What a user's pick of an entry of the group list does.
    static void pickGroup(TMainForm& form, int index)
    {
        form.ComboBox1_1->setCurrentIndex(index);
        // setCurrentIndex on its own does not emit activated. Emitting it by hand copies a user's
        // pick, which is what refills the RES list.
        emit form.ComboBox1_1->activated(index);
    }

    // The last day of a year, so the start-up test can check that the interval runs from 1 January
    // of 2024 into the next year.
    QDate today{2024, 12, 31};
};

TEST_P(MainFormTest, StartupOnTheLastDayOfTheYear)
{
    addDemoUser(1);
    ScriptedDialogs dialogs;
    auto form = createForm();
    const SessionState& state = ::session();
    // The interval runs from 1 January 2024 to 1 January 2025, with the selected year, month and
    // day all taken from `today`.
    EXPECT_EQ(day_date::toQDate(state.IntervalStart), QDate(2024, 1, 1));
    EXPECT_EQ(day_date::toQDate(state.IntervalEnd), QDate(2025, 1, 1));  // to 05:59 of it
    EXPECT_EQ(state.StartYear, 2024);
    EXPECT_EQ(state.SelYear, 2024);
    EXPECT_EQ(state.SelMonth, 12);
    EXPECT_EQ(state.SelDay, 31);
    EXPECT_EQ(form->SpeedButton2_1->text(), QStringLiteral("С начала 2024 года"));
    EXPECT_EQ(form->lbIdent->text(), QStringLiteral("Демо Пользователь:  Диспетчер"));
    // There are six species titles, matching the six pages of the page control.
    EXPECT_EQ(state.SpeciesTitles.size(), 6);
    EXPECT_EQ(state.WorkFolder, QDir::currentPath());
    EXPECT_FALSE(state.ComputerName.isEmpty());
    EXPECT_LE(state.ComputerName.size(), 31);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ведомость отключений в сетях  ОАО \"Мирвалтек\""));
    EXPECT_TRUE(form->SpeedButton2_3->isChecked());
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    EXPECT_EQ(form->PageControl1->count(), 6);

    // "&Прочитать таблицу" reads the register with the interval the controls show.
    form->N7Click();
    EXPECT_EQ(form->PageControl1->titleLabel(0)->text(), PageTitle(0) + QStringLiteral("  (С начала 2024 года)") +
                                                             ModeText(0, SelectionMode::InInterval));
}

TEST_P(MainFormTest, AccessLevelDecidesPanelsAndMenus)
{
    // Each case lists, for one access level, whether Panel5 with N14, Panel6 with N3, and the
    // fault-distance panel on page 2 are shown.
    struct Case {
        int level;
        bool panel5AndStructure, panel6AndEditor, faultDistance;
    };
    const Case cases[] = {
        {1, false, true, true}, {2, false, false, false}, {3, true, true, true},
        {4, false, false, true}, {5, true, true, false},
    };
    for (const Case& c : cases) {
        addDemoUser(c.level);
        ScriptedDialogs dialogs;
        auto form = createForm();
        ASSERT_EQ(::session().AccessLevel, c.level);
        // The form is never shown, so the panels are checked with isHidden; isVisible would be
        // false for every child of a window that was not shown.
        EXPECT_EQ(!form->Panel5->isHidden(), c.panel5AndStructure) << "level " << c.level;
        EXPECT_EQ(form->N14->isVisible(), c.panel5AndStructure) << "level " << c.level;
        EXPECT_EQ(!form->Panel6->isHidden(), c.panel6AndEditor) << "level " << c.level;
        EXPECT_EQ(form->N3->menuAction()->isVisible(), c.panel6AndEditor) << "level " << c.level;
        // Panel7 stays hidden on page 0. It appears on page 2 only for the levels whose case
        // allows it, and is hidden again on page 3.
        EXPECT_TRUE(form->Panel7->isHidden()) << "level " << c.level;
        form->PageControl1->setCurrentIndex(2);
        EXPECT_EQ(!form->Panel7->isHidden(), c.faultDistance) << "level " << c.level;
        form->PageControl1->setCurrentIndex(3);
        EXPECT_TRUE(form->Panel7->isHidden()) << "level " << c.level;
    }
}

TEST_P(MainFormTest, ClosingRestoresTheDateFormat)
{
    addDemoUser(3);
    // setShortDateFormat returns the format it replaced, which is put back at the end so other
    // tests see the format they started with.
    const QString before = setShortDateFormat(QStringLiteral("yyyy-MM-dd"));
    {
        ScriptedDialogs dialogs;
        auto form = createForm();
        // While the form exists the short date format is dd.MM.yyyy, and the session keeps the
        // previous one. Destroying the form at the end of the scope brings the previous format
        // back.
        EXPECT_EQ(shortDateFormat(), QStringLiteral("dd.MM.yyyy"));
        EXPECT_EQ(::session().SavedDateFormat, QStringLiteral("yyyy-MM-dd"));
    }
    EXPECT_EQ(shortDateFormat(), QStringLiteral("yyyy-MM-dd"));
    setShortDateFormat(before);
}

TEST_P(MainFormTest, GroupAndResListsFromTheStructure)
{
    addDemoUser(3);
    addGroup(2, QStringLiteral("Восток"));
    addGroup(1, QStringLiteral("Север"));
    addGroup(3, QStringLiteral("Пустая"));
    addGroup(4, QStringLiteral("Удалённая"), 1);
    addRes(10, QStringLiteral("Лесной"));
    addRes(11, QStringLiteral("Окский"));
    addRes(12, QStringLiteral("Закрытый"), 1);  // deleted in the structure editor: still offered
    addRes(13, QStringLiteral("Речной"));
    addMember(1, 11);
    addMember(1, 10);
    addMember(1, 12);
    addMember(2, 11);
    addMember(4, 13);
    ScriptedDialogs dialogs;
    auto form = createForm();

    // Groups are listed by ID (Север 1, Восток 2, Пустая 3), not by name or insert order, and each
    // group's RES are listed by ID as well, though the members were inserted 11, 10, 12. The
    // deleted group 4 is left out together with its member Речной. The deleted RES Закрытый is
    // kept. The empty group Пустая appears with no RES lines under it.
    EXPECT_EQ(form->StructureList, QStringList({"#Север", "$Лесной", "$Окский", "$Закрытый", "#Восток", "$Окский",
                                                "#Пустая"}));
    // The group list is an empty entry followed by the groups in structure order.
    EXPECT_EQ(items(form->ComboBox1_1), QStringList({"", "Север", "Восток", "Пустая"}));
    EXPECT_EQ(form->ComboBox1_1->currentText(), QString());
    // The RES list starts with the first group's RES while the group list shows its empty entry.
    EXPECT_EQ(items(form->ComboBox1_2), QStringList({"", "Лесной", "Окский", "Закрытый"}));
    EXPECT_EQ(form->ComboBox1_2->currentText(), QString());
    EXPECT_TRUE(form->ComboBox1_1->isEditable());
    EXPECT_EQ(form->ComboBox1_1->maxVisibleItems(), 20);
    EXPECT_EQ(form->ComboBox1_2->maxVisibleItems(), 20);

    // Index 2 is Восток, whose only RES is Окский. Index 3 is Пустая, which leaves only the empty
    // entry. Index 1 is Север, which gives the empty entry plus its three RES.
    pickGroup(*form, 2);
    EXPECT_EQ(items(form->ComboBox1_2), QStringList({"", "Окский"}));
    pickGroup(*form, 3);  // a group without RES, last in the list
    EXPECT_EQ(items(form->ComboBox1_2), QStringList({""}));
    pickGroup(*form, 1);
    EXPECT_EQ(items(form->ComboBox1_2).size(), 4);
    pickGroup(*form, 0);  // the empty entry
    EXPECT_EQ(items(form->ComboBox1_2), QStringList({""}));
    // Selecting from code is not a pick.
    form->ComboBox1_1->setCurrentIndex(2);
    EXPECT_EQ(items(form->ComboBox1_2), QStringList({""}));

    // Groups added later reach the lists only at the next start.
    addGroup(5, QStringLiteral("Новая"));
    // The new group was inserted after the form was created, so the open form still shows its four
    // entries.
    EXPECT_EQ(form->ComboBox1_1->count(), 4);
    // The old form is destroyed before the new one is created, so its destructor runs first and
    // restores the session state it changed.
    form.reset();
    form = createForm();
    EXPECT_EQ(items(form->ComboBox1_1).last(), QStringLiteral("Новая"));
}

// With an empty structure both lists hold only their empty entry, and the user identification is
// still shown.
TEST_P(MainFormTest, NoGroupsAtAll)
{
    addDemoUser(1);
    ScriptedDialogs dialogs;
    auto form = createForm();
    EXPECT_TRUE(form->StructureList.isEmpty());
    EXPECT_EQ(items(form->ComboBox1_1), QStringList({""}));
    EXPECT_EQ(items(form->ComboBox1_2), QStringList({""}));
    EXPECT_EQ(form->lbIdent->text(), QStringLiteral("Демо Пользователь:  Диспетчер"));
}

TEST_P(MainFormTest, PageChangeSetsTheListsAndTheCurrentGrid)
{
    addDemoUser(3);
    addGroup(1, QStringLiteral("Север"));
    addRes(10, QStringLiteral("Лесной"));
    addMember(1, 10);
    ScriptedDialogs dialogs;
    auto form = createForm();
    form->ComboBox1_1->setEditText(QStringLiteral("Север"));
    form->ComboBox1_2->setEditText(QStringLiteral("набрано"));

    // Page 2 keeps the group list enabled with its typed text, and disables and clears the RES
    // list.
    form->PageControl1->setCurrentIndex(2);
    EXPECT_EQ(form->PageControl1->currentSpecies(), 2);
    EXPECT_TRUE(form->ComboBox1_1->isEnabled());
    EXPECT_EQ(form->ComboBox1_1->currentText(), QStringLiteral("Север"));
    EXPECT_FALSE(form->ComboBox1_2->isEnabled());
    EXPECT_EQ(form->ComboBox1_2->currentText(), QString());

    // Page 5 disables both lists and clears the group text.
    form->PageControl1->setCurrentIndex(5);
    EXPECT_EQ(form->PageControl1->currentSpecies(), 5);
    EXPECT_FALSE(form->ComboBox1_1->isEnabled());
    EXPECT_FALSE(form->ComboBox1_2->isEnabled());
    EXPECT_EQ(form->ComboBox1_1->currentText(), QString());

    form->PageControl1->setCurrentIndex(2);  // 110 kV outages are filtered by group after the bus sections too
    EXPECT_TRUE(form->ComboBox1_1->isEnabled());

    form->PageControl1->setCurrentIndex(4);
    EXPECT_EQ(form->PageControl1->currentSpecies(), 4);
    EXPECT_TRUE(form->ComboBox1_1->isEnabled());
    EXPECT_TRUE(form->ComboBox1_2->isEnabled());
    // After the page change the saved row and top row are never row 0; both must be at least 1.
    EXPECT_GE(form->PageControl1->SavedRow, 1);
    EXPECT_GE(form->PageControl1->SavedTopRow, 1);
}

TEST_P(MainFormTest, FitsA1024By768ScreenOnEveryPageWithLongNames)
{
    // Level 4: the fault-distance panel stands alone in the button strip.
    addDemoUser(4);
    const QString longGroup = QStringLiteral("Центральные электрические сети Северо-Западного района области");
    addGroup(1, longGroup);
    addRes(10, QStringLiteral("Октябрьский городской район электрических сетей"));
    addMember(1, 10);
    ScriptedDialogs dialogs;
    auto form = createForm();
    form->SpeedButton2_1->setText(QStringLiteral("За 28.12.26 06:00 - 29.12.26 05:59"));
    // The window is 1024 pixels wide; the minimum height check below allows up to 740.
    form->resize(1024, 700);
    form->show();
    // Widths and label elision are only real once the window has been shown and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    for (int species = 0; species < 6; ++species) {
        SCOPED_TRACE(species);
        form->PageControl1->setCurrentIndex(species);
        QLabel* title = form->PageControl1->titleLabel(species);
        // The group name is repeated twice in the title so that it is surely longer than the
        // window at every page.
        title->setText(PageTitle(species) + QStringLiteral(" по группе РЭС ") + longGroup + QStringLiteral(" и ") +
                       longGroup +
                       QStringLiteral(", РЭС Октябрьский городской район электрических сетей") +
                       QStringLiteral(" за 28.12.26 06:00 - 29.12.26 05:59"));
        // processEvents lets the page change and the new text pass through the layout. repaint
        // then makes the label work out the elided text it shows.
        QCoreApplication::processEvents();
        title->repaint();

        const QSize least = form->minimumSizeHint();
        EXPECT_LE(least.width(), 1024);
        EXPECT_LE(least.height(), 740);
        // static_cast assumes the page title label is an ElidedLabel.
        const auto* elided = static_cast<ElidedLabel*>(title);
        EXPECT_NE(elided->shownText(), title->text()) << "too long for the screen";
        EXPECT_EQ(title->toolTip(), title->text()) << "the cut title is whole in its tooltip";
        EXPECT_GE(form->SpeedButton2_1->width(), form->SpeedButton2_1->sizeHint().width())
            << "the interval is shown whole";
        // Any layout faults found in the tool area are printed one per line if the check fails.
        const QStringList faults = LayoutFaults(*form->ToolArea);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        // At level 4 the fault-distance panel appears only on page 2, and there it must not grow
        // beyond its size hint.
        EXPECT_EQ(form->Panel7->isVisible(), species == 2);
        if (form->Panel7->isVisible()) EXPECT_LE(form->Panel7->width(), form->Panel7->sizeHint().width());
    }
}

TEST_P(MainFormTest, SelectionInputsFollowTheControls)
{
    addDemoUser(1);
    ScriptedDialogs dialogs;
    auto form = createForm();
    form->PageControl1->setCurrentIndex(3);
    // SpeedButton2_7 selects the NotOnNow mode and unchecks SpeedButton2_3, which was checked at
    // start-up.
    form->SpeedButton2_7->click();
    EXPECT_FALSE(form->SpeedButton2_3->isChecked());
    form->ComboBox1_1->setEditText(QStringLiteral("Группа"));
    form->ComboBox1_2->setEditText(QStringLiteral("РЭС"));
    form->Edit1->setText(QStringLiteral("подст"));
    // The inputs are the typed group, RES and name texts, the page's species, the chosen mode, and
    // the interval caption and start. nameFilterOn stays false even though Edit1 holds text.
    SelectionInputs inputs = form->CurrentSelectionInputs();
    EXPECT_EQ(inputs.species, 3);
    EXPECT_EQ(inputs.mode, SelectionMode::NotOnNow);
    EXPECT_EQ(inputs.groupText, QStringLiteral("Группа"));
    EXPECT_EQ(inputs.resText, QStringLiteral("РЭС"));
    EXPECT_EQ(inputs.nameText, QStringLiteral("подст"));
    EXPECT_EQ(inputs.intervalCaption, QStringLiteral("С начала 2024 года"));
    EXPECT_EQ(inputs.intervalStart, ::session().IntervalStart);
    EXPECT_FALSE(inputs.nameFilterOn);
    form->SpeedButton2_4->click();
    EXPECT_EQ(form->CurrentMode(), SelectionMode::NotOnInInterval);

    // Running the selection of SpeedButton2_2 must leave NameFilterOn false once it finishes.
    form->SpeedButton2_2Click();
    EXPECT_FALSE(form->NameFilterOn) << "the name filter acts only during its own selection";
}

TEST_P(MainFormTest, ChangePasswordCommand)
{
    addDemoUser(2);
    ScriptedDialogs dialogs;
    auto form = createForm();
    // The password dialog must show the logged-on user's name and full name. BitBtn2 closes it,
    // and its result is returned to the script.
    dialogs->expectModal(QStringLiteral("FormChang"), [](QDialog& dialog) {
        auto& change = static_cast<TFormChang&>(dialog);
        EXPECT_EQ(change.E_NAME->text(), QStringLiteral("demo"));
        EXPECT_EQ(change.E_ALLNAME->text(), QStringLiteral("Демо Пользователь"));
        change.BitBtn2->click();
        return change.result();
    });
    form->miChangePswClick();

    ::session().UserTabNum = 0;
    form->miChangePswClick();  // opens nothing
}

TEST_P(MainFormTest, AboutBox)
{
    addDemoUser(2);
    ScriptedDialogs dialogs;
    auto form = createForm();
    // N9Click opens the about box with the title, product name, version and comment shown here.
    // OKButton closes it.
    dialogs->expectModal(QStringLiteral("AboutBox"), [](QDialog& dialog) {
        auto& about = static_cast<TAboutBox&>(dialog);
        EXPECT_EQ(about.windowTitle(), QStringLiteral("О программе"));
        EXPECT_EQ(about.ProductName->text(), QStringLiteral("Ведомость отключений"));
        EXPECT_EQ(about.Version->text(), QStringLiteral("Версия 4.01"));
        EXPECT_EQ(about.Comments->text(),
                  QStringLiteral("Программа формирования и ведения ведомости отключений в сетях ОАО \"Мирвалтек\""));
        about.OKButton->click();
        return about.result();
    });
    form->N9Click();
}

TEST_P(MainFormTest, HelpOpensTheDocumentOrSaysItIsMissing)
{
    addDemoUser(2);
    QStringList opened;
    MainFormEnvironment env = environment();
    // Paths passed to openDocument are recorded here instead of being opened.
    env.openDocument = [&opened](const QString& path) {
        opened.append(path);
        return true;
    };
    ScriptedDialogs dialogs;
    auto form = createForm(env);
    // With no KST.HLP in the start folder, N12Click shows a warning that names the file and opens
    // nothing.
    dialogs->expectMessageContaining(QStringLiteral("Предупреждение"), QStringLiteral("KST.HLP"), MessageButton::Ok);
    form->N12Click();
    EXPECT_TRUE(opened.isEmpty());

    const QString help = QDir(startFolder->path()).filePath(QStringLiteral("KST.HLP"));
    // Opening the file for writing creates it empty; the QFile temporary closes it at the end of
    // the statement. The next N12Click then opens exactly this path.
    QFile(help).open(QIODevice::WriteOnly);
    form->N12Click();
    EXPECT_EQ(opened, QStringList{help});
}

TEST_P(MainFormTest, LeavingAtTheLoginStopsTheCreation)
{
    addDemoUser(1);
    MainFormEnvironment env = environment();
    // An empty command line makes FormCreate show the login dialog. Cancel there, then Yes on the
    // confirmation, stops the creation.
    env.commandLine = QStringList{};
    ScriptedDialogs dialogs;
    dialogs->expectModal(QStringLiteral("LoginForm"), [](QDialog& dialog) {
        static_cast<TNoteLogin&>(dialog).CancelBtn->click();
        return dialog.result();
    });
    dialogs->expectMessage(QStringLiteral("Подтверждение"), ConfirmCancelText(), MessageButton::Yes);
    const QString before = shortDateFormat();
    {
        TMainForm form(*base, env);
        EXPECT_FALSE(form.FormCreate());
        EXPECT_TRUE(form.lbIdent->text().isEmpty());
    }
    // A creation stopped at the login leaves the short date format as it was.
    EXPECT_EQ(shortDateFormat(), before);
}

// A database whose tables are of another version: the window says what to
// do, stops before the log-on and writes nothing (not even the address).
TEST_P(MainFormTest, TablesOfAnotherVersionStopTheStartAndChangeNothing)
{
    addDemoUser(1);
    // Each case pairs a change to OUTAGE_SCHEMA with a fragment of the error message it must
    // cause.
    const struct {
        const char* change;
        const char* fragment;
    } cases[] = {
        {"DROP TABLE OUTAGE_SCHEMA", "outage-admin upgrade"},        // made by the previous release
        {"UPDATE OUTAGE_SCHEMA SET VERSION = 99", "более новой версией"},  // made by a newer program
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        db->exec(QString::fromLatin1(c.change));
        ScriptedDialogs dialogs;
        dialogs->expectMessageContaining(QStringLiteral("Ошибка"), QString::fromUtf8(c.fragment), MessageButton::Ok);
        TMainForm form(*base, environment());
        EXPECT_FALSE(form.FormCreate());
        EXPECT_TRUE(form.lbIdent->text().isEmpty());
        // No user row gets an address written, because the start stops before the log-on.
        EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM QVL_USER_PSW WHERE IP IS NOT NULL")), 0);
        // The DROP case recreates the table. Both cases then reset it to kSchemaVersion, so the
        // next case and the final createForm start from tables of this version.
        if (QString::fromLatin1(c.change).startsWith(QLatin1String("DROP")))
            db->exec(QStringLiteral("CREATE TABLE OUTAGE_SCHEMA (VERSION INTEGER NOT NULL)"));
        db->exec(QStringLiteral("DELETE FROM OUTAGE_SCHEMA"));
        db->exec(QStringLiteral("INSERT INTO OUTAGE_SCHEMA (VERSION) VALUES (%1)").arg(kSchemaVersion));
    }
    // Tables of this version: the program starts.
    createForm();
}

// The whole program, started in a folder of its own with no command-line
// login: sdku.ini and Temp.tmp are read there, the dialog offers the last name.
TEST_P(MainFormTest, RunFromAnotherFolder)
{
    addDemoUser(3);
    // The fixture's database object is dropped, so RunApplication must make its own from the
    // settings in the other folder. It must be gone again when the run ends.
    base.reset();
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    writeSettings(other.path());
    // Temp.tmp holds the last login name, which the login dialog must offer in Edit1.
    IniFile(QDir(other.path()).filePath(QStringLiteral("Temp.tmp"))).writeString("Login", "NAME", "demo");
    const QString previousFolder = QDir::currentPath();
    // The current folder is changed for the run and restored at the end.
    ASSERT_TRUE(QDir::setCurrent(other.path()));
    const QString before = setShortDateFormat(QStringLiteral("yyyy-MM-dd"));

    ScriptedDialogs dialogs;
    dialogs->expectModal(QStringLiteral("LoginForm"), [](QDialog& dialog) {
        auto& login = static_cast<TNoteLogin&>(dialog);
        EXPECT_EQ(login.Edit1->text(), QStringLiteral("demo"));
        login.Edit2->setText(QStringLiteral("demo"));
        login.OKBtn->click();
        return login.result();
    });
    bool sawMainWindow = false;
    // A zero-delay timer runs once the application's event loop starts. It checks the visible main
    // window and then calls N2Click, which the test relies on to end the loop so RunApplication
    // can return.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<TMainForm*>(widget);
            if (!form || !form->isVisible()) continue;
            sawMainWindow = true;
            EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
            EXPECT_EQ(form->lbIdent->text(), QStringLiteral("Демо Пользователь:  Администратор"));
            EXPECT_NE(form->AboutBox, nullptr);
            EXPECT_EQ(shortDateFormat(), QStringLiteral("dd.MM.yyyy"));
            form->N2Click();
        }
    });
    MainFormEnvironment env;
    env.commandLine = QStringList{};
    env.hostAddress = [] { return kTestHost; };
    env.programExeName = kTestProgram;
    const int exitCode = RunApplication(*qApp, env);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(sawMainWindow);
    // Folders are compared in canonical form because the temporary path may be reached through
    // symbolic links.
    const QString folder = QDir(other.path()).canonicalPath();
    EXPECT_EQ(QDir(::session().StartFolder).canonicalPath(), folder);
    EXPECT_EQ(QDir(::session().WorkFolder).canonicalPath(), folder);
    EXPECT_EQ(shortDateFormat(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(FOracleBase(), nullptr);

    setShortDateFormat(before);
    QDir::setCurrent(previousFolder);
    // Set back to true, which is Qt's default, for the tests that run later in the same process.
    qApp->setQuitOnLastWindowClosed(true);
}

// Every test of the fixture is instantiated for each backend from allBackends, with test names
// built by backendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, MainFormTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
