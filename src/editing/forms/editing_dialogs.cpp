#include "editing/forms/editing_dialogs.h"

#include "access/access_levels.h"
#include "session/session_state.h"
#include "db/db_failure.h"
#include "editing/busy_marks.h"
#include "editing/delete_question.h"
#include "editing/entry_form_messages.h"
#include "editing/forms/dat_dlg.h"
#include "editing/forms/edi_form.h"
#include "editing/forms/outage_history_dialog.h"
#include "editing/forms/interval_dlg.h"
#include "editing/forms/tim_dlg.h"
#include "editing/forms/transfer_commands.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"
#include "register/outage_kinds.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

const QColor kStatusFree(0, 128, 0);  // green
const QColor kStatusBusy(255, 0, 0);  // red

void ShowStatus(QLabel* status, const QString& text, const QColor& colour)
{
    QPalette palette = status->palette();
    palette.setColor(QPalette::WindowText, colour);
    status->setPalette(palette);
    status->setText(text);
    status->show();
}

}  // namespace

EditingDialogs::EditingDialogs(RegisterHost host, Workstation station)
    : host_(std::move(host)), station_(std::move(station))
{
    EdiForm = std::make_unique<TEdiForm>(station_, host_.window);
    DatDlg = std::make_unique<TDatDlg>(EdiForm.get(), host_.window);
    TimDlg = std::make_unique<TTimDlg>(EdiForm.get(), host_.window);
    IntervalDlg = std::make_unique<TIntervalDlg>(host_.intervalButton, host_.window);
    EdiForm->DatDlg = DatDlg.get();
    EdiForm->TimDlg = TimDlg.get();
    EdiForm->StructureList = host_.structureList;
    EdiForm->ReadRegisterAgain = [this](int savedOutageId) { ReadRegisterAgain(savedOutageId); };
}

EditingDialogs::~EditingDialogs() = default;

int EditingDialogs::activePage() const { return host_.pages ? host_.pages->currentIndex() : 0; }

void EditingDialogs::ReadRegisterAgain(int savedOutageId)
{
    if (!host_.pages || !host_.selectionInputs) return;
    if (savedOutageId > 0) host_.pages->SavedRecordId = savedOutageId;
    host_.pages->SelectRegister(host_.selectionInputs(), station_.base);
}

void EditingDialogs::ChangeCommand()
{
    TEdiForm& form = *EdiForm;
    EditingState& state = *station_.state;

    state.CurrentId = host_.pages ? host_.pages->currentRecordId() : -RegisterPages::RowTagOffset;
    state.FormSpecies = activePage();
    form.setWindowTitle(EntryFormCaption(state.FormSpecies, EntryFormPurpose::Change));
    if (host_.pages) host_.pages->RememberGridPosition();
    form.ReleaseLeftMarks();

    const QString own = station_.ComputerName();
    // The mark as found: free, ours (left behind by this workstation, shown as
    // such and saved over), or another workstation's.
    QString found;
    bool mine = false;
    const bool readOnly = !MayChangeOutages(station_.AccessLevel());
    {
        // One message of our own when the server fails us, and no form.
        DbFailureCapture capture;
        auto readFailed = [this] {
            dialogs().message(host_.window, kApplicationTitle, kOutageReadFailedText, MessageIcon::None,
                              MessageButton::Ok);
        };
        if (!ReadOutage(state.CurrentId, *station_.record, state.ReadMark, station_.base)) {
            readFailed();
            return;
        }
        found = state.ReadMark;
        mine = found.isEmpty() || found == own;
        // Users who may only look see the outage in a form they cannot
        // change: a look needs no mark and must not keep a dispatcher out.
        if (mine && !readOnly) {
            if (MarkAboutToBeTaken) MarkAboutToBeTaken();
            // Another workstation may have taken it since the read: the take
            // itself decides.
            const BusyMarkTake take = form.TakeOwnMark();
            if (take.result == MarkTake::Failed && capture.first()) {
                readFailed();
                return;
            }
            if (take.result == MarkTake::Busy) {
                state.ReadMark = take.holder;
                mine = false;
            }
            // What is stored now that the mark is ours: another workstation
            // may have saved a change between the read above and the take.
            if (take.result == MarkTake::Taken &&
                !ReadOutage(state.CurrentId, *station_.record, state.ReadMark, station_.base)) {
                form.FormClose();
                readFailed();
                return;
            }
        }
    }
    state.EditMode = kEditModeChange;

    TransferRecord(QStringLiteral("clearform"), form);
    TransferRecord(QStringLiteral("record-edit"), form);
    form.FillGroupList();
    form.ComboBox2->clear();

    const int level = station_.AccessLevel();
    if (mine && found.isEmpty()) {
        ShowStatus(form.StaticText1_1, kStatusEditing, kStatusFree);
        form.SpeedButton1_1->hide();
    } else {
        ShowStatus(form.StaticText1_1, BusyStatusText(mine ? found : state.ReadMark), kStatusBusy);
        form.SpeedButton1_1->setVisible(level == 1 || level == 3);
    }

    // An outage another workstation holds cannot be saved from here, and
    // users who may only look cannot save at all: the form shows the outage
    // with every field and Save disabled.
    form.Panel1->setEnabled(!readOnly);
    form.Panel2->setEnabled(!readOnly);
    form.SetEditable(mine && !readOnly);
    dialogs().showModal(form);
}

