#include "app/forms/application_startup.h"

#include "app/forms/about_box.h"
#include "app/forms/tool_icons.h"
#include "app/installed_layout.h"
#include "app/per_user_folder.h"
#include "session/session_state.h"
#include "db/forms/database_ui.h"
#include "db/oracle_base.h"
#include "editing/forms/editing_dialogs.h"
#include "platform/host_info.h"
#include "platform/ui/designed_fonts.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/qt_translations.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <memory>

namespace {

// The dialogs that live from start-up to exit, created hidden after the main
// window in this order: the date, time, entry, interval, structure, group
// membership, about and fault-distance dialogs.  Parts of the program that
// are not built yet add theirs here.
struct ApplicationDialogs {
    std::unique_ptr<EditingDialogs> Editing;
    std::unique_ptr<TAboutBox> AboutBox;

    void create(TMainForm& mainForm)
    {
        Editing = std::make_unique<EditingDialogs>(RegisterHostOf(mainForm));
        mainForm.Editing = Editing.get();
        AboutBox = std::make_unique<TAboutBox>(&mainForm);
        mainForm.AboutBox = AboutBox.get();
    }
};

}  // namespace

bool EnterPerUserStartFolder()
{
    const QString folder = PerUserStartFolder();
    QString error = PreparePerUserStartFolder(folder, SystemSettingsExample(QCoreApplication::applicationDirPath()));
    if (error.isEmpty() && !QDir::setCurrent(folder))
        error = QStringLiteral("Не удалось перейти в рабочую папку программы ") + folder + QLatin1Char('.');
    if (error.isEmpty()) return true;
    QApplication::setWindowIcon(toolIcon(ToolIcon::Program));
    dialogs().message(nullptr, QStringLiteral("Ошибка"), error, MessageIcon::Error, MessageButton::Ok);
    return false;
}

int RunApplication(QApplication& app, MainFormEnvironment environment)
{
    // The application's own name, not a display name: Qt appends a display
    // name to every window caption, and the captions must stay as they are.
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setWindowIcon(toolIcon(ToolIcon::Program));
    UseDesignedFonts();
    InstallQtRussianTranslations(app);
    // The main window's close ends the program even while the notice is up.
    app.setQuitOnLastWindowClosed(false);

    // The database module comes before any window and goes after all of them.
    // Its creation takes the current directory as the start folder; the
    // sessions start once the module can show what it must (user refusal,
    // notice window).
    bool endRequested = false;
    TFOracleBase base(currentDirectory(), false);
    TFOracleBase::SetDefault(&base);
    InstallDatabaseUi(base, [&endRequested] {
        endRequested = true;
        RequestProgramEnd();
    });
    base.OnCreateProc();

    int exitCode = 0;
    {
        TMainForm mainForm(base, std::move(environment));
        QObject::connect(&mainForm, &TMainForm::closed, &app, &QCoreApplication::quit);
        if (mainForm.FormCreate() && !endRequested) {
            ApplicationDialogs dialogs;
            dialogs.create(mainForm);
            // Without a window manager "maximised" means nothing: fill the screen first.
            if (QScreen* screen = mainForm.screen()) mainForm.setGeometry(screen->availableGeometry());
            mainForm.showMaximized();
            exitCode = QApplication::exec();
        }
    }
    TFOracleBase::SetDefault(nullptr);
    return exitCode;
}
