#pragma once
// Where the help document is.  The help file is named "KST.HLP"; besides the
// file itself, a document of the same base name in a format the desktop can
// show (HTML, PDF) is accepted and preferred.

#include <QString>
#include <QStringList>

// Base names are compared without regard to case.  The first folder that holds
// a candidate wins; empty when none does.
QString FindHelpDocument(const QStringList& folders);
