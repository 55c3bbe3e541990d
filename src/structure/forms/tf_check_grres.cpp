/*
 * Runs the group editor dialog. ShowGroupEditor or PrepareEditor fill the two lists from the store
 * for a mode; the tool and move buttons then add, rename, delete or move items. Each change is
 * written through GroupEditorStore before the lists are touched. Every list item is a
 * ConfigListItem that carries its TConfigRec, so handlers read and update identifiers through
 * ConfigRecOf. Add and delete act on the left list, rename on whichever list has the focus, and
 * the move buttons on the current item of their side. Each change first passes
 * refusedWhileReadOnly. Button states are kept by enableMoveButtons after list changes and by
 * enableItemButtons after list clicks.
 */
#include "structure/forms/tf_check_grres.h"

#include "db/oracle_base.h"
#include "db/server_read_only_text.h"
#include "structure/forms/config_items.h"
#include "structure/forms/structure_images.h"
#include "structure/forms/structure_tool_bar.h"
#include "structure/group_editor_rules.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace group_editor;

namespace {

// Both lists: a 10-point font with 16-pixel items.
QListWidget* editorList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    QFont font = list->font();
    font.setPointSize(10);
    list->setFont(font);
    // Uniform sizes let the list skip measuring each item, and with the style sheet every row is
    // 16 pixels high.
    list->setUniformItemSizes(true);
    list->setStyleSheet(QStringLiteral("QListWidget::item { height: 16px; }"));
    return list;
}

QStringList listTexts(const QListWidget* list)
{
    QStringList texts;
    // Used to check a newly added name against the names the left list already shows.
    for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
    return texts;
}

// A speed button: pressing it leaves the focus in the list it works on.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    // NoFocus keeps the focus in the list, so focusedList and enableItemButtons still find that
    // list after a move.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(32, 25);
    return button;
}

}  // namespace

// The constructor only builds the controls; the lists stay empty until PrepareEditor fills them
// for a mode and node.
TF_CheckGRRES::TF_CheckGRRES(QWidget* parent, TFOracleBase* base) : QDialog(parent), store_(base)
{
    setObjectName(QStringLiteral("F_CheckGRRES"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(498, 367);
    buildControls();
}

void TF_CheckGRRES::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QToolBar* toolBar = StructureToolBar(this);
    tbAdd = AddStructureToolButton(toolBar, "tbAdd", QStringLiteral("Добавить "), kImageAdd);
    tbDelete = AddStructureToolButton(toolBar, "tbDelete", QStringLiteral("Удалить"), kImageDelete);
    // Delete starts disabled; PrepareEditor enables it when the editor opens.
    tbDelete->setEnabled(false);
    tbEditName = AddStructureToolButton(toolBar, "tbEditName", QStringLiteral("Редактировать"), kImageRename);
    layout->addWidget(toolBar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    layout->addWidget(splitter, 1);

    auto* leftPanel = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(leftPanel);
    leftLayout->setContentsMargins(4, 4, 4, 4);
    Label1 = new QLabel(leftPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    lbPGO = editorList(leftPanel, "lbPGO");
    leftLayout->addWidget(Label1);
    leftLayout->addWidget(lbPGO, 1);

    auto* rightPanel = new QWidget(splitter);
    auto* rightLayout = new QHBoxLayout(rightPanel);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);

    plInOut = new QWidget(rightPanel);
    plInOut->setObjectName(QStringLiteral("plInOut"));
    auto* inOutLayout = new QVBoxLayout(plInOut);
    sbIn = speedButton(plInOut, "sbIn", QStringLiteral(">"));
    sbOut = speedButton(plInOut, "sbOut", QStringLiteral("<"));
    inOutLayout->addStretch(1);
    inOutLayout->addWidget(sbIn);
    inOutLayout->addWidget(sbOut);
    inOutLayout->addStretch(1);
    rightLayout->addWidget(plInOut);

    plList2 = new QWidget(rightPanel);
    plList2->setObjectName(QStringLiteral("plList2"));
    auto* list2Layout = new QVBoxLayout(plList2);
    list2Layout->setContentsMargins(4, 4, 4, 4);
    lbListGroup = new QLabel(QStringLiteral("РЭС-ы в группе"), plList2);
    lbListGroup->setObjectName(QStringLiteral("lbListGroup"));
    lbPGO_In = editorList(plList2, "lbPGO_In");
    list2Layout->addWidget(lbListGroup);
    list2Layout->addWidget(lbPGO_In, 1);
    rightLayout->addWidget(plList2, 1);

    connect(tbAdd, &QToolButton::clicked, this, &TF_CheckGRRES::SpeedButton1Click);
    connect(tbDelete, &QToolButton::clicked, this, &TF_CheckGRRES::SpeedButton2Click);
    connect(tbEditName, &QToolButton::clicked, this, &TF_CheckGRRES::tbEditNameClick);
    connect(sbIn, &QToolButton::clicked, this, &TF_CheckGRRES::sbInClick);
    connect(sbOut, &QToolButton::clicked, this, &TF_CheckGRRES::sbOutClick);
    // A click anywhere in a list, on an item or not, runs the list's click handler.
    lbPGO->viewport()->installEventFilter(this);
    lbPGO_In->viewport()->installEventFilter(this);
}

bool TF_CheckGRRES::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lbPGO->viewport())
            lbPGOClick();
        else if (watched == lbPGO_In->viewport())
            lbPGO_InClick();
    }
    // The event is passed on, so the list still changes its current item and selection as usual.
    return QDialog::eventFilter(watched, event);
}

