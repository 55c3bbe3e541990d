// Saving from the entry form when something stops the save (the server
// stopped, a lock held too long, the busy mark lost): the form stays open with
// everything typed, one message in Russian says why, and Save works again
// once the cause is gone, storing the outage once.  Opening an outage that
// another workstation holds shows it read-only, and the change command shows
// what is stored once its busy mark is taken.

#include "session/session_state.h"
#include "db/forms/error_ora_form.h"
#include "editing/editing_fixture.h"
#include "editing/entry_form_messages.h"
#include "editing/forms/digit_mask_edit.h"
#include "editing/forms/edi_form.h"
#include "editing/forms/limited_text_edit.h"
#include "platform/sql/db_statement.h"
#include "support/freezable_cluster.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {

// Queues a handler for the next modal dialog named "EdiForm". The callback runs while the form is
// open, and the dialog's result becomes the result of its modal run. The cast takes the dialog to
// be a TEdiForm.
void expectForm(ScriptedDialogs& dialogs, std::function<void(TEdiForm&)> callback)
{
    dialogs->expectModal(QStringLiteral("EdiForm"), [callback](QDialog& dialog) {
        callback(static_cast<TEdiForm&>(dialog));
        return dialog.result();
    });
}

// Answers Yes to the question asked before saving.
void expectSaveQuestion(ScriptedDialogs& dialogs)
{
    dialogs->expectMessage(kWarningCaption, kSaveQuestion, MessageButton::Yes);
}

void expectSaveFailure(ScriptedDialogs& dialogs, DbFailureKind kind)
{
    // A server that takes no changes is shown under the warning caption; every other kind uses the
    // error caption. The text comes from SaveFailureText, so the test expects exactly the text the
    // form builds.
    dialogs->expectMessage(kind == DbFailureKind::ReadOnly ? kWarningCaption : kErrorCaption, SaveFailureText(kind),
                           MessageButton::Ok);
}

