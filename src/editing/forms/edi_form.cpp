/*
 * TEdiForm is the entry form for one outage. It stacks three panels (status and fields, five text
 * columns, command buttons) and lays itself out by species at every showing. Date and time buttons
 * open TDatDlg or TimDlg through openPicker. Save checks the server, the busy mark, the date and
 * the required fields before SaveOutage. Every close passes through done(), which frees this
 * workstation's busy mark; a release that fails keeps its id in leftMarks_ to be retried after a
 * later successful release.
 */
#include "editing/forms/edi_form.h"

#include "access/access_levels.h"
#include "session/session_state.h"
#include "db/oracle_base.h"
#include "editing/busy_marks.h"
#include "editing/entry_form_layout.h"
#include "editing/entry_form_messages.h"
#include "editing/forms/dat_dlg.h"
#include "editing/forms/digit_mask_edit.h"
#include "editing/forms/limited_text_edit.h"
#include "editing/forms/outage_history_dialog.h"
#include "editing/forms/tim_dlg.h"
#include "editing/forms/transfer_commands.h"
#include "editing/save_outage.h"
#include "platform/ui/designed_fonts.h"
#include "platform/ui/dialog_service.h"
#include "register/forms/structure_combo.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Rows a drop-down list shows before it scrolls.
constexpr int kListRows = 20;
// Grey fills unusable controls. Red, green and maroon colour the outage, restoration and amount
// labels, and green also colours the release button.
const QColor kGrey(128, 128, 128);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kMaroon(128, 0, 0);

// An invalid colour, the default, leaves the label's inherited palette untouched.
QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent, const QColor& colour = QColor())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (colour.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    return label;
}

QFrame* MakePanel(const QString& name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    return panel;
}

QPushButton* MakeButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // With autoDefault off, focusing a button does not make it the one Enter presses; BitBtn3
    // stays the default.
    button->setAutoDefault(false);
    return button;
}

QComboBox* MakeList(const QString& name, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(false);  // a drop-down list
    list->setMaxVisibleItems(kListRows);
    return list;
}

// Both text roles are set, so the same call colours labels and buttons.
void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

}  // namespace

// The palette starts from the parent's, so a control made usable again drops any grey it was given
// earlier. An unusable control gets grey window, base and button colours in all three colour
// groups.
void SetUsable(QWidget* control, bool usable)
{
    control->setEnabled(usable);
    QPalette palette = control->parentWidget() ? control->parentWidget()->palette() : QPalette();
    if (!usable) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
                palette.setColor(group, role, kGrey);
    }
    control->setPalette(palette);
    // Only frames fill their own background, so a greyed panel shows its grey; other controls
    // paint their own base.
    control->setAutoFillBackground(qobject_cast<QFrame*>(control) != nullptr);
}

// station_ is kept for all server access and for the workstation name and access level.
TEdiForm::TEdiForm(Workstation station, QWidget* parent) : QDialog(parent), station_(std::move(station))
{
    setObjectName(QStringLiteral("EdiForm"));
    setWindowTitle(QStringLiteral("Ввод и редактирование данных: "));
    // A fixed border with only the close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);
    // The designed 8-point face; the text fields have their own.
    setFont(DesignedDialogFont());

    // Each build sets its panel member, which the layout below then adds.
    buildTopPanel();
    buildMiddlePanel();
    buildBottomPanel();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    // Only the middle panel, with the text columns, takes the extra height.
    layout->addWidget(Panel2, 1);
    layout->addWidget(Panel4);
}

TEdiForm::~TEdiForm() = default;

