// The login against the shared user tables, on both servers: command-line
// login, the dialog, name and password matching, address patterns, rights
// and access groups, and the address recorded on the user's row.

#include "access/failed_login.h"
#include "access/forms/note_login.h"
#include "access/login_fixture.h"
#include "support/scripted_dialogs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

// Caption the tests expect on each refusal, no-rights and advice message; ScriptedDialogs is given
// it together with the exact text and the button to press.
const QString kErrorCaption = QStringLiteral("Ошибка");

// Each test gets LoginFixture's database, with program 7 and its five access groups, plus a
// started database module that TNoteLogin reads through. It is run once per backend by the
// instantiation at the end of the file.
class LoginTest : public LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        // Returns when the backend is skipped or the base set-up failed; startFolder may then be
        // null, and startBase would dereference it.
        if (IsSkipped() || HasFatalFailure()) return;
        // Must follow LoginFixture::SetUp, which creates the start folder, its sdku.ini and the
        // SRV row that the module is built on.
        startBase();
    }

    // The login is pinned to the fixed host so address patterns and the recorded IP column can be
    // checked, and to the program name registered as ID 7, so a granted user gets ProgramId 7.
    std::unique_ptr<TNoteLogin> makeLogin(const QStringList& commandLine = {})
    {
        auto login = std::make_unique<TNoteLogin>(*base);
        login->setCommandLine(commandLine);
        // The lambda reads the host member on each call rather than copying it now.
        login->setHostAddressSource([this] { return host; });
        login->setProgramExeName(kTestProgram);
        login->setRetryDelay({});  // the wait after a refusal has a test of its own
        return login;
    }

    // Clears only the per-user tables, so the program row and the group names from the fixture
    // stay. It also resets the session, so one loop case cannot see the user number left by the
    // one before.
    void clearUsers()
    {
        for (const char* table : {"QVL_USER_PSW", "QVL_PROG_FOR_USER", "QVL_GROUP_FOR_USER"})
            db->exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        ::session() = SessionState{};
    }

    // One user row with the rights to run the program at level 1.
    void addGrantedUser(int tabNum, std::optional<QString> name, std::optional<QString> password,
                        std::optional<QString> addresses = std::nullopt)
    {
        // Level 1 is the group "Диспетчер" inserted by the fixture, which is what the command-line
        // test expects as the group name.
        addUser(tabNum, std::move(name), std::move(password), std::move(addresses));
        grant(tabNum, {1});
    }

    QString host = kTestHost;
};

// Both parameters resolve to tab 1: the name is matched without regard to case, and the "@server"
// part may be left out. The extra "ignored" argument does not stop the login. The password-less
// "solo" row is a second user that must not be picked.
TEST_P(LoginTest, CommandLineLogsInWithoutTheDialog)
{
    addGrantedUser(1, QStringLiteral("demo"), QStringLiteral("demo"));
    addGrantedUser(2, QStringLiteral("solo"), std::nullopt);
    struct Case {
        QString parameter;
        int tabNum;
    };
    const Case cases[] = {
        {QStringLiteral("demo/demo@SERVER_OIK"), 1},
        {QStringLiteral("DEMO/demo"), 1},
    };
    // The session is reset on each case, so tab 1 must be set again by this case's login.
    for (const Case& c : cases) {
        ::session() = SessionState{};
        ScriptedDialogs dialogs;  // no prompt at all
        auto login = makeLogin({c.parameter, QStringLiteral("ignored")});
        EXPECT_EQ(login->ShowModal(), 1) << c.parameter.toStdString();
        EXPECT_EQ(::session().UserTabNum, c.tabNum);
        EXPECT_EQ(::session().AccessLevel, 1);
        EXPECT_EQ(::session().AccessGroupName, QStringLiteral("Диспетчер"));
        EXPECT_EQ(::session().ProgramId, 7);
        EXPECT_EQ(::session().UserAllName, QStringLiteral("Тестовый"));
        // Checks that the module's own copy of the user number is set as well as the session's.
        EXPECT_EQ(base->UserTabNum.load(), c.tabNum);
    }
}