// Types text at the end of a text field, key by key as a person does.
void typeAtEnd(QWidget* field, const QString& text)
{
    // Ctrl+End moves to the end of the whole text, not just the end of the current line.
    QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
    for (const QChar c : text) {
        // Each character is sent as a key press and release with Key_unknown and the character as
        // the event text, so letters of any alphabet go through the field's key handling.
        QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A real mouse click, so a disabled Save button does nothing.
void clickSave(TEdiForm& form) { QTest::mouseClick(form.BitBtn3, Qt::LeftButton); }

// Message boxes and error dialogs the test has seen so far.
int messagesSeen(ScriptedDialogs& dialogs)
{
    // Counts message boxes and ErrorOraForm dialogs together. A test compares the count before and
    // after one save to prove that exactly the expected number of prompts appeared.
    int count = 0;
    for (const DialogPrompt& prompt : dialogs.service().history())
        if (prompt.kind == PromptKind::Message || prompt.text == QLatin1String("ErrorOraForm")) ++count;
    return count;
}

// The wrappers report their failures in the error dialog, as the program does
// by default: any such dialog is a prompt the test does not expect.
class WrapperReportsShown {
public:
    explicit WrapperReportsShown(TFOracleBase& module)
    {
        // With ShowDbErrors set and the Ora message dialog installed, a database failure in the
        // wrappers shows up as an ErrorOraForm prompt that the scripted dialogs can see.
        module.ShowDbErrors = true;
        InstallOraMessageDialog();
    }
    // Removes the message handler, so later tests start without it.
    ~WrapperReportsShown() { SetOraMessageHandler({}); }
};

// An empty mark means no workstation holds the outage. A workstation name in it means that station
// holds it.
StoredOutage sampleOutage(int id, const QString& mark = {})
{
    StoredOutage o;
    o.id = id;
    o.group = 1;
    o.res = 1;
    o.off = at(2024, 3, 10, 7, 0);
    o.podst = QStringLiteral("ПС Лесная#");
    o.reason = QStringLiteral("Гроза#");
    o.power = 2.5;
    o.mark = mark;
    return o;
}

TEST(SaveFailureTexts, SayWhatHappenedThatNothingIsLostAndWhatToDo)
{
    // Any Latin letter fails the check, since these texts are meant to be Russian only.
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    const struct {
        DbFailureKind kind;
        const char16_t* whatToDo;
    } cases[] = {
        {DbFailureKind::ConnectionLost, u"Когда связь восстановится, нажмите «Сохранить» ещё раз."},
        {DbFailureKind::Timeout, u"Нажмите «Сохранить» ещё раз немного позже."},
        {DbFailureKind::BadValue, u"Исправьте значение"},
        {DbFailureKind::Constraint, u"обратитесь к администратору"},
        {DbFailureKind::NoPermission, u"Обратитесь к администратору."},
        {DbFailureKind::Other, u"нажмите «Сохранить» ещё раз"},
    };
    for (const auto& c : cases) {
        const QString text = SaveFailureText(c.kind);
        // Each text must start with its cause, then say that nothing was saved and nothing typed
        // was lost, and then say what to do.
        EXPECT_TRUE(text.startsWith(DbFailureCause(c.kind))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Запись не сохранена, всё введённое осталось в форме.")));
        EXPECT_TRUE(text.contains(QString::fromUtf16(c.whatToDo))) << text.toStdString();
        EXPECT_FALSE(text.contains(latin)) << text.toStdString();
    }
    // A server that takes no changes says so as the forms always did.
    EXPECT_EQ(SaveFailureText(DbFailureKind::ReadOnly), kServerReadOnlyText);
}

// ---- a PostgreSQL server stopped and started again --------------------------------

class StoppedServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a configured PostgreSQL the tests are skipped. FreezableCluster is the server
        // these tests stop and start while a form is open.
        if (!TestDatabase::postgresAvailable()) GTEST_SKIP() << "no PostgreSQL configured (OUTAGE_PG_MAIN)";
        cluster = std::make_unique<FreezableCluster>();
        ASSERT_TRUE(cluster->ok());
        database = std::make_unique<EditingDatabase>(cluster->connectId());
    }

    std::unique_ptr<FreezableCluster> cluster;
    std::unique_ptr<EditingDatabase> database;
};

TEST_F(StoppedServer, AChangeKeepsTheFormAndIsStoredOnceTheServerIsBack)
{
    database->insert(sampleOutage(1));
    TestStation a(*database, QStringLiteral("PC-A"));
    // The outage must be picked before ChangeCommand can open it.
    ASSERT_TRUE(a.pick(0, 1));
    ScriptedDialogs dialogs;
    WrapperReportsShown reports(a.module());
    QString podst, reason;
    expectForm(dialogs, [&](TEdiForm& form) {
        typeAtEnd(form.RichEdit1, QStringLiteral(" 2"));
        typeAtEnd(form.RichEdit5, QStringLiteral(", veter 25 m/s"));
        podst = form.RichEdit1->toPlainText();
        reason = form.RichEdit5->toPlainText();
        ASSERT_EQ(podst, QStringLiteral("ПС Лесная 2"));

        // The server stops while the form is open. For a change the failure comes without a save
        // question first; the new-outage test below expects the question before its failure.
        ASSERT_TRUE(cluster->stop());
        const int before = messagesSeen(dialogs);
        expectSaveFailure(dialogs, DbFailureKind::ConnectionLost);
        clickSave(form);
        // The count grows by exactly one, so the failure makes no chain of further dialogs.
        EXPECT_EQ(messagesSeen(dialogs), before + 1) << "one message, no cascade";
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.RichEdit1->toPlainText(), podst);
        EXPECT_EQ(form.RichEdit5->toPlainText(), reason);
        EXPECT_TRUE(form.BitBtn3->isEnabled());

        // Once the server is back, the same form saves after the usual question and closes.
        ASSERT_TRUE(cluster->start());
        expectSaveQuestion(dialogs);
        clickSave(form);
        EXPECT_FALSE(form.isVisible());
    });
    // Opens the form modally. The callback queued above runs inside this call.
    a.editing().ChangeCommand();
    const StoredOutage stored = database->read(1);
    // Stored text is the shown text with "#" at its end.
    EXPECT_EQ(stored.podst, podst + QLatin1Char('#'));
    EXPECT_EQ(stored.reason, reason + QLatin1Char('#'));
    EXPECT_EQ(stored.mark, QString());  // freed on closing
    // Only one row, so the failed save wrote nothing and the outage was stored once.
    EXPECT_EQ(database->count(), 1);
}