void EditingDialogs::AddCommand()
{
    TEdiForm& form = *EdiForm;
    EditingState& state = *station_.state;

    if (host_.pages) host_.pages->RememberGridPosition();
    form.ReleaseLeftMarks();
    form.StaticText1_1->hide();
    form.SpeedButton1_1->hide();
    state.FormSpecies = activePage();
    form.setWindowTitle(EntryFormCaption(state.FormSpecies, EntryFormPurpose::Add));
    state.EditMode = kEditModeNew;
    const int level = station_.AccessLevel();
    form.SetEditable(level != 2 && level != 4);
    TransferRecord(QStringLiteral("clearform"), form);
    form.FillGroupList();
    form.ComboBox2->clear();
    dialogs().showModal(form);
}

void EditingDialogs::DeleteCommand()
{
    if (!host_.pages) return;
    EditingState& state = *station_.state;
    RegisterPages& pages = *host_.pages;

    state.CurrentId = pages.currentRecordId();
    pages.RememberGridPosition();
    const StringGrid* grid = pages.CurrentGrid();
    const int row = grid->currentRow();
    const QString question =
        DeleteQuestion(pages.currentIndex(), [grid, row](int column) { return grid->cell(column, row); });
    if (dialogs().message(host_.window, kWarningCaption, question, MessageIcon::Question,
                          MessageButton::Yes | MessageButton::No) != MessageButton::Yes)
        return;
    // The place moves to the row that takes the deleted one's; an outage
    // that could not be deleted stays selected.
    const int neighbour = pages.neighbourRecordId();
    if (DeleteOutage(state.CurrentId, station_.base)) pages.SavedRecordId = neighbour;
    ReadRegisterAgain();
}

void EditingDialogs::HistoryCommand()
{
    if (!host_.pages) return;
    const int outageId = host_.pages->currentRecordId();
    if (outageId <= 0) return;
    host_.pages->RememberGridPosition();
    RestoreVersionAction restore;
    if (MayRestoreVersions(station_.AccessLevel()))
        restore = [this, outageId](qint64 seq) { return RestoreOutageVersion(station_, outageId, seq); };
    if (ShowOutageHistory(host_.window, station_.module(), outageId, restore)) ReadRegisterAgain(outageId);
}

void EditingDialogs::IntervalCommand() { dialogs().showModal(*IntervalDlg); }