// A parameter with no "/" gives no password, so the dialog opens with the name filled in and the
// password field left for the user.
TEST_P(LoginTest, CommandLineWithoutPasswordAsksForItInTheDialog)
{
    addGrantedUser(2, QStringLiteral("solo"), QStringLiteral("тайна"));
    ScriptedDialogs dialogs;
    dialogs->expectModal(QStringLiteral("LoginForm"), [&](QDialog& form) {
        auto& login = static_cast<TNoteLogin&>(form);
        EXPECT_EQ(login.Edit1->text(), QStringLiteral("solo"));  // the name up to "@"
        EXPECT_TRUE(login.Edit2->text().isEmpty());
        login.Edit2->setText(QStringLiteral("тайна"));
        // Return submits as OK does, and the callback hands back the dialog's result for ShowModal
        // to return.
        QTest::keyClick(login.Edit2, Qt::Key_Return);
        return login.result();
    });
    auto login = makeLogin({QStringLiteral("solo@SERVER_OIK")});
    EXPECT_EQ(login->ShowModal(), 1);
    EXPECT_EQ(::session().UserTabNum, 2);
}

// The bad command-line password is refused first, naming the user upper-cased. The dialog then
// opens showing the name as typed. One more refusal is expected, for the wrong password typed
// inside the dialog.
TEST_P(LoginTest, RefusedCommandLineShowsTheDialogWithTheName)
{
    addGrantedUser(1, QStringLiteral("demo"), QStringLiteral("demo"));
    ScriptedDialogs dialogs;
    dialogs->expectMessage(kErrorCaption, UnknownUserMessage(QStringLiteral("DEMO")), MessageButton::Cancel);
    dialogs->expectModal(QStringLiteral("LoginForm"), [&](QDialog& form) {
        auto& login = static_cast<TNoteLogin&>(form);
        EXPECT_EQ(login.Edit1->text(), QStringLiteral("demo"));
        EXPECT_TRUE(login.Edit2->text().isEmpty());
        // A wrong password keeps the dialog open and empties the field.
        login.Edit2->setText(QStringLiteral("wrong"));
        login.OKBtn->click();
        EXPECT_TRUE(login.isVisible());
        EXPECT_TRUE(login.Edit2->text().isEmpty());
        login.Edit2->setText(QStringLiteral("demo"));
        login.OKBtn->click();
        EXPECT_FALSE(login.isVisible());
        return login.result();
    });
    dialogs->expectMessage(kErrorCaption, UnknownUserMessage(QStringLiteral("DEMO")), MessageButton::Cancel);
    // Tab 1 is reached only through the dialog's second try with "demo".
    auto login = makeLogin({QStringLiteral("demo/bad@SERVER_OIK")});
    EXPECT_EQ(login->ShowModal(), 1);
    EXPECT_EQ(::session().UserTabNum, 1);
}

