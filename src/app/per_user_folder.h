#pragma once
// The start folder of a program started from the desktop menu: a folder of
// the user's own under the XDG data home, so that sdku.ini and Temp.tmp never
// land in the home folder or in whatever folder the desktop happens to use.

#include <QString>

// $XDG_DATA_HOME/outage-register; ~/.local/share/outage-register when
// XDG_DATA_HOME is unset, empty or not an absolute path (as the XDG base
// directory rules say).
QString PerUserStartFolder(const QString& xdgDataHome, const QString& homeFolder);

// The same for this process's environment.
QString PerUserStartFolder();

// Creates the folder (readable by its owner only: sdku.ini may hold a
// password) when it is missing and, when it holds no sdku.ini, copies the
// example settings there.  A missing example is no error: the program's
// defaults apply.  An existing sdku.ini is never touched.  Returns an error
// text for the user, empty on success.
QString PreparePerUserStartFolder(const QString& folder, const QString& exampleSettings);
