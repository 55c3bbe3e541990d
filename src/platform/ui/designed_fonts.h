#pragma once
// The windows were drawn for the fonts of a Windows desktop: 8-point
// "MS Sans Serif" for forms and grids, "Courier New" in text fields, "Times
// New Roman Cyr" in the password dialog, "Arial" elsewhere.  Linux has none of
// them, and its default sans-serif face is wider, so the drawn pixel widths
// would clip their texts.  These functions map each named face to a free face
// of matching width that the dependency script installs.

#include <QFont>
#include <QStringList>

struct FontSubstitute {
    QString designed;          // the face the layouts name
    QStringList replacements;  // free faces, best first
};

// The mapping, measured at the layouts' sizes: the replacements of "MS Sans
// Serif" have its average character width and line height at 11 pixels.
const QList<FontSubstitute>& DesignedFontSubstitutes();

// Registers the mapping with Qt's font matching; once per process, before any
// window is created.
void InstallDesignedFontSubstitutes();

// The face every form starts from: 8-point "MS Sans Serif".
QFont DesignedDialogFont();

// Installs the mapping and makes the designed face the application's font.
void UseDesignedFonts();
