// The password change dialog on both servers, with the program checking
// the passwords (the tests of login roles are the server rights tests):
// loading the own row, field limits, the current password asked, the
// refusals of an empty or mismatched new one, the confirmation, the hash
// stored.

#include "access/forms/password_change_form.h"
#include "access/login_fixture.h"
#include "platform/password_hash.h"
#include "support/scripted_dialogs.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Each test starts with user 5, "ivanov", whose stored password is the hash of "old". The session
// is set to tab 5, the row the form treats as its own.
class PasswordChangeTest : public LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        // Returns when the backend is skipped or the base set-up failed, before any rows are
        // added.
        if (IsSkipped() || HasFatalFailure()) return;
        addUser(5, QStringLiteral("ivanov"), QStringLiteral("old"), std::nullopt, QStringLiteral("Иванов И.И."));
        ::session().UserTabNum = 5;
        startBase();
    }

    // The dialog as the main window shows it, already filled by its activation.
    std::unique_ptr<TFormChang> openForm()
    {
        // A fresh form is made on each call, bound to the current module; the unique_ptr owns it.
        auto form = std::make_unique<TFormChang>(base.get());
        form->show();
        return form;
    }

    // Types as a user would: each key goes through the field's limit.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        for (const QChar ch : text) {
            // Key_unknown with the character as text makes QLineEdit insert it through its normal
            // key handling, so the length limit applies. setText would skip that limit.
            QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    bool storedPasswordIs(const QString& password)
    {
        // PWD holds a hash, so the check goes through PasswordMatchesHash rather than a text
        // compare.
        return PasswordMatchesHash(userText(5, QStringLiteral("PWD")), password);
    }
};

// The full name is shown but disabled, the login name is loaded, and all three password fields
// start empty.
TEST_P(PasswordChangeTest, ShowsTheOwnRowWithoutThePassword)
{
    auto form = openForm();
    EXPECT_EQ(form->E_ALLNAME->text(), QStringLiteral("Иванов И.И."));
    EXPECT_FALSE(form->E_ALLNAME->isEnabled());
    EXPECT_EQ(form->E_NAME->text(), QStringLiteral("ivanov"));
    EXPECT_TRUE(form->E_OLD->text().isEmpty());
    EXPECT_TRUE(form->E_PWD->text().isEmpty());
    EXPECT_TRUE(form->E_PWD2->text().isEmpty());
    EXPECT_TRUE(form->E_NAME->isEnabled());  // the program's own user table: the name may change
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Изменение пароля"));
}

TEST_P(PasswordChangeTest, SavesNameAndPasswordAndSaysSo)
{
    struct Case {
        const char* what;
        QString name, password;
    };
    const Case cases[] = {
        {"new password", QStringLiteral("ivanov"), QStringLiteral("секрет")},
        {"new name and password", QStringLiteral("Иванов"), QStringLiteral("другой")},
    };
    for (const Case& c : cases) {
        // The row is reset before each case, because the case before changed the name and the
        // password.
        db->exec(QStringLiteral("UPDATE QVL_USER_PSW SET NAME = 'ivanov', PWD = '%1' WHERE TABNUM = 5")
                     .arg(HashPassword(QStringLiteral("old"))));
        ScriptedDialogs dialogs;
        dialogs->expectMessage(kApplicationTitle, QStringLiteral("Пароль изменён."), MessageButton::Ok);
        auto form = openForm();
        type(form->E_NAME, c.name);
        type(form->E_OLD, QStringLiteral("old"));
        type(form->E_PWD, c.password);
        type(form->E_PWD2, c.password);
        // BitBtn1 saves. Success closes the form as accepted after the confirmation message.
        form->BitBtn1->click();
        EXPECT_FALSE(form->isVisible()) << c.what;
        EXPECT_EQ(form->result(), QDialog::Accepted) << c.what;
        EXPECT_EQ(userText(5, QStringLiteral("NAME")), c.name) << c.what;
        EXPECT_TRUE(storedPasswordIs(c.password)) << c.what;
        // The column must never hold the password as plain text.
        EXPECT_NE(userText(5, QStringLiteral("PWD")), c.password) << c.what;  // only its hash
    }
}