// The delay function returns 300 ms times the number of refusals in a row: 300 after the first,
// 600 after the second. The clock check allows 50 ms slack, so attempt 2 must wait at least 550
// ms. qWaitFor keeps events flowing, so the window stays usable while OK is disabled.
TEST_P(LoginTest, RefusalIsRecordedAndTheNextTryWaitsWithoutBlockingTheWindow)
{
    addGrantedUser(1, QStringLiteral("demo"), QStringLiteral("demo"));
    std::vector<QString> recorded;
    // The sink collects one line per refusal. The scope guard removes it even if an assertion ends
    // the test early.
    SetFailedLoginSink([&](const QString& line) { recorded.push_back(line); });
    const auto restoreSink = qScopeGuard([] { SetFailedLoginSink({}); });
    std::vector<int> waitsAsked;

    ScriptedDialogs dialogs;
    dialogs->expectModal(QStringLiteral("LoginForm"), [&](QDialog& form) {
        auto& login = static_cast<TNoteLogin&>(form);
        // Set inside the dialog, this replaces the empty delay that makeLogin installed.
        login.setRetryDelay([&](int refusals) {
            waitsAsked.push_back(refusals);
            return 300 * refusals;
        });
        login.Edit1->setText(QStringLiteral("demo"));
        for (int attempt = 1; attempt <= 2; ++attempt) {
            // keyClicks appends to the field. This is why the field is cleared at the end of each
            // attempt.
            QTest::keyClicks(login.Edit2, QStringLiteral("wrong-secret"));
            QElapsedTimer clock;
            clock.start();
            QTest::keyClick(login.Edit2, Qt::Key_Return);
            EXPECT_TRUE(login.isVisible());
            EXPECT_FALSE(login.OKBtn->isEnabled());
            // The window goes on taking keys; Enter does nothing until OK is back.
            QTest::keyClicks(login.Edit2, QStringLiteral("demo"));
            // After the refusal the field was emptied, so the typed "demo" is its whole text.
            EXPECT_EQ(login.Edit2->text(), QStringLiteral("demo"));
            // This Enter falls inside the wait, so it must not submit the right password; the
            // dialog stays open.
            QTest::keyClick(login.Edit2, Qt::Key_Return);
            EXPECT_TRUE(login.isVisible());
            // Waits up to 5000 ms for OK to come back, far longer than either 300 or 600 ms.
            EXPECT_TRUE(QTest::qWaitFor([&] { return login.OKBtn->isEnabled(); }, 5000));
            EXPECT_GE(clock.elapsed(), 300 * attempt - 50);
            login.Edit2->clear();
        }
        // The third try comes after the second wait, and the right password closes the dialog.
        QTest::keyClicks(login.Edit2, QStringLiteral("demo"));
        QTest::keyClick(login.Edit2, Qt::Key_Return);
        EXPECT_FALSE(login.isVisible());
        return login.result();
    });
    // Two refusal messages are queued, one for each wrong try.
    for (int i = 0; i < 2; ++i)
        dialogs->expectMessage(kErrorCaption, UnknownUserMessage(QStringLiteral("DEMO")), MessageButton::Cancel);
    auto login = makeLogin();
    EXPECT_EQ(login->ShowModal(), 1);
    // The delay is asked for with the count of refusals so far, 1 and then 2.
    EXPECT_EQ(waitsAsked, (std::vector<int>{1, 2}));  // longer after each refusal in a row
    ASSERT_EQ(recorded.size(), 2u);
    for (const QString& line : recorded) {
        // Each recorded line names the user in quotes, upper-cased, and the host address. The
        // typed password never appears in it.
        EXPECT_TRUE(line.contains(QStringLiteral("\"DEMO\""))) << line.toStdString();
        EXPECT_TRUE(line.contains(kTestHost)) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("wrong"))) << line.toStdString();
    }
}

// Case is ignored for Cyrillic names too, Ё included: "ЁЛКИН" finds the row stored as "ёлкин".
TEST_P(LoginTest, NameIgnoresCaseCyrillicIncluded)
{
    addGrantedUser(3, QStringLiteral("Петров"), QStringLiteral("Пароль1"));
    addGrantedUser(4, QStringLiteral("ёлкин"), QStringLiteral("x"));
    ScriptedDialogs dialogs;
    auto login = makeLogin();
    for (const QString& name : {QStringLiteral("петров"), QStringLiteral("ПЕТРОВ"), QStringLiteral("пЕТРОВ")}) {
        EXPECT_EQ(login->CheckLogin(name, QStringLiteral("Пароль1")), 1) << name.toStdString();
        EXPECT_EQ(::session().UserTabNum, 3);
    }
    EXPECT_EQ(login->CheckLogin(QStringLiteral("ЁЛКИН"), QStringLiteral("x")), 1);
    EXPECT_EQ(::session().UserTabNum, 4);

    // The password keeps its case; the refusal names the user with only a..z upper-cased.
    dialogs->expectMessage(kErrorCaption, UnknownUserMessage(QStringLiteral("петров OK")), MessageButton::Cancel);
    EXPECT_EQ(login->CheckLogin(QStringLiteral("петров ok"), QStringLiteral("Пароль1")), 0);
    dialogs->expectMessage(kErrorCaption, UnknownUserMessage(QStringLiteral("ПЕТРОВ")), MessageButton::Cancel);
    // The password differs only in the case of its first letter, and it is refused. "ПЕТРОВ" has
    // no Latin letters, so the message shows it unchanged.
    EXPECT_EQ(login->CheckLogin(QStringLiteral("ПЕТРОВ"), QStringLiteral("пароль1")), 0);
}

