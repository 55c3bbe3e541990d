// The mail import command: the open dialog in the mail folder, the record
// filled from the chosen request file, the entry form in mode "Pst" on the
// request's page, and a new outage saved from it.

#include "exchange/forms/exchange_commands.h"

#include "qt_printers.h"
#include "support/scripted_dialogs.h"

#include "session/session_state.h"
#include "editing/editing_fixture.h"
#include "editing/entry_form_messages.h"
#include "editing/forms/edi_form.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "register/forms/register_pages.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Caption of the message box that reports an unreadable request file.
const QString kCaption = QStringLiteral("Отключения потребителей");

class MailImportTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // Skips the test when the parameter's backend cannot be used here.
        OUTAGE_SKIP_UNLESS_AVAILABLE(GetParam());
        database = std::make_unique<EditingDatabase>(GetParam());
        station = std::make_unique<TestStation>(*database, QStringLiteral("WS-1"));
        // WorkFolder and the current directory are saved before being changed, because TearDown
        // restores them. The command is expected to move the current directory to the work folder.
        previousWorkFolder = session().WorkFolder;
        previousCurrent = QDir::currentPath();
        session().WorkFolder = work.path();
        // Temp.tmp in the work folder holds From_post/plan_param, the folder the open dialog
        // starts in.
        IniFile(tempFile()).writeString(QStringLiteral("From_post"), QStringLiteral("plan_param"), mail.path());
    }
    void TearDown() override
    {
        session().WorkFolder = previousWorkFolder;
        QDir::setCurrent(previousCurrent);
    }

    QString tempFile() const { return QDir(work.path()).filePath(QStringLiteral("Temp.tmp")); }

    QString requestFile(const QString& text)
    {
        // Every request goes to the same file name. Truncate lets a later call replace an earlier
        // request.
        const QString path = QDir(mail.path()).filePath(QStringLiteral("заявка.cut"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The request is written in Windows-1251, so the command has to decode that code page.
        file.write(encodeWindows1251(text));
        return path;
    }

    // Runs the command with the dialog answered by path; form sees the entry form.
    void import(const QString& path, const std::function<void(ScriptedDialogService&)>& before,
                const std::function<int(TEdiForm&)>& form)
    {
        ScriptedDialogs dialogs;
        dialogs->expectOpenFile(path);
        if (before) before(dialogs.service());
        // The entry form is intercepted as it runs modally. The callback inspects it and returns
        // the dialog result.
        dialogs->expectModal(QStringLiteral("EdiForm"),
                             [&](QDialog& dialog) { return form(static_cast<TEdiForm&>(dialog)); });
        MailImportCommand(station->editing(), [] {});
        ASSERT_FALSE(dialogs->history().empty());
        // The first dialog in the history is the open-file dialog, so its initial folder is
        // checked here.
        EXPECT_EQ(dialogs->history().front().initial, mail.path());  // the dialog opens in "plan_param"
    }

    std::unique_ptr<EditingDatabase> database;
    std::unique_ptr<TestStation> station;
    QTemporaryDir work;
    QTemporaryDir mail;
    QString previousWorkFolder;
    QString previousCurrent;
};

TEST_P(MailImportTest, RequestBecomesANewOutage)
{
    // Starts on page 3 so the switch to the request's species 0 page is visible.
    station->showPage(3);
    const QString path =
        requestFile(QStringLiteral("family: Петров\r\nspecies: 0\r\ngr_res: Северные ЭС\r\nres: Лесной\r\n"
                                   "dt_otkl: 14.03.2024\r\nvr_otkl: 07:45\r\nnedootp: 2,5\r\n"
                                   "ps: ПС Южная#Т-1#\r\nprich: гроза\r\n"));
    import(path, {}, [&](TEdiForm& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Отключения по почте: Аварийные отключения по РЭС 6, 10 кв"));
    EXPECT_EQ(form.state().EditMode, QStringLiteral("Pst"));
    EXPECT_EQ(station->pages().currentIndex(), 0);
    // In "Pst" mode this button is hidden.
    EXPECT_FALSE(form.SpeedButton1_1->isVisible());
    EXPECT_EQ(form.StaticText1_1->text().trimmed(), QStringLiteral("Петров"));
    EXPECT_EQ(form.Edit1->text(), structure::kForest);
    EXPECT_EQ(form.Button1->text(), QStringLiteral("14.03.24"));
    EXPECT_EQ(form.Button2->text(), QStringLiteral("07:45"));
    auto& script = static_cast<ScriptedDialogService&>(dialogs());
    // The save question is scripted before the click, because the click raises it at once. It is
    // answered Yes so the outage is saved.
    script.expectMessage(kWarningCaption, kSaveQuestion, MessageButton::Yes);
    form.BitBtn3->click();
    return form.result();
});
// After an import, the mail folder is also recorded under Kestrun_dir.
EXPECT_EQ(IniFile(tempFile()).readString(QStringLiteral("From_post"), QStringLiteral("Kestrun_dir")), mail.path());
EXPECT_EQ(QDir::currentPath(), QDir(work.path()).canonicalPath());
ASSERT_EQ(database->count(), 1);
const StoredOutage stored = database->read(1);
EXPECT_EQ(stored.species, 0);
// The group and RES names from the request are stored as indices, here both 1.
EXPECT_EQ(stored.group, 1);
EXPECT_EQ(stored.res, 1);
EXPECT_DOUBLE_EQ(stored.off, at(2024, 3, 14, 7, 45));
EXPECT_EQ(stored.podst, QStringLiteral("ПС Южная#Т-1#"));
// The reason is stored with a "#" appended.
EXPECT_EQ(stored.reason, QStringLiteral("гроза#"));
EXPECT_DOUBLE_EQ(stored.power, 2.5);
}  // namespace

TEST_P(MailImportTest, FailingLineKeepsWhatWasReadBeforeAndTheFormStillOpens)
{
    // "nedootp" has an empty value, which fails the read. Species and res before it are kept, and
    // the "ps" line after it is never read.
    const QString path = requestFile(QStringLiteral("species: 4\nres: Речной\nnedootp: \nps: не прочитано\n"));
    import(
        path,
        [](ScriptedDialogService& script) {
            script.expectMessage(kCaption, QStringLiteral("Ошибка чтения файла заявки"), MessageButton::Ok);
},
        [&](TEdiForm& form) {
    EXPECT_EQ(form.record().ResName.str(), structure::kRiver);
    EXPECT_EQ(form.record().PodstText, QString());
    EXPECT_EQ(form.state().FormSpecies, 4);
    // The pages still switch to the species read before the failing line.
    EXPECT_EQ(station->pages().currentIndex(), 4);
    return int(QDialog::Rejected);
        });
}

TEST_P(MailImportTest, CancelledDialogAndUnknownSpeciesKeepWhatWasThere)
{
    // The form and record hold species 1 from before, to show what a cancel or a bad species
    // leaves alone.
    station->form().state().FormSpecies = 1;
    station->record.Species = 1;  // the outage last held
    station->record.PodstText = QStringLiteral("прежняя запись#");
    import(QString(), {}, [&](TEdiForm& form) {
        EXPECT_EQ(form.record().PodstText, QStringLiteral("прежняя запись#"));  // not cleared
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Отключения по почте: Аварийные отключения ВЛ 35 кв"));
    return int(QDialog::Rejected);
});
EXPECT_FALSE(IniFile(tempFile()).hasKey(QStringLiteral("From_post"), QStringLiteral("Kestrun_dir")));

    import(requestFile(QStringLiteral("species: 7")), {}, [&](TEdiForm& form) {
        // Species 7 is taken into the cleared record, but the form's species, title and page stay
        // at 1.
        EXPECT_EQ(form.record().Species, 7);
    EXPECT_EQ(form.record().PodstText, QString());  // cleared by "clearrecord"
    EXPECT_EQ(form.state().FormSpecies, 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Отключения по почте: Аварийные отключения ВЛ 35 кв"));
    EXPECT_EQ(station->pages().currentIndex(), 1);
    return int(QDialog::Rejected);
    });
    }

    // Runs every test once per backend from allBackends, named by backendParamName.
    INSTANTIATE_TEST_SUITE_P(Backends, MailImportTest, ::testing::ValuesIn(allBackends()), backendParamName);

    }  // namespace