void TEdiForm::buildTopPanel()
{
    Panel1 = MakePanel(QStringLiteral("Panel1"), this);

    // The status box starts empty and is white, sunken and bold.
    StaticText1_1 = MakeLabel(QStringLiteral("StaticText1_1"), QString(), Panel1);
    StaticText1_1->setFrameShape(QFrame::Panel);
    StaticText1_1->setFrameShadow(QFrame::Sunken);
    StaticText1_1->setAutoFillBackground(true);
    QPalette statusPalette = StaticText1_1->palette();
    statusPalette.setColor(QPalette::Window, Qt::white);
    StaticText1_1->setPalette(statusPalette);
    QFont bold = StaticText1_1->font();
    bold.setBold(true);
    StaticText1_1->setFont(bold);

    // The release button: SpeedButton1_1Click clears the busy mark and closes the form. It starts
    // hidden.
    SpeedButton1_1 = new QToolButton(Panel1);
    SpeedButton1_1->setObjectName(QStringLiteral("SpeedButton1_1"));
    SpeedButton1_1->setText(QStringLiteral("Освободить"));
    SpeedButton1_1->setAutoRaise(true);  // flat
    SpeedButton1_1->setFont(bold);
    SetTextColour(SpeedButton1_1, kGreen);
    SpeedButton1_1->hide();

    HistoryButton = new QToolButton(Panel1);
    HistoryButton->setObjectName(QStringLiteral("HistoryButton"));
    HistoryButton->setText(QStringLiteral("История изменений"));
    HistoryButton->setAutoRaise(true);
    // FormActivate shows it only for a stored outage being changed.
    HistoryButton->hide();
    connect(HistoryButton, &QToolButton::clicked, this, &TEdiForm::HistoryButtonClick);

    ComboBox1 = MakeList(QStringLiteral("ComboBox1"), Panel1);
    ComboBox2 = MakeList(QStringLiteral("ComboBox2"), Panel1);
    StaticText2 = MakeLabel(QStringLiteral("StaticText2"), QStringLiteral("->"), Panel1);
    Label12 = MakeLabel(QStringLiteral("Label12"), QStringLiteral("РЭС"), Panel1);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Edit1 only shows a name: the selected RES, or the group for species 2, written by
    // ComboBox1Change and ComboBox2Change.
    Edit1->setReadOnly(true);

    Label13 = MakeLabel(QStringLiteral("Label13"), QStringLiteral("Дата, время отключения"), Panel1, kRed);
    Button1 = MakeButton(QStringLiteral("Button1"), QString(), Panel1);
    Button2 = MakeButton(QStringLiteral("Button2"), QString(), Panel1);
    Label14 = MakeLabel(QStringLiteral("Label14"), QStringLiteral("Дата, время включения"), Panel1, kGreen);
    Button3 = MakeButton(QStringLiteral("Button3"), QString(), Panel1);
    Button4 = MakeButton(QStringLiteral("Button4"), QString(), Panel1);
    Label15 = MakeLabel(QStringLiteral("Label15"), QStringLiteral("Недоотп."), Panel1, kMaroon);
    MaskEdit1 = new DigitMaskEdit(digit_fields::kAmount, Panel1);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    Label2 = MakeLabel(QStringLiteral("Label2"), QStringLiteral("МВт*ч"), Panel1);

    // activated fires only on a user's pick, not on setCurrentIndex, so SelectEntry triggers
    // neither slot; FormActivate calls ComboBox1Change itself.
    connect(ComboBox1, &QComboBox::activated, this, &TEdiForm::ComboBox1Change);
    connect(ComboBox2, &QComboBox::activated, this, &TEdiForm::ComboBox2Change);
    connect(Button1, &QPushButton::clicked, this, &TEdiForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TEdiForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TEdiForm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TEdiForm::Button4Click);
    connect(SpeedButton1_1, &QToolButton::clicked, this, &TEdiForm::SpeedButton1_1Click);

    for (QPushButton* button : {Button1, Button3}) button->setFixedWidth(68);
    for (QPushButton* button : {Button2, Button4}) button->setFixedWidth(48);
    ComboBox1->setFixedWidth(122);
    ComboBox2->setFixedWidth(102);
    Edit1->setFixedWidth(88);
    // Just wide enough for the arrow text plus 6 pixels.
    StaticText2->setFixedWidth(StaticText2->fontMetrics().horizontalAdvance(StaticText2->text()) + 6);
    MaskEdit1->setFixedWidth(72);

    auto* status = new QHBoxLayout;
    status->setSpacing(5);  // "Освободить" 5 pixels right of the status box
    status->addWidget(StaticText1_1);
    status->addWidget(SpeedButton1_1);
    status->addStretch(1);
    status->addWidget(HistoryButton);

    // Each field under its label.
    auto* fields = new QGridLayout;
    // Row 0 holds the labels and row 1 the fields. The date, time and amount labels each span the
    // two columns of their widgets, and column 10 stretches so the fields keep to the left.
    fields->setHorizontalSpacing(3);
    fields->setVerticalSpacing(1);
    fields->addWidget(ComboBox1, 1, 0);
    fields->addWidget(ComboBox2, 1, 1);
    fields->addWidget(StaticText2, 1, 2);
    fields->addWidget(Label12, 0, 3);
    fields->addWidget(Edit1, 1, 3);
    fields->addWidget(Label13, 0, 4, 1, 2);
    fields->addWidget(Button1, 1, 4);
    fields->addWidget(Button2, 1, 5);
    fields->addWidget(Label14, 0, 6, 1, 2);
    fields->addWidget(Button3, 1, 6);
    fields->addWidget(Button4, 1, 7);
    fields->addWidget(Label15, 0, 8, 1, 2);
    fields->addWidget(MaskEdit1, 1, 8);
    fields->addWidget(Label2, 1, 9);
    fields->setColumnStretch(10, 1);

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setSpacing(2);
    layout->addLayout(status);
    layout->addLayout(fields);
}