// A NULL name or password column matches only an empty typed value, and a filled column matches
// only the same text. For example, row x/NULL accepts x with an empty password, while row x/p
// refuses x with an empty one.
TEST_P(LoginTest, EmptyNameAndPasswordMatchOnlyEmptyColumns)
{
    struct Case {
        std::optional<QString> rowName, rowPassword;
        QString typedName, typedPassword;
        bool accepted;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "", "", true},         {QStringLiteral("x"), std::nullopt, "", "", false},
        {std::nullopt, QStringLiteral("p"), "", "", false}, {std::nullopt, QStringLiteral("p"), "", "p", true},
        {QStringLiteral("x"), std::nullopt, "x", "", true}, {QStringLiteral("x"), QStringLiteral("p"), "x", "", false},
        {std::nullopt, std::nullopt, "x", "", false},
    };
    for (const Case& c : cases) {
        // Clearing leaves exactly one tab-10 row for each case.
        clearUsers();
        addGrantedUser(10, c.rowName, c.rowPassword);
        ScriptedDialogs dialogs;
        // The expected message uses the typed name with its Latin letters upper-cased: "x" becomes
        // "X", and "" stays "".
        if (!c.accepted)
            dialogs->expectMessage(kErrorCaption, UnknownUserMessage(UpperLatinLetters(c.typedName)),
                                   MessageButton::Cancel);
        auto login = makeLogin();
        EXPECT_EQ(login->CheckLogin(c.typedName, c.typedPassword), c.accepted ? 1 : 0)
            << "row " << c.rowName.value_or("NULL").toStdString() << "/" << c.rowPassword.value_or("NULL").toStdString()
            << " typed '" << c.typedName.toStdString() << "'/'" << c.typedPassword.toStdString() << "'";
    }
}

TEST_P(LoginTest, AddressPatternAdmitsTheWholeAddressOnly)
{
    struct Case {
        std::optional<QString> addresses;
        bool accepted;
    };
    const Case cases[] = {
        {kTestHost, true},
        {QStringLiteral("10.20.30.1; 10.20.30.40; 10.20.30.7"), true},
        {std::nullopt, true},
        {QStringLiteral(""), true},
        {QStringLiteral("10.20.30.41"), false},  // another workstation
        {QStringLiteral("10.20.30"), false},     // only the first part of this address
        {QStringLiteral("192.168.0.1, 10.20.30."), false},
        {QStringLiteral("10.20.30.401"), false},  // holds this address as a part only
        {QStringLiteral("110.20.30.40 10.20.30.400"), false},
        {QStringLiteral("10.20.30.*"), true},
        {QStringLiteral("10.20.31.*;10.20.32.*"), false},
        {QStringLiteral("192.168.0.1,10.20.*.40"), true},
    };
    for (const Case& c : cases) {
        clearUsers();
        addGrantedUser(11, QStringLiteral("demo"), QStringLiteral("demo"), c.addresses);
        ScriptedDialogs dialogs;
        if (!c.accepted)
            dialogs->expectMessage(kErrorCaption, UnknownUserMessage(QStringLiteral("DEMO")), MessageButton::Cancel);
        auto login = makeLogin();
        EXPECT_EQ(login->CheckLogin(QStringLiteral("demo"), QStringLiteral("demo")), c.accepted ? 1 : 0)
            << c.addresses.value_or("NULL").toStdString();
    }
}

// Name and password match, but WENABLED is "F", so the user is refused and the session keeps tab 0
// from the reset.
TEST_P(LoginTest, DisabledUserRowIsRefused)
{
    addUser(12, QStringLiteral("demo"), QStringLiteral("demo"), std::nullopt, QStringLiteral("X"), QStringLiteral("F"));
    grant(12, {1});
    ScriptedDialogs dialogs;
    dialogs->expectMessage(kErrorCaption, UnknownUserMessage(QStringLiteral("DEMO")), MessageButton::Cancel);
    EXPECT_EQ(makeLogin()->CheckLogin(QStringLiteral("demo"), QStringLiteral("demo")), 0);
    EXPECT_EQ(::session().UserTabNum, 0);
}

