#pragma once
// The texts a register selection is built from: the statement on KESTRUNS,
// the selection caption (group, RES and interval) and the page title line.
// Every value written into the statement is produced by the program (the
// species and two dates); no user text enters it.

#include "register/selection_inputs.h"

#include <QString>
#include <QStringList>

// The statement lines for a species, the interval start/end dates and the
// mode.  An interval runs from 06:00 of its start date to 05:59 of its end date.
QStringList SelectionStatementLines(int species, DayDate intervalStart, DayDate intervalEnd, SelectionMode mode);

// "DD.MM.YYYY hh:mm:ss"; the time is left out at exactly midnight.
QString CurrentMomentText(DayDate moment);

// The description of group, RES and interval put into the title line.
// The mode "not switched back on now" names inputs.now (the clock when zero).
QString BuildSelectionCaption(const SelectionInputs& inputs);

// pageTitle, two blanks, the caption and the species' mode text.
QString SelectionTitle(const QString& pageTitle, const QString& caption, int species, SelectionMode mode);
