/*
 * Carries out two commands of the register window on the shared editing state.
 * FaultDistanceCommand opens the fault-distance form for the current 110 kV row. It reads the
 * outage into the working record, refuses when a busy mark is set, takes the mark, and leaves
 * freeing the mark to the form. MailImportCommand loads a request file into the entry form,
 * switches the form to mail mode and shows it.
 */
#include "exchange/forms/exchange_commands.h"

#include "session/session_state.h"
#include "editing/busy_marks.h"
#include "editing/entry_form_messages.h"
#include "editing/forms/edi_form.h"
#include "editing/forms/editing_dialogs.h"
#include "editing/forms/transfer_commands.h"
#include "exchange/forms/distance_form.h"
#include "exchange/mail_folder_setting.h"
#include "exchange/request_file.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"
#include "register/outage_kinds.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QToolButton>

namespace {

void plainMessage(QWidget* parent, const QString& text)
{
    dialogs().message(parent, kApplicationTitle, text, MessageIcon::None, MessageButton::Ok);
}

}  // namespace

QString NotMarkedRowText() { return QStringLiteral("Выберите строку, помеченную\nв первой колонке символом #."); }

QString OutageBusyText(const QString& mark)
{
    return QStringLiteral("Запись об отключении занята ") + mark + QStringLiteral(".");
}

void FaultDistanceCommand(EditingDialogs& editing)
{
    const RegisterHost& host = editing.host();
    RegisterPages* pages = host.pages;
    const StringGrid* grid = pages ? pages->grid(kLineSpecies110) : nullptr;
    // Only a row whose first cell is "#" qualifies; a missing page set or grid gets the same
    // message.
    if (grid == nullptr || grid->cell(0, grid->currentRow()) != QStringLiteral("#")) {
        plainMessage(host.window, NotMarkedRowText());
        return;
    }
    // The copy shares the entry form's record, state and module, since Workstation holds them by
    // pointer.
    Workstation station = editing.EdiForm->station();
    EditingState& state = *station.state;
    state.CurrentId = pages->currentRecordId();
    // The grid position is saved before the form opens, so ReadRegisterAgain can return to it
    // after a save.
    pages->RememberGridPosition();
    state.FormSpecies = kLineSpecies110;
    if (!ReadOutage(state.CurrentId, *station.record, state.ReadMark, station.base)) {
        plainMessage(host.window, kOutageReadFailedText);
        return;
    }
    // A non-empty mark read with the outage means the outage is held, and the mark names the
    // holder.
    if (!state.ReadMark.isEmpty()) {
        plainMessage(host.window, OutageBusyText(state.ReadMark));
        return;
    }
    BusyMarkTake take;
    try {
        take = TakeBusyMark(state.CurrentId, station.ComputerName(), station.base);
    } catch (const std::exception&) {
        plainMessage(host.window, kMarkFailureText);
    }
    // Another workstation took the outage since the read above.
    if (take.result == MarkTake::Busy) {
        plainMessage(host.window, OutageBusyText(take.holder));
        return;
    }
    TDistanceForm form(station, host.window);
    // Capturing editing by reference holds because the modal form cannot outlive this call.
    form.ReadRegisterAgain = [&editing] { editing.ReadRegisterAgain(); };
    form.FillOutageGrid();
    dialogs().showModal(form);
}

void MailImportCommand(EditingDialogs& editing, const std::function<void()>& pageChange)
{
    const RegisterHost& host = editing.host();
    TEdiForm& form = *editing.EdiForm;
    const QString folder = MailFolderSetting(QStringLiteral("read"));
    const QString path =
        dialogs().openFileName(host.window, QStringLiteral("Открыть"), folder, QStringLiteral("Отключения (*.cut)"));
    // A cancelled file choice skips only the import; the form is still prepared and shown.
    if (!path.isEmpty()) {
        MailFolderSetting(QStringLiteral("write"), RequestFolderPart(path));
        // Record and form are cleared first, so the import starts from an empty record and form.
        TransferRequest(QStringLiteral("clearrecord"), form);
        TransferRequest(QStringLiteral("clearform"), form);
        QString error;
        if (!ImportRequestFile(path, form.record(), &error)) plainMessage(host.window, error);
        if (!session().WorkFolder.isEmpty()) QDir::setCurrent(session().WorkFolder);
    }
    form.FillGroupList();
    form.ComboBox2->clear();
    TransferRequest(QStringLiteral("record-edit"), form);

    EditingState& state = form.state();
    state.EditMode = kEditModeMail;
    form.SpeedButton1_1->hide();
    form.StaticText1_1->show();  // it carries the sender of the request
    form.setWindowTitle(EntryFormCaption(state.FormSpecies, EntryFormPurpose::Mail));
    if (host.pages) {
        // Switching to a different page lets the page's signal run the page change. On the same
        // page no change would be signalled, so pageChange runs directly; either way the page
        // change happens once.
        if (host.pages->currentIndex() != state.FormSpecies)
            host.pages->setCurrentIndex(state.FormSpecies);  // the page change runs on the signal
        else if (pageChange)
            pageChange();
    }
    dialogs().showModal(form);
}
