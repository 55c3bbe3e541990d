#pragma once
// Finds what a user would see as a broken layout in a shown window: two
// visible controls of one panel covering each other, a control reaching out
// of its panel, a label or button too small for its text.

#include <QStringList>

class QWidget;

// One line per fault, naming the controls by object name; empty when the
// window is laid out cleanly.  Panels (plain widgets and frames) are walked
// into; the inner parts of lists, edits and grids are not.
QStringList LayoutFaults(const QWidget& window);