int TF_CheckGRRES::ShowGroupEditor(int mode, QTreeWidgetItem* node)
{
    const TConfigRec* rec = ConfigRecOf(node);
    // A foreign item or a missing node opens nothing.
    if (!rec) return QDialog::Rejected;
    // The group's name is the node's own text, or its parent's for a RES node.
    QTreeWidgetItem* groupNode = rec->Kind == kConfigRes && node->parent() ? node->parent() : node;
    PrepareEditor(mode, *rec, groupNode->text(0));
    // The modal result from the dialog service is returned to the caller unchanged.
    return dialogs().showModal(*this);
}

void TF_CheckGRRES::PrepareEditor(int mode, const TConfigRec& nodeRec, const QString& groupName)
{
    // Kept so that mode 2 knows its group from IdGrres, and so that add has a record to fall back
    // on when the left list has no current item.
    sourceNode_ = nodeRec;
    groupEditMode_ = mode;
    lbPGO->clear();
    plInOut->setVisible(true);
    plList2->setVisible(true);

    // Mode 1 shows only the left list; the move buttons and the right list are hidden.
    if (mode == kEditGroups) {
        plInOut->setVisible(false);
        plList2->setVisible(false);
    }
    // In both modes the editor opens with the focus in the left list, so the
    // add and delete buttons follow the rule of the list clicks from the start.
    tbAdd->setEnabled(true);
    tbDelete->setEnabled(true);
    setWindowTitle(WindowCaption(mode, groupName));
    Label1->setText(LeftListLabel(mode));

    // The left list is refilled with whatever ReadLeftList gives for the mode.
    fillList(lbPGO, store_.ReadLeftList(mode));
    lbPGO_In->clear();
    // The right list is filled only in mode 2, with the members of the node's group; in mode 1 it
    // stays empty and hidden.
    if (mode == kEditGroupMembers) fillList(lbPGO_In, store_.ReadGroupMembers(sourceNode_.IdGrres));

    for (QListWidget* list : {lbPGO, lbPGO_In}) {
        // Each non-empty list starts with its first row current, so the buttons have an item to
        // act on.
        if (list->count() > 0) list->setCurrentRow(0);
    }
    enableMoveButtons();
    lbPGO->setFocus();
}

void TF_CheckGRRES::fillList(QListWidget* list, const std::vector<TConfigRec>& items)
{
    for (const TConfigRec& rec : items) list->addItem(new ConfigListItem(rec));
}

