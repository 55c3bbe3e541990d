/*
 * Refills the group and RES combo boxes with entries built by the same-named list helpers, then
 * selects the first entry or none.
 */
#include "register/forms/structure_combo.h"

#include "register/structure_list.h"

#include <QComboBox>

namespace {

void Refill(QComboBox* list, const QStringList& entries, bool selectEmpty)
{
    list->clear();
    list->addItems(entries);
    // Index 0 selects the first entry; -1 leaves none selected.
    list->setCurrentIndex(selectEmpty ? 0 : -1);
    // Editable boxes also get empty edit text, so typed text does not stay behind.
    if (list->isEditable()) list->setEditText(QString());
}

}  // namespace

void FillGroupList(QComboBox* list, const QStringList& structureList)
{
    Refill(list, FillGroupList(structureList), true);
}

void FillResList(QComboBox* list, const QStringList& structureList, const QString& groupName)
{
    bool groupFound = false;
    const QStringList entries = FillResList(structureList, groupName, &groupFound);
    // The first RES entry is selected only when the group was found; otherwise none is.
    Refill(list, entries, groupFound);
}

void SelectEmptyEntry(QComboBox* list)
{
    if (list->count() > 0) list->setCurrentIndex(0);
    if (list->isEditable()) list->setEditText(QString());
}