// Each case types a new name, "petrov". After the refusal the form stays open, the name is still
// "ivanov" and the password is still "old". "olD" shows that the current password is checked
// case-sensitively.
TEST_P(PasswordChangeTest, RefusalsSayWhyAndChangeNothing)
{
    struct Case {
        const char* what;
        QString current, password, repeated, message;
    };
    const Case cases[] = {
        {"empty new password", QStringLiteral("old"), QString(), QString(),
         QStringLiteral("Новый пароль не введён: пустой пароль не допускается.")},
        {"confirmation differs", QStringLiteral("old"), QStringLiteral("abc"), QStringLiteral("ABC"),
         QStringLiteral("Новый пароль и подтверждение не совпадают.")},
        {"wrong current password", QStringLiteral("olD"), QStringLiteral("abc"), QStringLiteral("abc"),
         QStringLiteral("Текущий пароль введён неверно: пароль не изменён.")},
        {"no current password", QString(), QStringLiteral("abc"), QStringLiteral("abc"),
         QStringLiteral("Текущий пароль введён неверно: пароль не изменён.")},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        dialogs->expectMessage(kApplicationTitle, c.message, MessageButton::Ok);
        auto form = openForm();
        type(form->E_NAME, QStringLiteral("petrov"));
        type(form->E_OLD, c.current);
        type(form->E_PWD, c.password);
        type(form->E_PWD2, c.repeated);
        form->BitBtn1->click();
        EXPECT_TRUE(form->isVisible()) << c.what;
        EXPECT_EQ(userText(5, QStringLiteral("NAME")), QStringLiteral("ivanov")) << c.what;
        EXPECT_TRUE(storedPasswordIs(QStringLiteral("old"))) << c.what;
    }
}

// Typing 11 Cyrillic letters keeps the first 10 in the name and in both new-password fields; the
// current-password field is not tested here.
TEST_P(PasswordChangeTest, ElevenCharactersCannotBeTyped)
{
    auto form = openForm();
    for (QLineEdit* edit : {form->E_NAME, form->E_PWD, form->E_PWD2}) {
        type(edit, QStringLiteral("абвгдежзийк"));
        EXPECT_EQ(edit->text(), QStringLiteral("абвгдежзий")) << edit->objectName().toStdString();
    }
}

// The stored name is 17 characters, over the limit of 10, and is shown whole. Typing at its end
// adds nothing. After a backspace it is 16 characters, still over 10, so "xy" again adds nothing.
TEST_P(PasswordChangeTest, LongerStoredValuesAreShownWhole)
{
    db->exec(
        QStringLiteral("UPDATE QVL_USER_PSW SET NAME = 'a_very_long_login', "
                       "ALLNAME = 'Константинопольский К.К.' WHERE TABNUM = 5"));
    auto form = openForm();
    EXPECT_EQ(form->E_NAME->text(), QStringLiteral("a_very_long_login"));
    EXPECT_EQ(form->E_ALLNAME->text(), QStringLiteral("Константинопольский К.К."));
    // Typing never makes the name longer: not at its end, not after a deletion.
    form->E_NAME->setFocus();
    form->E_NAME->end(false);
    QTest::keyClicks(form->E_NAME, QStringLiteral("xy"));
    EXPECT_EQ(form->E_NAME->text(), QStringLiteral("a_very_long_login"));
    QTest::keyClick(form->E_NAME, Qt::Key_Backspace);
    QTest::keyClicks(form->E_NAME, QStringLiteral("xy"));
    EXPECT_EQ(form->E_NAME->text(), QStringLiteral("a_very_long_logi"));
}