void TF_CheckGRRES::enableMoveButtons()
{
    sbIn->setEnabled(lbPGO->count() > 0);
    sbOut->setEnabled(lbPGO_In->count() > 0);
}

void TF_CheckGRRES::enableItemButtons()
{
    // Add and delete are enabled only while the left list has the focus; a click in the right list
    // disables both, since they only work on the left list.
    const bool leftFocused = focusedList() == lbPGO;
    tbAdd->setEnabled(leftFocused);
    tbDelete->setEnabled(leftFocused);
}

QListWidget* TF_CheckGRRES::focusedList() const
{
    // The window's focus widget, also while another window is active (an
    // input box, or no active window at all when run offscreen).
    QWidget* focused = focusWidget();
    if (focused == lbPGO || focused == lbPGO_In) return static_cast<QListWidget*>(focused);
    return nullptr;
}

void TF_CheckGRRES::showError(const QString& text)
{
    dialogs().message(this, kErrorCaption, text, MessageIcon::Error, MessageButton::Ok);
}

MessageButton TF_CheckGRRES::ask(const QString& question)
{
    return dialogs().message(this, kConfirmCaption, question, MessageIcon::Question,
                             MessageButton::Yes | MessageButton::No);
}

bool TF_CheckGRRES::refusedWhileReadOnly()
{
    if (store_.mainWritable()) return false;
    dialogs().message(this, kWarningCaption, kServerReadOnlyText, MessageIcon::Warning, MessageButton::Ok);
    return true;
}

void TF_CheckGRRES::moveItem(QListWidget* from, QListWidget* to, QListWidgetItem* item)
{
    // takeItem removes the item without deleting it, so the same item, with its record, moves to
    // the other list.
    from->takeItem(from->row(item));
    to->addItem(item);
}

std::optional<TConfigRec> TF_CheckGRRES::AddNamedItem(int mode, const TConfigRec& current)
{
    // The prompt is also the input's starting text, and the same text goes to IsNoNewName together
    // with the answer.
    const QString prompt = AddPrompt(mode);
    const std::optional<QString> answer = dialogs().inputText(this, kAddCaption, prompt, prompt);
    if (IsNoNewName(answer, prompt)) return std::nullopt;
    const QString& name = *answer;
    // The name is checked before any write; a refusal is shown as a warning and nothing is
    // inserted.
    if (const std::optional<QString> refusal = NameRefusal(mode, name)) {
        dialogs().message(this, kWarningCaption, *refusal, MessageIcon::Warning, MessageButton::Ok);
        return std::nullopt;
    }
    const AddResult result = AddNamedRecord(store_, mode, name, current);
    // Only Added gives back an item. Exists and InsertFailed are reported here; CountFailed and
    // IdFailed return nothing and show no message here.
    switch (result.outcome) {
        case AddOutcome::Added:
            return result.item;
        case AddOutcome::Exists:
            showError(AlreadyExistsText(name));
            break;
        case AddOutcome::InsertFailed:
            showError(InsertFailedText(name));
            break;
        case AddOutcome::CountFailed:
        case AddOutcome::IdFailed:
            break;
    }
    return std::nullopt;
}

void TF_CheckGRRES::SpeedButton1Click()
{
    if (refusedWhileReadOnly()) return;
    const TConfigRec* selected = ConfigRecOf(lbPGO->currentItem());
    // With no current item in the left list, the node the editor opened for is used as the current
    // record.
    const TConfigRec current = selected ? *selected : sourceNode_;
    if (const std::optional<TConfigRec> added = AddNamedItem(groupEditMode_, current)) {
        // A name the left list already shows is reported instead of being listed a second time.
        if (ListHoldsName(listTexts(lbPGO), added->Name))
            showError(AlreadyListedText(added->Name));
        else
            lbPGO->addItem(new ConfigListItem(*added));
    }
    enableMoveButtons();
}

