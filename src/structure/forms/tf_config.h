#pragma once
// The structure window: the company structure as a tree (root, groups, RES),
// rebuilt whenever the window becomes active, and the entry to the group
// editor.

#include <QDialog>

class QEvent;
class QShowEvent;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFOracleBase;
class TF_CheckGRRES;

inline const QString kStructureRootText = QStringLiteral("По подразделениям");

class TfConfig : public QDialog {
    Q_OBJECT

public:
    explicit TfConfig(QWidget* parent = nullptr, TFOracleBase* base = nullptr);

    // Rebuilds the tree from the database; the node selected before stays
    // selected when it is still there, otherwise the root.
    void FillTree();
    void FormActivate();
    // Enables the buttons that fit the node.
    void TreeView1Change(QTreeWidgetItem* node);
    // Both buttons: the pressed button's tag is the editor's mode.
    void tbAddPGOClick(QToolButton* sender);

    QTreeWidget* TreeView1;
    QToolButton* tbAddP;
    QToolButton* tbAddG;
    TF_CheckGRRES* F_CheckGRRES;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidgetItem* rootNode();

    TFOracleBase* base_;
};

// Shows the structure window modally (menu "Структура &компании" and the
// button SpeedButton4_1 of the main window).
void ShowStructureTree(QWidget* parent);