// The activation event is sent directly. It empties the three password fields and reads the name
// again from the database, picking up "renamed".
TEST_P(PasswordChangeTest, EveryActivationReloadsAndEmptiesThePasswords)
{
    auto form = openForm();
    form->E_OLD->setText(QStringLiteral("typed"));
    form->E_PWD->setText(QStringLiteral("typed"));
    form->E_PWD2->setText(QStringLiteral("typed"));
    db->exec(QStringLiteral("UPDATE QVL_USER_PSW SET NAME = 'renamed' WHERE TABNUM = 5"));
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(form.get(), &activate);
    EXPECT_TRUE(form->E_OLD->text().isEmpty());
    EXPECT_TRUE(form->E_PWD->text().isEmpty());
    EXPECT_TRUE(form->E_PWD2->text().isEmpty());
    EXPECT_EQ(form->E_NAME->text(), QStringLiteral("renamed"));
}

// With row 5 gone the form shows empty fields. Typing the other user's password "pw" is refused as
// a wrong current password, and row 6 keeps its name and password.
TEST_P(PasswordChangeTest, DeletedRowShowsEmptyFieldsAndSavesNothing)
{
    db->exec(QStringLiteral("DELETE FROM QVL_USER_PSW WHERE TABNUM = 5"));
    addUser(6, QStringLiteral("other"), QStringLiteral("pw"));
    ScriptedDialogs dialogs;
    dialogs->expectMessage(kApplicationTitle, QStringLiteral("Текущий пароль введён неверно: пароль не изменён."),
                           MessageButton::Ok);
    auto form = openForm();
    EXPECT_TRUE(form->E_ALLNAME->text().isEmpty());
    EXPECT_TRUE(form->E_NAME->text().isEmpty());
    type(form->E_NAME, QStringLiteral("x"));
    type(form->E_OLD, QStringLiteral("pw"));
    type(form->E_PWD, QStringLiteral("x"));
    type(form->E_PWD2, QStringLiteral("x"));
    form->BitBtn1->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(userText(5, QStringLiteral("NAME")), QStringLiteral("<no row>"));
    EXPECT_EQ(userText(6, QStringLiteral("NAME")), QStringLiteral("other"));
    EXPECT_TRUE(PasswordMatchesHash(userText(6, QStringLiteral("PWD")), QStringLiteral("pw")));
}

// The SRV row is written before the module is rebuilt, so the new module reads RO 2 and reports
// the main server as not writable. The row still loads, but saving is refused with the read-only
// message and the password stays "old".
TEST_P(PasswordChangeTest, ReadOnlyServerSaysNothingWasSavedAndKeepsTheDialog)
{
    setServerRow(0, 0, 2);  // RO 2: the server may only be read
    startBase();
    ASSERT_FALSE(base->MainWritable.load());
    ScriptedDialogs dialogs;
    dialogs->expectMessage(kApplicationTitle, QStringLiteral("Сервер доступен только для чтения: пароль не изменён."),
                           MessageButton::Ok);
    auto form = openForm();
    EXPECT_EQ(form->E_NAME->text(), QStringLiteral("ivanov"));
    type(form->E_OLD, QStringLiteral("old"));
    type(form->E_PWD, QStringLiteral("new"));
    type(form->E_PWD2, QStringLiteral("new"));
    form->BitBtn1->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(storedPasswordIs(QStringLiteral("old")));
}

// BitBtn2 closes the form without saving, even though the input is valid.
TEST_P(PasswordChangeTest, ExitButtonClosesWithoutSaving)
{
    auto form = openForm();
    type(form->E_OLD, QStringLiteral("old"));
    type(form->E_PWD, QStringLiteral("new"));
    type(form->E_PWD2, QStringLiteral("new"));
    form->BitBtn2->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(storedPasswordIs(QStringLiteral("old")));
}

// Creates every test once for each backend in allBackends.
INSTANTIATE_TEST_SUITE_P(Backends, PasswordChangeTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