void TF_CheckGRRES::SpeedButton2Click()
{
    QListWidgetItem* item = lbPGO->currentItem();
    const TConfigRec* rec = ConfigRecOf(item);
    // Nothing happens without a current item of this list; the read-only check comes before the
    // question.
    if (!rec || refusedWhileReadOnly()) return;
    const QString text = item->text();
    if (ask(DeleteQuestion(text)) != MessageButton::Yes) return;
    try {
        // A missing count ends the deletion with no message.
        const std::optional<int> memberships = store_.CountMemberships(groupEditMode_, *rec);
        if (!memberships) return;
        if (*memberships > 0) {
            if (ask(MembershipQuestion(groupEditMode_, text)) == MessageButton::Yes) {
                // A group marked deleted over live memberships would keep its
                // RES out of every other group: stop when they stay unmarked.
                if (!store_.MarkMembershipsDeleted(groupEditMode_, *rec)) {
                    showError(DeleteFailedText(text));
                    return;
                }
            } else if (groupEditMode_ == kEditGroups) {
                return;
            }
        }
        if (!store_.MarkItemDeleted(groupEditMode_, *rec)) {
            showError(DeleteFailedText(text));
            return;
        }
        // The item leaves the list only after the store has marked it deleted; takeItem hands the
        // item back, so it is deleted here.
        delete lbPGO->takeItem(lbPGO->row(item));
    } catch (const std::exception&) {
        // Any exception from the store rolls back all pending work on the base, when there is one,
        // and is reported as a failed delete.
        if (TFOracleBase* base = store_.base()) base->RollbackAll();
        showError(DeleteFailedText(text));
    }
    enableMoveButtons();
}

void TF_CheckGRRES::tbEditNameClick()
{
    // Rename works on whichever list holds the focus; with the focus anywhere else it does
    // nothing.
    QListWidget* list = focusedList();
    if (!list) return;
    QListWidgetItem* item = list->currentItem();
    TConfigRec* rec = ConfigRecOf(item);
    if (!rec || refusedWhileReadOnly()) return;
    const std::optional<QString> answer = dialogs().inputText(this, kRenameCaption, kRenamePrompt, rec->Name);
    if (IsNoNewName(answer, rec->Name)) return;
    if (const std::optional<QString> refusal = NameRefusal(groupEditMode_, *answer)) {
        dialogs().message(this, kWarningCaption, *refusal, MessageIcon::Warning, MessageButton::Ok);
        return;
    }
    // The store is renamed first, and the item text and record change only after that succeeds, so
    // the list never shows a name the store lacks.
    if (!store_.RenameItem(groupEditMode_, *rec, *answer)) {
        showError(RenameFailedText());
        return;
    }
    item->setText(*answer);
    rec->Name = *answer;
}

void TF_CheckGRRES::sbInClick()
{
    // Moving an item in only applies to mode 2, where the source node gives the group.
    if (groupEditMode_ != kEditGroupMembers) return;
    QListWidgetItem* item = lbPGO->currentItem();
    TConfigRec* rec = ConfigRecOf(item);
    if (!rec || refusedWhileReadOnly()) return;
    const int group = sourceNode_.IdGrres;
    if (store_.AddToGroup(group, rec->IdRes)) {
        // The record follows the move, so a later sbOut removes the RES from this group.
        rec->IdGrres = group;
        moveItem(lbPGO, lbPGO_In, item);
    } else {
        showError(MoveFailedText(item->text()));
    }
    enableMoveButtons();
}

void TF_CheckGRRES::sbOutClick()
{
    QListWidgetItem* item = lbPGO_In->currentItem();
    TConfigRec* rec = ConfigRecOf(item);
    if (!rec || refusedWhileReadOnly()) return;
    // The record's IdGrres names the group the RES leaves.
    if (store_.RemoveFromGroup(rec->IdGrres, rec->IdRes)) {
        rec->IdGrres = 0;  // the left list holds RES outside every group
        moveItem(lbPGO_In, lbPGO, item);
    } else {
        showError(MoveFailedText(item->text()));
    }
    enableMoveButtons();
}

// Both list clicks only re-check the item buttons against the list that now has the focus.
void TF_CheckGRRES::lbPGOClick() { enableItemButtons(); }

void TF_CheckGRRES::lbPGO_InClick() { enableItemButtons(); }
