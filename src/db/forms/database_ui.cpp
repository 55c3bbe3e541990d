#include "db/forms/database_ui.h"

#include "db/forms/error_ora_form.h"
#include "db/forms/mes_connect_form.h"
#include "db/oracle_base.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <memory>

void RequestProgramEnd()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QCoreApplication::exit(0);
    // Before the main loop runs, exit() ends only the loops running now; the
    // queued call ends the main loop as soon as it starts.
    QMetaObject::invokeMethod(
        app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void InstallDatabaseUi(TFOracleBase& base, std::function<void()> endProgram)
{
    InstallOraMessageDialog();
    if (!endProgram) endProgram = RequestProgramEnd;

    // The notice is made when it is first needed and lives as long as the
    // module keeps these hooks.
    auto notice = std::make_shared<std::unique_ptr<TFMesConnect>>();
    auto form = [notice, endProgram]() -> TFMesConnect& {
        if (!*notice) {
            *notice = std::make_unique<TFMesConnect>();
            (*notice)->onExitProgram = endProgram;
        }
        return **notice;
    };

    TFOracleBase::UiHooks hooks;
    hooks.endProgram = endProgram;
    hooks.noticeShown = [notice] { return *notice && (*notice)->Shown; };
    hooks.showNoticeModal = [form] { form().ShowModalNotice(); };
    hooks.closeNotice = [notice] {
        if (*notice) (*notice)->CloseNotice();
    };
    base.SetUiHooks(std::move(hooks));
}
