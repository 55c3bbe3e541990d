#pragma once
// The group and RES lists on real combo boxes (the main window's and the
// entry form's), filled from the structure list.

#include <QString>
#include <QStringList>

class QComboBox;

// Refills a group list and selects its empty entry.
void FillGroupList(QComboBox* list, const QStringList& structureList);
// Refills a RES list with the RES of groupName; selects the empty entry when
// the group was found, else leaves no entry selected.
void FillResList(QComboBox* list, const QStringList& structureList, const QString& groupName);
// Selects the empty first entry of an editable list, also clearing a typed text.
void SelectEmptyEntry(QComboBox* list);
