#pragma once
// Upper-casing and case folding of the names the statistics compare and sort,
// with the same result as QString::toUpper and QString::toCaseFolded, but a
// table-free pass for texts of ASCII and basic Cyrillic letters (the usual
// ones); any other character sends the whole text the general way.  A year's
// statistics by element fold tens of thousands of names.

#include <QString>

QString UpperFolded(const QString& text);
QString CaseFolded(const QString& text);

// FoldedKeyText (statistics_result.h) of a text already in its shown form.
QString FoldedShownText(const QString& shown);
// A hash of FoldedShownText(shown), worked out without building that text:
// texts that fold alike hash alike.
quint64 FoldedShownTextHash(QStringView shown);