void TEdiForm::buildMiddlePanel()
{
    Panel2 = MakePanel(QStringLiteral("Panel2"), this);
    auto* layout = new QHBoxLayout(Panel2);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    // Pointers to the member pointers let one loop build all five columns and store each widget
    // back into its member.
    struct Column {
        QFrame** panel;
        QLabel** label;
        LimitedTextEdit** edit;
        const char* panelName;
        const char* labelName;
        const char* editName;
        // FormActivate replaces these texts for Label21, Label22, Label1 and Label24; Label25
        // keeps its design text.
        const char16_t* designText;
    };
    const Column columns[] = {
        {&Panel21, &Label21, &RichEdit1, "Panel21", "Label21", "RichEdit1", u" Подстанция "},
        {&Panel22, &Label22, &RichEdit2, "Panel22", "Label22", "RichEdit2", u"РП, ТП"},
        {&Panel23, &Label1, &RichEdit3, "Panel23", "Label1", "RichEdit3", u"Фидер (что откл.)"},
        {&Panel24, &Label24, &RichEdit4, "Panel24", "Label24", "RichEdit4", u"Район погашения"},
        {&Panel25, &Label25, &RichEdit5, "Panel25", "Label25", "RichEdit5", u"Причина отключ."},
    };
    for (const Column& column : columns) {
        QFrame* panel = MakePanel(QLatin1String(column.panelName), Panel2);
        QLabel* label = MakeLabel(QLatin1String(column.labelName), QString::fromUtf16(column.designText), panel);
        label->setAlignment(Qt::AlignCenter);
        auto* edit = new LimitedTextEdit(panel);
        edit->setObjectName(QLatin1String(column.editName));
        auto* columnLayout = new QVBoxLayout(panel);
        columnLayout->setContentsMargins(2, 2, 2, 2);
        columnLayout->setSpacing(1);
        columnLayout->addWidget(label);
        columnLayout->addWidget(edit, 1);
        // Each column gets an equal share of the width.
        layout->addWidget(panel, 1);
        *column.panel = panel;
        *column.label = label;
        *column.edit = edit;
    }
}

