#pragma once
// Tree nodes and list items that own the structure record they stand for.

#include "structure/config_rec.h"

#include <QListWidgetItem>
#include <QTreeWidgetItem>

class ConfigTreeItem : public QTreeWidgetItem {
public:
    explicit ConfigTreeItem(const TConfigRec& rec) : Rec(rec) { setText(0, rec.Name); }
    TConfigRec Rec;
};

class ConfigListItem : public QListWidgetItem {
public:
    explicit ConfigListItem(const TConfigRec& rec) : QListWidgetItem(rec.Name), Rec(rec) {}
    TConfigRec Rec;
};

// The record of a tree node or list item, or nullptr for foreign items.
inline TConfigRec* ConfigRecOf(QTreeWidgetItem* node)
{
    auto* item = dynamic_cast<ConfigTreeItem*>(node);
    return item ? &item->Rec : nullptr;
}

inline TConfigRec* ConfigRecOf(QListWidgetItem* listItem)
{
    auto* item = dynamic_cast<ConfigListItem*>(listItem);
    return item ? &item->Rec : nullptr;
}
