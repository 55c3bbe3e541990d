#include "editing/forms/editing_dialogs.h"

#include "access/access_levels.h"
#include "app/session_state.h"
#include "editing/busy_marks.h"
#include "editing/delete_question.h"
#include "editing/entry_form_messages.h"
#include "editing/forms/dat_dlg.h"
#include "editing/forms/edi_form.h"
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
    EdiForm->ReadRegisterAgain = [this] { ReadRegisterAgain(); };
}

EditingDialogs::~EditingDialogs() = default;

int EditingDialogs::activePage() const { return host_.pages ? host_.pages->currentIndex() : 0; }

void EditingDialogs::ReadRegisterAgain()
{
    if (!host_.pages || !host_.selectionInputs) return;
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

    if (!ReadOutage(state.CurrentId, *station_.record, state.ReadMark, station_.base)) {
        dialogs().message(host_.window, kApplicationTitle, kOutageReadFailedText, MessageIcon::None, MessageButton::Ok);
        return;
    }
    state.EditMode = kEditModeChange;

    TransferRecord(QStringLiteral("clearform"), form);
    TransferRecord(QStringLiteral("record-edit"), form);
    form.FillGroupList();
    form.ComboBox2->clear();

    const int level = station_.AccessLevel();
    // Users who may only look see the outage in a form they cannot change:
    // a look needs no mark and must not keep a dispatcher out.
    const bool readOnly = !MayChangeOutages(level);
    bool free = state.ReadMark.isEmpty();
    if (free && !readOnly) {
        // Another workstation may have taken it since the read: the take
        // itself decides.
        const BusyMarkTake take = form.TakeOwnMark();
        if (take.result == MarkTake::Busy) {
            state.ReadMark = take.holder;
            free = false;
        }
    }
    if (free) {
        ShowStatus(form.StaticText1_1, kStatusEditing, kStatusFree);
        form.SpeedButton1_1->hide();
    } else {
        ShowStatus(form.StaticText1_1, BusyStatusText(state.ReadMark), kStatusBusy);
        form.SpeedButton1_1->setVisible(level == 1 || level == 3);
    }
    for (QPushButton* button : {form.BitBtn1, form.BitBtn2, form.BitBtn3}) button->setEnabled(free);

    form.Panel1->setEnabled(!readOnly);
    form.Panel2->setEnabled(!readOnly);
    if (readOnly) {
        for (QPushButton* button : {form.BitBtn1, form.BitBtn2, form.BitBtn3}) button->setEnabled(false);
    } else {
        form.BitBtn2->setEnabled(true);
        form.BitBtn3->setEnabled(true);
    }
    dialogs().showModal(form);
}

void EditingDialogs::AddCommand()
{
    TEdiForm& form = *EdiForm;
    EditingState& state = *station_.state;

    if (host_.pages) host_.pages->RememberGridPosition();
    form.StaticText1_1->hide();
    form.SpeedButton1_1->hide();
    state.FormSpecies = activePage();
    form.setWindowTitle(EntryFormCaption(state.FormSpecies, EntryFormPurpose::Add));
    state.EditMode = kEditModeNew;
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
    DeleteOutage(state.CurrentId, station_.base);
    ReadRegisterAgain();
}

void EditingDialogs::IntervalCommand() { dialogs().showModal(*IntervalDlg); }