void TEdiForm::buildBottomPanel()
{
    Panel4 = MakePanel(QStringLiteral("Panel4"), this);
    BitBtn1 = MakeButton(QStringLiteral("BitBtn1"), QStringLiteral("&Восстановить"), Panel4);
    BitBtn2 = MakeButton(QStringLiteral("BitBtn2"), QStringLiteral("&Очистить"), Panel4);
    BitBtn3 = MakeButton(QStringLiteral("BitBtn3"), QStringLiteral("&Сохранить"), Panel4);
    BitBtn4 = MakeButton(QStringLiteral("BitBtn4"), QStringLiteral("&Закрыть"), Panel4);
    // The default button is pressed by Enter whenever the focused widget does not take the key
    // itself.
    BitBtn3->setDefault(true);
    connect(BitBtn2, &QPushButton::clicked, this, &TEdiForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TEdiForm::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TEdiForm::BitBtn4Click);

    auto* layout = new QHBoxLayout(Panel4);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addStretch(1);
    // A stretch before and after each button spreads the four evenly.
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3, BitBtn4}) {
        button->setMinimumWidth(110);
        layout->addWidget(button);
        layout->addStretch(1);
    }
}

// The index is zero-based: 0 gives RichEdit1, and anything outside 0 to 4 gives null.
LimitedTextEdit* TEdiForm::richEdit(int index) const
{
    LimitedTextEdit* const edits[] = {RichEdit1, RichEdit2, RichEdit3, RichEdit4, RichEdit5};
    return index >= 0 && index < 5 ? edits[index] : nullptr;
}

// The number is one-based, as in PickerButton: 1 gives Button1 and 4 gives Button4; any other
// number gives null.
QPushButton* TEdiForm::dateTimeButton(int number) const
{
    QPushButton* const buttons[] = {Button1, Button2, Button3, Button4};
    return number >= 1 && number <= 4 ? buttons[number - 1] : nullptr;
}

// The qualified call reaches the free function, not this member. A null StructureList fills the
// list from an empty list.
void TEdiForm::FillGroupList() { ::FillGroupList(ComboBox1, StructureList ? *StructureList : QStringList()); }

