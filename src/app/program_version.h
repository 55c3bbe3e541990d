#pragma once
// The program's version as every part of it shows it: "4.01", major and
// minor with the minor in two digits, taken from the build's project version.

#include <QString>

QString ProgramVersion();

// "<program> <version>", the answer to --version.
QString VersionLine(const QString& programName);