// The groups are granted as 4 then 1. The test does not fix which row comes first; it only
// requires that the level and the group name come from the same one: 1 goes with "Диспетчер" and 4
// with "Расчётчик".
TEST_P(LoginTest, FirstAccessGroupDecidesTheLevel)
{
    addUser(20, QStringLiteral("demo"), QStringLiteral("demo"));
    grant(20, {4, 1});
    ScriptedDialogs dialogs;
    ASSERT_EQ(makeLogin()->CheckLogin(QStringLiteral("demo"), QStringLiteral("demo")), 1);
    const SessionState& state = ::session();
    ASSERT_TRUE(state.AccessLevel == 1 || state.AccessLevel == 4) << state.AccessLevel;
    // Level and group name come from the same row.
    EXPECT_EQ(state.AccessGroupName,
              state.AccessLevel == 1 ? QStringLiteral("Диспетчер") : QStringLiteral("Расчётчик"));
}

// Each case logs in with the right name and password. Only "granted" succeeds; the others expect a
// no-rights message naming the exe. In every case the user's IP column gets the host. ProgramId is
// 0 only when the exe name is not registered.
TEST_P(LoginTest, AddressIsRecordedWhateverTheRights)
{
    struct Case {
        const char* what;
        bool programRight;
        std::vector<int> groups;
        QString exeName;
        int result;
        int programId;
    };
    const Case cases[] = {
        {"granted", true, {3}, kTestProgram, 1, 7},
        {"no right to run the program", false, {}, kTestProgram, 0, 7},
        {"right without a group", true, {}, kTestProgram, 0, 7},
        {"program not registered", true, {1}, QStringLiteral("OTHER.EXE"), 0, 0},
    };
    for (const Case& c : cases) {
        clearUsers();
        addUser(30, QStringLiteral("demo"), QStringLiteral("demo"), std::nullopt, QStringLiteral("Сидоров С.С."));
        // Without the program right no rows are granted. "right without a group" grants the
        // program row only, because its group list is empty.
        if (c.programRight) {
            grant(30, c.groups);
        }
        ScriptedDialogs dialogs;
        if (c.result == 0) dialogs->expectMessage(kErrorCaption, NoRightsMessage(c.exeName), MessageButton::Cancel);
        auto login = makeLogin();
        // This overrides the registered name that makeLogin set, so "OTHER.EXE" finds no program.
        login->setProgramExeName(c.exeName);
        EXPECT_EQ(login->CheckLogin(QStringLiteral("demo"), QStringLiteral("demo")), c.result) << c.what;
        // userText returns "<no row>" when the row is missing, so this also catches a deleted user
        // row.
        EXPECT_EQ(userText(30, QStringLiteral("IP")), kTestHost) << c.what;
        // The user check has set these before the rights decided.
        EXPECT_EQ(::session().UserTabNum, 30) << c.what;
        EXPECT_EQ(::session().UserAllName, QStringLiteral("Сидоров С.С.")) << c.what;
        EXPECT_EQ(::session().ProgramId, c.programId) << c.what;
        EXPECT_EQ(::session().AccessLevel, c.result ? 3 : 0) << c.what;
    }
}

// Writes 4096 bytes of "x" so the file exists but is not a database. The settings are pointed at
// it and the module is rebuilt from them. The driver's error is expected once, with a main text
// and no statement details.
TEST_P(LoginTest, UnreachableServerIsReportedAndTheDialogStays)
{
    if (GetParam() != Backend::Sqlite) GTEST_SKIP() << "one server kind is enough";
    // A file that is no database: a missing one gets the advice tested below.
    const QString broken = QDir(startFolder->path()).filePath("broken.db");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    IniFile(QDir(startFolder->path()).filePath("sdku.ini")).writeString("Alias", "SERVER_NAME", broken);
    startBase();
    // Clears anything reported while the module was being started, so only the login's own
    // messages count.
    oraMessages.clear();
    ScriptedDialogs dialogs;
    EXPECT_EQ(makeLogin()->CheckLogin(QStringLiteral("demo"), QStringLiteral("demo")), 0);
    ASSERT_EQ(oraMessages.size(), 1u);
    EXPECT_FALSE(oraMessages[0].first.isEmpty());
    EXPECT_TRUE(oraMessages[0].second.isEmpty()) << "a log-on failure has no statement";
}

