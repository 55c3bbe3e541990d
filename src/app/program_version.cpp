/*
 * Joins the build's display version to a program name to form the answer to --version.
 */
#include "app/program_version.h"

#include "outage_version.h"

QString ProgramVersion() { return QStringLiteral(OUTAGE_DISPLAY_VERSION); }

QString VersionLine(const QString& programName) { return programName + QLatin1Char(' ') + ProgramVersion(); }