TEST_F(StoppedServer, ANewOutageKeepsTheFormAndIsStoredOnceTheServerIsBack)
{
    TestStation a(*database, QStringLiteral("PC-A"));
    a.showPage(0);
    ScriptedDialogs dialogs;
    WrapperReportsShown reports(a.module());
    expectForm(dialogs, [&](TEdiForm& form) {
        form.Button1->setText(QStringLiteral("05.03.24"));
        form.Button2->setText(QStringLiteral("10:15"));
        // ComboBox1Change must run after the index change, so that ComboBox2 holds the RES of the
        // South group before Речной is looked up.
        form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(structure::kSouth));
        form.ComboBox1Change();
        form.ComboBox2->setCurrentIndex(form.ComboBox2->findText(structure::kRiver));
        form.ComboBox2Change();
        form.MaskEdit1->setFieldText(QStringLiteral("1,5"));
        typeAtEnd(form.RichEdit1, QStringLiteral("PS Novaya"));

        ASSERT_TRUE(cluster->stop());
        // For a new outage the question comes first, and the failure follows the Yes.
        expectSaveQuestion(dialogs);
        expectSaveFailure(dialogs, DbFailureKind::ConnectionLost);
        clickSave(form);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.Edit1->text(), structure::kRiver);
        EXPECT_EQ(form.RichEdit1->toPlainText(), QStringLiteral("PS Novaya"));

        ASSERT_TRUE(cluster->start());
        expectSaveQuestion(dialogs);
        clickSave(form);
        EXPECT_FALSE(form.isVisible());
    });
    a.editing().AddCommand();
    ASSERT_EQ(database->count(), 1);
    const StoredOutage stored = database->read(1);
    EXPECT_EQ(stored.podst, QStringLiteral("PS Novaya#"));
    EXPECT_EQ(stored.off, at(2024, 3, 5, 10, 15));
    // The South group and its Речной RES are stored under ids 2 and 3 in the test database.
    EXPECT_EQ(stored.group, 2);
    EXPECT_EQ(stored.res, 3);
    EXPECT_DOUBLE_EQ(stored.power, 1.5);
}

