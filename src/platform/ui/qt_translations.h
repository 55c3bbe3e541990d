#pragma once
// Qt's own texts (standard buttons, file and print dialogs, context menus of
// text fields) in Russian, like the rest of the program, whatever language
// the desktop runs in.

class QCoreApplication;

// Loads Qt's Russian catalogue from Qt's translations folder (Debian's
// qt6-translations-l10n) and installs it in the application.  Returns false,
// changing nothing, when the catalogue is not there: Qt then speaks English.
bool InstallQtRussianTranslations(QCoreApplication& app);
