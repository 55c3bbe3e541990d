#pragma once
// Typing and clicking into a field as a person does, for the tests of the
// masked number and time fields and the date field.

#include <QString>
#include <vector>

class QLineEdit;
class QWidget;

// Types keys into widget one key at a time.  Two letters stand for the
// keypad's decimal key, which no field takes as a letter: "K" for the key as
// a Russian layout sends it (text ","), "k" as a Latin layout does (text ".").
// "V" pastes the clipboard with Ctrl+V.
void TypeKeys(QWidget* widget, const QString& keys);

// Points across the field where a click lands inside it: one for each
// cursor position a click there gives, and the far right end.
std::vector<int> ClickXs(QLineEdit* field);
// A left click at x, halfway down the field.
void ClickAt(QLineEdit* field, int x);
