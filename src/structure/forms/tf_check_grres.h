#pragma once
// The group editor: in mode 1 the list of RES groups (add, rename, delete);
// in mode 2 one group, with the RES outside every group on the left, the
// group's RES on the right, and moves between them.

#include "platform/ui/dialog_service.h"
#include "structure/config_rec.h"
#include "structure/group_editor_store.h"

#include <QDialog>
#include <optional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class QTreeWidgetItem;
class QWidget;

class TF_CheckGRRES : public QDialog {
    Q_OBJECT

public:
    explicit TF_CheckGRRES(QWidget* parent = nullptr, TFOracleBase* base = nullptr);

    // Fills the editor for the tree node and shows it modally through the
    // dialog service; the result of the modal show (Rejected without a node).
    int ShowGroupEditor(int mode, QTreeWidgetItem* node);
    // Opening steps without the modal show: remembers the node's record, sets
    // the captions and fills both lists.  groupName is the group's text for
    // the caption of mode 2.
    void PrepareEditor(int mode, const TConfigRec& nodeRec, const QString& groupName);

    // Asks for a name and inserts a group (mode 1) or RES (mode 2); the new
    // item, or nothing.
    std::optional<TConfigRec> AddNamedItem(int mode, const TConfigRec& current);

    // Handlers.
    void SpeedButton1Click();  // tbAdd
    void SpeedButton2Click();  // tbDelete
    void tbEditNameClick();
    void sbInClick();
    void sbOutClick();
    void lbPGOClick();
    void lbPGO_InClick();

    int GroupEditMode() const { return groupEditMode_; }
    const TConfigRec& SourceNode() const { return sourceNode_; }

    QToolButton* tbAdd;
    QToolButton* tbDelete;
    QToolButton* tbEditName;
    QLabel* Label1;
    QListWidget* lbPGO;
    QWidget* plInOut;
    QToolButton* sbIn;
    QToolButton* sbOut;
    QWidget* plList2;
    QLabel* lbListGroup;
    QListWidget* lbPGO_In;

private:
    void buildControls();
    void fillList(QListWidget* list, const std::vector<TConfigRec>& items);
    void enableMoveButtons();
    void enableItemButtons();
    // The list the focus is in, among the two; nullptr for neither.
    QListWidget* focusedList() const;
    void showError(const QString& text);
    // While the main server takes no changes every change is refused with the
    // read-only message before anything is asked or shown as done.
    bool refusedWhileReadOnly();
    void moveItem(QListWidget* from, QListWidget* to, QListWidgetItem* item);
    MessageButton ask(const QString& question);
    bool eventFilter(QObject* watched, QEvent* event) override;

    GroupEditorStore store_;
    TConfigRec sourceNode_;
    int groupEditMode_ = kEditGroups;
};