// "SERVER_OIK" is a relative name; the expected file is SERVER_OIK.db in the start folder. The
// advice is expected in place of the driver's message, and the file must still not exist
// afterwards.
TEST_P(LoginTest, MissingDatabaseFileIsExplainedAndTheDialogStays)
{
    if (GetParam() != Backend::Sqlite) GTEST_SKIP() << "only an SQLite file can be missing";
    // As on the first start of an installed program: the settings name a file nobody created yet.
    IniFile(QDir(startFolder->path()).filePath("sdku.ini")).writeString("Alias", "SERVER_NAME", "SERVER_OIK");
    startBase();
    oraMessages.clear();
    const QString expectedFile = QDir(startFolder->path()).filePath("SERVER_OIK.db");
    ScriptedDialogs dialogs;
    dialogs->expectMessageContaining(kErrorCaption, QStringLiteral("outage-admin init SERVER_OIK.db"),
                                     MessageButton::Ok);
    EXPECT_EQ(makeLogin()->CheckLogin(QStringLiteral("demo"), QStringLiteral("demo")), 0);
    EXPECT_TRUE(oraMessages.empty()) << "the advice replaces the driver's message";
    EXPECT_FALSE(QFileInfo::exists(expectedFile)) << "the login never creates a database";
}

// Escape brings up the confirmation; answering No leaves the dialog open with the typed name and
// no end requested. The Cancel button asks again; Yes closes the dialog, ShowModal returns 0 and
// the program end is requested.
TEST_P(LoginTest, CancelAsksBeforeLeavingTheProgram)
{
    ScriptedDialogs dialogs;
    dialogs->expectModal(QStringLiteral("LoginForm"), [](QDialog& form) {
        auto& login = static_cast<TNoteLogin&>(form);
        login.Edit1->setText(QStringLiteral("кто-то"));
        QTest::keyClick(&login, Qt::Key_Escape);  // "&Нет"
        EXPECT_TRUE(login.isVisible());
        EXPECT_EQ(login.Edit1->text(), QStringLiteral("кто-то"));
        EXPECT_FALSE(login.ProgramEndRequested());
        login.CancelBtn->click();  // "&Да"
        EXPECT_FALSE(login.isVisible());
        return login.result();
    });
    // The two confirmations are used in order: No for Escape, then Yes for the Cancel button.
    dialogs->expectMessage(QStringLiteral("Подтверждение"), ConfirmCancelText(), MessageButton::No);
    dialogs->expectMessage(QStringLiteral("Подтверждение"), ConfirmCancelText(), MessageButton::Yes);
    auto login = makeLogin();
    EXPECT_EQ(login->ShowModal(), 0);
    EXPECT_TRUE(login->ProgramEndRequested());
    // Pins the exact wording, including the CRLF and the leading blanks of the second line.
    EXPECT_EQ(ConfirmCancelText(),
              QStringLiteral("Вы нажали кнопку ОТМЕНА. В Данном режиме можно только прекратить работу.\r\n"
                             "              Вы действительно хотите выйти из программы?"));
}

// The last name is kept in the Login section of Temp.tmp in the start folder. It is offered when
// the dialog opens and replaced after a successful login, while the other sections of the file
// stay untouched.
TEST_P(LoginTest, DialogOffersAndKeepsTheLastName)
{
    addGrantedUser(1, QStringLiteral("demo"), QStringLiteral("demo"));
    IniFile temp(::session().TempFile);
    ASSERT_EQ(::session().TempFile, QDir(startFolder->path()).filePath("Temp.tmp"));
    temp.writeString("From_post", "Folder", "keep me");
    temp.writeString("Login", "NAME", "Старый");

    ScriptedDialogs dialogs;
    dialogs->expectModal(QStringLiteral("LoginForm"), [](QDialog& form) {
        auto& login = static_cast<TNoteLogin&>(form);
        EXPECT_EQ(login.Edit1->text(), QStringLiteral("Старый"));
        login.Edit1->setText(QStringLiteral("demo"));
        login.Edit2->setText(QStringLiteral("demo"));
        login.OKBtn->click();
        return login.result();
    });
    auto login = makeLogin();  // no command-line parameter
    EXPECT_EQ(login->ShowModal(), 1);
    EXPECT_EQ(temp.readString("Login", "NAME"), QStringLiteral("demo"));
    EXPECT_EQ(temp.readString("From_post", "Folder"), QStringLiteral("keep me"));
}

// Creates every test once for each backend in allBackends, named by backendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, LoginTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
