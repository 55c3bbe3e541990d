/*
 * Shows the structure tree of groups and their RES, and opens the group editor from it. FillTree
 * rebuilds the tree from ReadStructureRows each time the window is shown or activated. It keeps
 * the root node and reselects the node that was current before. The current node decides which
 * mode buttons are enabled. A mode button passes its tag as the editor mode, together with the
 * current node, to TF_CheckGRRES, and the tree is rebuilt when the editor closes.
 */
#include "structure/forms/tf_config.h"

#include "platform/ui/dialog_service.h"
#include "structure/forms/config_items.h"
#include "structure/forms/structure_images.h"
#include "structure/forms/structure_tool_bar.h"
#include "structure/forms/tf_check_grres.h"
#include "structure/group_editor_store.h"
#include "structure/structure_tree_query.h"

#include <QEvent>
#include <QHeaderView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A dynamic property on each mode button that holds the editor mode; tbAddPGOClick reads it back.
const char* const kTagProperty = "tag";

// A mode button of the tool bar: its tag is the editor mode it opens.
QToolButton* modeButton(QToolBar* toolBar, const char* name, const QString& hint, int image, int tag)
{
    QToolButton* button = AddStructureToolButton(toolBar, name, hint, image);
    button->setProperty(kTagProperty, tag);
    // Mode buttons start disabled; TreeView1Change enables them for the selected node.
    button->setEnabled(false);
    return button;
}

QTreeWidgetItem* nodeFor(const TConfigRec& rec, int image)
{
    auto* node = new ConfigTreeItem(rec);
    node->setIcon(0, NormalTreeImage(image));
    return node;
}

// The first node below root that stands for the same group or RES.
QTreeWidgetItem* findNode(QTreeWidgetItem* root, const TConfigRec& wanted)
{
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* group = root->child(i);
        // Only two levels are searched, groups under the root and the RES under each group, and
        // nodes are matched by kind and identifiers, not by name.
        if (const TConfigRec* rec = ConfigRecOf(group); rec && rec->sameNode(wanted)) return group;
        for (int j = 0; j < group->childCount(); ++j) {
            if (const TConfigRec* rec = ConfigRecOf(group->child(j)); rec && rec->sameNode(wanted))
                return group->child(j);
        }
    }
    return nullptr;
}

}  // namespace

TfConfig::TfConfig(QWidget* parent, TFOracleBase* base) : QDialog(parent), base_(base)
{
    setObjectName(QStringLiteral("fConfig"));
    setWindowTitle(QStringLiteral("Конфигурация структуры"));
    resize(400, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QToolBar* toolBar = StructureToolBar(this);
    tbAddP = modeButton(toolBar, "tbAddP", QStringLiteral("Подразделения"), kImageGroup, kEditGroups);
    tbAddG = modeButton(toolBar, "tbAddG", QStringLiteral("Группы"), kImageRes, kEditGroupMembers);
    layout->addWidget(toolBar);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setIndentation(19);
    TreeView1->setIconSize(QSize(16, 16));
    TreeView1->addTopLevelItem(new ConfigTreeItem(TConfigRec{kConfigRoot, 0, 0, kStructureRootText}));
    layout->addWidget(TreeView1, 1);

    F_CheckGRRES = new TF_CheckGRRES(this, base);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeView1Change(current); });
    connect(tbAddP, &QToolButton::clicked, this, [this] { tbAddPGOClick(tbAddP); });
    connect(tbAddG, &QToolButton::clicked, this, [this] { tbAddPGOClick(tbAddG); });
}

QTreeWidgetItem* TfConfig::rootNode()
{
    // Recreated when the tree has no top-level item, so FillTree always has a root to fill.
    if (TreeView1->topLevelItemCount() == 0)
        TreeView1->addTopLevelItem(new ConfigTreeItem(TConfigRec{kConfigRoot, 0, 0, kStructureRootText}));
    return TreeView1->topLevelItem(0);
}

void TfConfig::FillTree()
{
    const TConfigRec* selected = ConfigRecOf(TreeView1->currentItem());
    const std::optional<TConfigRec> wasSelected = selected ? std::optional<TConfigRec>(*selected) : std::nullopt;

    QTreeWidgetItem* root = rootNode();
    // The root is made current before its children are deleted, so the current item never points
    // at a deleted node.
    TreeView1->setCurrentItem(root);
    qDeleteAll(root->takeChildren());
    root->setText(0, kStructureRootText);
    // The root's record is reset along with its text, so it stays a plain root record after any
    // earlier change.
    if (TConfigRec* rec = ConfigRecOf(root)) *rec = TConfigRec{kConfigRoot, 0, 0, kStructureRootText};

    for (const StructureTreeGroup& group : GroupStructureRows(ReadStructureRows(base_))) {
        QTreeWidgetItem* groupNode = nodeFor(group.group, kImageGroup);
        root->addChild(groupNode);
        for (const TConfigRec& member : group.members) groupNode->addChild(nodeFor(member, kImageRes));
    }

    // The earlier selection is found again by identifiers, so it survives a rename; if it is gone,
    // the root is selected.
    QTreeWidgetItem* reselect = wasSelected ? findNode(root, *wasSelected) : nullptr;
    TreeView1->setCurrentItem(reselect ? reselect : root);
    // Called directly, so the buttons match the node even when the current item did not change and
    // no signal was sent.
    TreeView1Change(TreeView1->currentItem());
}

void TfConfig::FormActivate() { FillTree(); }

bool TfConfig::event(QEvent* event)
{
    // Every activation, including the return from the modal editor, rebuilds the tree from the
    // base.
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QDialog::event(event);
}

void TfConfig::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first show also fills the tree, after the base class has handled the event.
    FormActivate();
}

void TfConfig::TreeView1Change(QTreeWidgetItem* node)
{
    tbAddP->setEnabled(false);
    tbAddG->setEnabled(false);
    const TConfigRec* rec = ConfigRecOf(node);
    if (!rec) return;
    // A group node enables both modes, a RES node only mode 2, and the root neither.
    tbAddP->setEnabled(rec->Kind == kConfigGroup);
    tbAddG->setEnabled(rec->Kind == kConfigGroup || rec->Kind == kConfigRes);
}

void TfConfig::tbAddPGOClick(QToolButton* sender)
{
    const int mode = sender->property(kTagProperty).toInt();
    F_CheckGRRES->ShowGroupEditor(mode, TreeView1->currentItem());
    // Rebuilt also when the editor failed: it may have changed some rows.
    FillTree();
    // The root is expanded so that the rebuilt groups are visible.
    TreeView1->expandItem(rootNode());
}

void ShowStructureTree(QWidget* parent)
{
    // A local dialog, shown modally and destroyed when the call returns.
    TfConfig form(parent);
    dialogs().showModal(form);
}
