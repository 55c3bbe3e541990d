#pragma once
// The tool bars of the structure window and the group editor: small flat
// buttons with pictures from the shared image list and the hint as tooltip.

class QString;
class QToolBar;
class QToolButton;
class QWidget;

QToolBar* StructureToolBar(QWidget* parent);
// Adds a button to the tool bar.
QToolButton* AddStructureToolButton(QToolBar* toolBar, const char* objectName, const QString& hint, int image);