// The match is exact and case-sensitive. A name not in the list gives index -1, which leaves no
// entry selected.
void TEdiForm::SelectEntry(QComboBox* list, const QString& text)
{
    list->setCurrentIndex(list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TEdiForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The layout is applied at every showing, after the base class has handled the show.
    FormActivate();
}

void TEdiForm::keyPressEvent(QKeyEvent* event)
{
    // Plain Escape goes through the close button's reminder rather than QDialog's own reject.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BitBtn4Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TEdiForm::FormActivate()
{
    Label24->setText(kRegionLabel);
    const EntryFormLayout layout = EntryFormLayoutFor(state().FormSpecies);
    Label21->setText(layout.label21);
    Label22->setText(layout.label22);
    Label1->setText(layout.label1);
    Label24->setText(layout.label24);
    Label12->setText(layout.label12);
    // These are enabled whatever the species. applyEditable below still sets the amount field and
    // the texts inside these panels by editable_.
    for (QWidget* always : {static_cast<QWidget*>(Panel21), static_cast<QWidget*>(Panel22),
                            static_cast<QWidget*>(Panel23), static_cast<QWidget*>(MaskEdit1)})
        always->setEnabled(true);
    // SetUsable also greys what the layout turns off. Edit1 follows the group list.
    SetUsable(Panel24, layout.panel24);
    SetUsable(Panel25, layout.panel25);
    SetUsable(ComboBox1, layout.groupList);
    SetUsable(Edit1, layout.groupList);
    SetUsable(ComboBox2, layout.resList);

    // Only a change and a mailed request bring a record to show. The group list is refilled, the
    // record's group is selected, and ComboBox1Change then fills and selects its RES. A new outage
    // leaves the lists as they were.
    if (state().EditMode == kEditModeChange || state().EditMode == kEditModeMail) {
        FillGroupList();
        SelectEntry(ComboBox1, record().ResGroupName);
        // Called directly, because SelectEntry raises no activated signal.
        ComboBox1Change();
    }
    // A stored outage has a history; a new one not yet.
    HistoryButton->setVisible(state().EditMode == kEditModeChange && state().CurrentId > 0);
    // This runs last, so a form set read-only disables again what was enabled above.
    applyEditable();
}

void TEdiForm::HistoryButtonClick()
{
    // Read-only here: a version is put back from the main window, where no
    // form holds the outage with typed values of its own.
    if (state().CurrentId > 0) ShowOutageHistory(this, station_.module(), state().CurrentId);
}

void TEdiForm::SetEditable(bool editable)
{
    // The flag is kept so every later FormActivate applies it again; done() sets it back to true.
    editable_ = editable;
    applyEditable();
}

void TEdiForm::applyEditable()
{
    // The layout is read again, so a list that the species turns off stays off even in an editable
    // form.
    const EntryFormLayout layout = EntryFormLayoutFor(state().FormSpecies);
    ComboBox1->setEnabled(editable_ && layout.groupList);
    Edit1->setEnabled(editable_ && layout.groupList);
    ComboBox2->setEnabled(editable_ && layout.resList);
    // The columns the layout disables keep their texts disabled with them.
    for (QWidget* control :
         std::initializer_list<QWidget*>{Button1, Button2, Button3, Button4, MaskEdit1, RichEdit1, RichEdit2, RichEdit3,
                                         RichEdit4, RichEdit5, BitBtn1, BitBtn2, BitBtn3})
        control->setEnabled(editable_);
}

void TEdiForm::ComboBox1Change()
{
    // No selection gives an empty group.
    const QString group = ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString();
    // Species 0, 1, 3 and 4 choose a RES: the RES list is refilled for the group, the record's RES
    // is selected, and Edit1 shows it, or nothing when it is not found. Species 2 shows the group
    // itself, and species 5 and any other value change nothing.
    switch (state().FormSpecies) {
        case 0:
        case 1:
        case 3:
        case 4:
            ::FillResList(ComboBox2, StructureList ? *StructureList : QStringList(), group);
            SelectEntry(ComboBox2, record().ResName);
            Edit1->setText(ComboBox2->currentText());
            break;
        case 2:
            Edit1->setText(ComboBox1->currentText());
            break;
        default:
            break;
    }
}

void TEdiForm::ComboBox2Change() { Edit1->setText(ComboBox2->currentText()); }

void TEdiForm::openPicker(int number)
{
    // The button that opened the picker and its caption are recorded before the modal dialog
    // opens.
    PickerButton = number;
    PickerText = dateTimeButton(number)->text();
    // Buttons 1 and 3 hold dates and buttons 2 and 4 times. A dialog that was never set is not
    // opened.
    QDialog* dialog = (number == 1 || number == 3) ? static_cast<QDialog*>(DatDlg) : static_cast<QDialog*>(TimDlg);
    if (dialog) dialogs().showModal(*dialog);
}

void TEdiForm::Button1Click() { openPicker(1); }
void TEdiForm::Button2Click() { openPicker(2); }
void TEdiForm::Button3Click() { openPicker(3); }
void TEdiForm::Button4Click() { openPicker(4); }

// Clear runs the "clearform" transfer on this form.
void TEdiForm::BitBtn2Click() { TransferRecord(QStringLiteral("clearform"), *this); }

void TEdiForm::plainMessage(const QString& text)
{
    dialogs().message(this, kApplicationTitle, text, MessageIcon::None, MessageButton::Ok);
}

void TEdiForm::saveFailed(DbFailureKind kind)
{
    // A read-only server gets a warning box; every other kind gets an error box.
    if (kind == DbFailureKind::ReadOnly)
        dialogs().message(this, kWarningCaption, SaveFailureText(kind), MessageIcon::Warning, MessageButton::Ok);
    else
        dialogs().message(this, kErrorCaption, SaveFailureText(kind), MessageIcon::Error, MessageButton::Ok);
}

namespace {

// When no failure was captured, the kind counts as Other.
DbFailureKind KindOf(const std::optional<DbFailure>& failure)
{
    return failure ? ClassifyDbFailure(failure->sqlState) : DbFailureKind::Other;
}

}  // namespace

// The steps run in this order: the server must take writes; for a change, the busy mark is read
// now; a date must be set; the user must answer yes. The record is then rebuilt from the form, its
// required fields are checked, and its species is set before SaveOutage. Every refusal returns
// with the form open and everything typed still in it.
void TEdiForm::BitBtn3Click()
{
    EditingState& editing = state();
    const bool change = editing.EditMode == kEditModeChange;

    // Nothing can be saved while the main server takes no changes (and no
    // busy mark could be taken either): say why and keep what was typed.
    if (!station_.mainWritable()) {
        // A main server that is alive but takes no writes counts as ReadOnly; one that is not
        // alive counts as ConnectionLost.
        saveFailed(station_.module().MainAlive ? DbFailureKind::ReadOnly : DbFailureKind::ConnectionLost);
        return;
    }
    if (change) {
        // Only a mark read from the server refuses the save; a read that
        // failed says why, and the save can be tried again.
        DbFailureCapture capture;
        // The capture records database failures raised while it exists; its first one gives the
        // kind shown.
        const std::optional<QString> mark = ReadBusyMarkNow(editing.CurrentId, station_.base);
        if (!mark) {
            saveFailed(KindOf(capture.first()));
            return;
        }
        // Any mark other than this workstation's name refuses the save.
        if (*mark != station_.ComputerName()) {
            // The form stays open, so that what was typed can still be read.
            plainMessage(kBusyRefusalText);
            return;
        }
    }
    // The outage date caption on Button1 is the one field checked before the question.
    if (Button1->text().isEmpty()) {
        plainMessage(kNoDateText);
        return;
    }
    // Any answer but Yes, closing the box included, cancels without changes.
    if (dialogs().message(this, kWarningCaption, kSaveQuestion, MessageIcon::Question,
                          MessageButton::Yes | MessageButton::No) != MessageButton::Yes)
        return;

    // The record is cleared before it is filled, so it holds only what the form gives on this
    // pass.
    TransferRecord(QStringLiteral("clearrecord"), *this);
    // A date or time that cannot be read leaves a partial record: nothing is
    // saved and the form stays open for the correction.
    if (EditRecordFromForm(*this).stopped) return;
    if (const std::optional<QString> missing = MissingFieldMessage(editing.FormSpecies, record())) {
        plainMessage(*missing);
        return;
    }
    // The species is stored only once the checks pass, and it is the one the form was laid out
    // for.
    record().Species = editing.FormSpecies;

    SaveOutageOptions options;
    // A new outage passes the id of an earlier insert that was not confirmed; a change never
    // passes one.
    if (!change) options.unconfirmedId = unconfirmedInsertId_;
    const SaveOutageResult result =
        SaveOutage(change ? editing.CurrentId : 0, record(), station_.ComputerName(), station_.base, options);
    // A save clears the pending id, and an unconfirmed result keeps its id for the next try. Any
    // other result leaves the pending id as it was.
    if (result.saved())
        unconfirmedInsertId_ = 0;
    else if (result.unconfirmed)
        unconfirmedInsertId_ = result.id;
    switch (result.status) {
        case SaveStatus::Saved:
            break;
        case SaveStatus::ServerReadOnly:
            saveFailed(DbFailureKind::ReadOnly);
            return;
        case SaveStatus::NoIdentifier:
            // A captured failure names its kind; without one, the plain server-fault text is
            // shown.
            if (result.failure)
                saveFailed(KindOf(result.failure));
            else
                dialogs().message(this, kErrorCaption, kNoIdentifierText, MessageIcon::Error, MessageButton::Ok);
            return;
        case SaveStatus::MarkLost:
            // Another workstation took the outage after the check above.
            plainMessage(kBusyRefusalText);
            return;
        case SaveStatus::Missing:
            // Nothing can be saved any more; the form stays open so that what
            // was typed can still be read.
            dialogs().message(this, kErrorCaption, kOutageMissingText, MessageIcon::Error, MessageButton::Ok);
            return;
        case SaveStatus::UnknownGroup:
            plainMessage(UnknownGroupText(result.detail));
            return;
        case SaveStatus::UnknownRes:
            plainMessage(UnknownResText(result.detail));
            return;
        case SaveStatus::Failed:
            saveFailed(KindOf(result.failure));
            return;
    }
    // When a reader is set, the register is read again with the saved outage's id before the form
    // closes.
    if (ReadRegisterAgain) ReadRegisterAgain(result.id);
    // accept() leads to done(), which frees the busy mark.
    accept();
}

void TEdiForm::BitBtn4Click()
{
    const int level = station_.AccessLevel();
    // A form that cannot be saved has nothing to remind of.
    if (editable_ && (level == 1 || level == 3)) {
        const MessageButton answer = dialogs().message(this, kCloseReminderCaption, kCloseReminderText,
                                                       MessageIcon::Question, MessageButton::Yes | MessageButton::No);
        if (answer != MessageButton::No) return;
    }
    reject();
}

void TEdiForm::WriteBusyMark(const QString& mark)
{
    try {
        // A failure thrown as std::exception shows kMarkFailureText. Failures that are only
        // captured are left to the caller's capture.
        SetBusyMark(state().CurrentId, mark, station_.base);
    } catch (const std::exception&) {
        plainMessage(kMarkFailureText);
    }
}

BusyMarkTake TEdiForm::TakeOwnMark()
{
    try {
        // After a thrown failure and its message, a default BusyMarkTake is returned.
        return TakeBusyMark(state().CurrentId, station_.ComputerName(), station_.base);
    } catch (const std::exception&) {
        plainMessage(kMarkFailureText);
        return {};
    }
}

void TEdiForm::SpeedButton1_1Click()
{
    std::optional<DbFailure> failure;
    {
        // The capture has its own scope, so its first failure is taken before the message is shown
        // or the form closes.
        DbFailureCapture capture;
        // The busy mark is overwritten with the empty text, whoever held it.
        WriteBusyMark(QString());
        failure = capture.first();
    }
    if (failure) {
        // The mark still stands: the form stays for another try.
        plainMessage(MarkReleaseFailureText(KindOf(failure)));
        return;
    }
    // reject() leads to done(), which runs FormClose as well.
    reject();
}

void TEdiForm::FormClose()
{
    // Only this workstation's own mark is freed; a mark held elsewhere stays.
    // A user who may only look took none.
    if (!MayChangeOutages(station_.AccessLevel())) return;
    // Without the server it is freed at a later opening: closing says nothing
    // more, after the save's own message.
    const int id = state().CurrentId;
    // A throw shows kMarkFailureText, but only a failure held by the capture counts as failed and
    // keeps the id.
    bool failed = false;
    {
        DbFailureCapture capture;
        try {
            FreeOwnBusyMark(id, station_.ComputerName(), station_.base);
        } catch (const std::exception&) {
            plainMessage(kMarkFailureText);
        }
        failed = capture.first().has_value();
    }
    if (failed) {
        // Each id is kept once, for a later retry.
        if (!leftMarks_.contains(id)) leftMarks_.append(id);
        return;
    }
    // Earlier left marks are retried only after a release that succeeded.
    ReleaseLeftMarks();
}

void TEdiForm::ReleaseLeftMarks()
{
    if (leftMarks_.isEmpty()) return;
    QList<int> stillLeft;
    // Each id gets its own capture. A captured failure keeps the id for the next pass, while a
    // throw or a clean release drops it.
    for (int id : std::as_const(leftMarks_)) {
        DbFailureCapture capture;
        try {
            FreeOwnBusyMark(id, station_.ComputerName(), station_.base);
        } catch (const std::exception&) {
            // No database module: nothing can be freed, now or later.
            continue;
        }
        if (capture.first()) stillLeft.append(id);
    }
    leftMarks_ = stillLeft;
}

void TEdiForm::done(int result)
{
    // The busy mark is freed first. The pending insert id is then dropped, the dialog closes, and
    // editing is switched back on for the next opening.
    FormClose();
    unconfirmedInsertId_ = 0;
    QDialog::done(result);
    SetEditable(true);
}
