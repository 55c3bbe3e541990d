#pragma once
// The six species of outage and the texts and colours that go with each:
// page captions, page titles, the mode endings of the title line, the title
// colours and the entry form's captions.  Species code = page index = grid
// index.

#include "register/selection_inputs.h"

#include <QString>
#include <Qt>

inline constexpr int kSpeciesCount = 6;

bool IsValidSpecies(int species);

// Caption of the page's tab (leading and trailing blanks are part of it).
QString PageCaption(int species);
// Fixed start of the page's title line.
QString PageTitle(int species);
// Ending of the title line by selection mode and kind of equipment.
QString ModeText(int species, SelectionMode mode);
// Colour of the (bold) title line: green, navy or maroon.
Qt::GlobalColor TitleColour(int species);

// Why the entry form is open: changing a stored outage ("Red"), adding one
// ("New"), adding one from a mailed request ("Pst").
enum class EntryFormPurpose { Change, Add, Mail };
QString EntryFormCaption(int species, EntryFormPurpose purpose);