TEST_F(StoppedServer, AMarkLeftByAFormClosedWithoutTheServerIsFreedAtTheNextOpening)
{
    database->insert(sampleOutage(1));
    database->insert(sampleOutage(2));
    TestStation a(*database, QStringLiteral("PC-A"));
    ASSERT_TRUE(a.pick(0, 1));
    ScriptedDialogs dialogs;
    WrapperReportsShown reports(a.module());
    expectForm(dialogs, [&](TEdiForm& form) {
        ASSERT_TRUE(cluster->stop());
        // The reminder, and nothing about the mark.
        dialogs->expectMessage(kCloseReminderCaption, kCloseReminderText, MessageButton::No);
        QTest::mouseClick(form.BitBtn4, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    });
    a.editing().ChangeCommand();
    // The outage whose mark could not be freed is remembered in LeftMarks.
    EXPECT_EQ(a.form().LeftMarks(), QList<int>{1});
    ASSERT_TRUE(cluster->start());
    // The mark is still in the database after the restart.
    EXPECT_EQ(database->read(1).mark, QStringLiteral("PC-A"));

    ASSERT_TRUE(a.pick(0, 2));
    // The next opening first frees the remembered mark of outage 1, then takes outage 2.
    expectForm(dialogs, [&](TEdiForm&) {
        EXPECT_EQ(database->read(1).mark, QString());
        EXPECT_EQ(database->read(2).mark, QStringLiteral("PC-A"));
    });
    a.editing().ChangeCommand();
    EXPECT_TRUE(a.form().LeftMarks().isEmpty());
}

// ---- both servers ----------------------------------------------------------------

class FailedSaves : public EditingDatabaseTest {
protected:
    // Another workstation's transaction holds a row lock for the given time.
    void quickLockTimeout()
    {
        // Appends a [Timeouts] section with Lock=1 to sdku.ini in the database folder, so a save
        // that meets a held row lock gives up quickly with a timeout.
        QFile ini(database->folder() + QStringLiteral("/sdku.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("[Timeouts]\nLock=1\n");
    }
    QString markOf(int id) { return database->read(id).mark; }
};

TEST_P(FailedSaves, ALockHeldTooLongKeepsTheFormAndTheNextSaveGoesThrough)
{
    quickLockTimeout();
    database->insert(sampleOutage(1));
    TestStation a(*database, QStringLiteral("PC-A"));
    ASSERT_TRUE(a.pick(0, 1));
    ScriptedDialogs dialogs;
    WrapperReportsShown reports(a.module());
    expectForm(dialogs, [&](TEdiForm& form) {
        typeAtEnd(form.RichEdit5, QStringLiteral(" 2"));
        {
            // A second session changes the row without committing, so it holds the row's lock
            // until the rollback below.
            DbSession other;  // a long transaction elsewhere holds the row
            database->db().logOn(other);
            DbStatement hold(&other);
            hold.setSql(QStringLiteral("UPDATE KESTRUNS SET POWER_NOT_GIVE = 3 WHERE ID_KESTRUNS = 1"));
            hold.execute();
            const int before = messagesSeen(dialogs);
            expectSaveQuestion(dialogs);
            expectSaveFailure(dialogs, DbFailureKind::Timeout);
            clickSave(form);
            // Two prompts: the save question and the timeout failure.
            EXPECT_EQ(messagesSeen(dialogs), before + 2);
            // The rollback frees the lock and leaves the stored row as it was, so the next save
            // succeeds.
            other.rollback();
        }
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.RichEdit5->toPlainText(), QStringLiteral("Гроза 2"));
        expectSaveQuestion(dialogs);
        clickSave(form);
        EXPECT_FALSE(form.isVisible());
    });
    a.editing().ChangeCommand();
    EXPECT_EQ(database->read(1).reason, QStringLiteral("Гроза 2#"));
    EXPECT_EQ(markOf(1), QString());
}

TEST_P(FailedSaves, ALostMarkRefusesTheSaveAndKeepsWhatWasTyped)
{
    database->insert(sampleOutage(1));
    TestStation a(*database, QStringLiteral("PC-A"));
    ASSERT_TRUE(a.pick(0, 1));
    ScriptedDialogs dialogs;
    WrapperReportsShown reports(a.module());
    expectForm(dialogs, [&](TEdiForm& form) {
        typeAtEnd(form.RichEdit1, QStringLiteral(" 3"));
        // Another workstation frees the mark by force, takes the outage and
        // changes it.
        database->db().exec(
            QStringLiteral("UPDATE KESTRUNS SET HWO_EDIT = 'PC-B', REASON = 'Ветер#' WHERE ID_KESTRUNS = 1"));
        // Every attempt is refused the same way, and what was typed stays in the form.
        for (int attempt = 0; attempt < 2; ++attempt) {
            dialogs->expectMessage(kApplicationTitle, kBusyRefusalText, MessageButton::Ok);
            clickSave(form);
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(form.RichEdit1->toPlainText(), QStringLiteral("ПС Лесная 3"));
        }
        // Freed again while the form is open: still not ours, still refused.
        database->db().exec(QStringLiteral("UPDATE KESTRUNS SET HWO_EDIT = NULL WHERE ID_KESTRUNS = 1"));
        dialogs->expectMessage(kApplicationTitle, kBusyRefusalText, MessageButton::Ok);
        clickSave(form);
        EXPECT_TRUE(form.isVisible());
        // Closes without saving, so the check below sees only the other station's change.
        form.reject();
    });
    a.editing().ChangeCommand();
    const StoredOutage stored = database->read(1);
    // The podst text is unchanged and the reason is the one written by the other station.
    EXPECT_EQ(stored.podst, QStringLiteral("ПС Лесная#"));
    EXPECT_EQ(stored.reason, QStringLiteral("Ветер#"));
}

TEST_P(FailedSaves, AnOutageHeldByAnotherWorkstationOpensReadOnly)
{
    // Outage 1 is stored as held by PC-A, while PC-B opens it at levels 1, 2 and 3.
    database->insert(sampleOutage(1, QStringLiteral("PC-A")));
    for (int level : {1, 2, 3}) {
        TestStation b(*database, QStringLiteral("PC-B"), level);
        ASSERT_TRUE(b.pick(0, 1));
        ScriptedDialogs dialogs;
        expectForm(dialogs, [&](TEdiForm& form) {
            EXPECT_EQ(form.StaticText1_1->text(), BusyStatusText(QStringLiteral("PC-A")));
            // The busy status is shown in pure red.
            EXPECT_EQ(form.StaticText1_1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
            EXPECT_EQ(form.ComboBox1->currentText(), structure::kNorth);
            // Every control that edits or saves is disabled. Only BitBtn4 stays enabled, so the
            // form can still be closed.
            for (QWidget* field : std::initializer_list<QWidget*>{
                     form.ComboBox1, form.ComboBox2, form.Edit1, form.Button1, form.Button2, form.Button3, form.Button4,
                     form.MaskEdit1, form.RichEdit1, form.RichEdit2, form.RichEdit3, form.RichEdit4, form.RichEdit5,
                     form.BitBtn1, form.BitBtn2, form.BitBtn3})
                EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString() << " at level " << level;
            EXPECT_TRUE(form.BitBtn4->isEnabled());
            // "Освободить" for the levels that may free another's mark.
            EXPECT_EQ(form.SpeedButton1_1->isVisible(), level != 2);
            EXPECT_EQ(form.SpeedButton1_1->isEnabled(), level != 2);

            // The field is disabled, so typing leaves the text as stored.
            typeAtEnd(form.RichEdit1, QStringLiteral("x"));
            EXPECT_EQ(form.RichEdit1->toPlainText(), QStringLiteral("ПС Лесная"));
            clickSave(form);  // nothing happens
            EXPECT_TRUE(form.isVisible());
            // Nothing to save, nothing to be reminded of.
            QTest::mouseClick(form.BitBtn4, Qt::LeftButton);
            EXPECT_FALSE(form.isVisible());
        });
        b.editing().ChangeCommand();
        // Opening and closing the held outage left PC-A's mark in place.
        EXPECT_EQ(markOf(1), QStringLiteral("PC-A"));
        // The next outage it adds is editable again (by those who may change).
        expectForm(dialogs, [&](TEdiForm& form) {
            EXPECT_EQ(form.RichEdit1->isEnabled(), level != 2);
            EXPECT_EQ(form.MaskEdit1->isEnabled(), level != 2);
            EXPECT_EQ(form.BitBtn3->isEnabled(), level != 2);
            form.reject();
        });
        b.editing().AddCommand();
    }
}

// Another workstation takes, changes and frees the outage between this
// workstation's read and its take: the form shows that change, and saving
// keeps it.  One that takes it and keeps it makes the form read-only.
TEST_P(FailedSaves, TheChangeCommandShowsWhatIsStoredOnceTheMarkIsTaken)
{
    database->insert(sampleOutage(1));
    TestStation a(*database, QStringLiteral("PC-A"));
    TestStation b(*database, QStringLiteral("PC-B"));
    ASSERT_TRUE(a.pick(0, 1));
    ASSERT_TRUE(b.pick(0, 1));
    ScriptedDialogs dialogs;

    // B's form and question come first, inside A's change command.
    expectForm(dialogs, [&](TEdiForm& other) {
        typeAtEnd(other.RichEdit5, QStringLiteral(" B"));
        clickSave(other);
        EXPECT_FALSE(other.isVisible());
    });
    // The question for B's save, answered while B's form is open.
    expectSaveQuestion(dialogs);
    // Runs between A's read of the outage and A's taking of its mark. B opens the outage, changes
    // it and saves it, and by the end B has freed it.
    a.editing().MarkAboutToBeTaken = [&] {
        b.editing().ChangeCommand();
        ASSERT_EQ(database->read(1).reason, QStringLiteral("Гроза B#"));
    };
    // After taking the mark, A's form shows what is now stored, including B's reason.
    expectForm(dialogs, [&](TEdiForm& form) {
        EXPECT_EQ(form.StaticText1_1->text(), kStatusEditing);
        EXPECT_EQ(form.RichEdit5->toPlainText(), QStringLiteral("Гроза B"));
        typeAtEnd(form.RichEdit1, QStringLiteral(" A"));
        expectSaveQuestion(dialogs);
        clickSave(form);
        EXPECT_FALSE(form.isVisible());
    });
    a.editing().ChangeCommand();
    StoredOutage stored = database->read(1);
    EXPECT_EQ(stored.podst, QStringLiteral("ПС Лесная A#"));
    // A did not touch the reason, so A's save keeps the reason that B stored.
    EXPECT_EQ(stored.reason, QStringLiteral("Гроза B#")) << "B's saved change was overwritten";
    EXPECT_EQ(stored.mark, QString());

    // This time another station takes the mark just before A does and keeps it.
    a.editing().MarkAboutToBeTaken = [&] {
        database->db().exec(QStringLiteral("UPDATE KESTRUNS SET HWO_EDIT = 'PC-B' WHERE ID_KESTRUNS = 1"));
    };
    ASSERT_TRUE(a.pick(0, 1));
    expectForm(dialogs, [&](TEdiForm& form) {
        // A's form opens read-only and names PC-B as the holder.
        EXPECT_EQ(form.StaticText1_1->text(), BusyStatusText(QStringLiteral("PC-B")));
        EXPECT_FALSE(form.BitBtn3->isEnabled());
        EXPECT_FALSE(form.RichEdit1->isEnabled());
        form.reject();
    });
    a.editing().ChangeCommand();
    EXPECT_EQ(markOf(1), QStringLiteral("PC-B"));
}

// Runs each FailedSaves test once for every backend from allBackends, named by backendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, FailedSaves, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
