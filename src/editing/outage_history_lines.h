#pragma once
// The lines of an outage's history as the window lists them: one line per
// changed field of each version, in Russian, newest version first; the first
// line of a version carries its time, author and workstation.

#include "db/history_rows.h"

#include <QString>
#include <vector>

struct OutageHistoryLine {
    qint64 seq = 0;                          // the version's history row
    bool versionStart = false;               // first line of a version
    bool deletion = false;                   // the version deleted the outage
    QString when, who, workstation, action;  // filled on a version's first line
    QString field, oldText, newText;
};

std::vector<OutageHistoryLine> OutageHistoryLines(const std::vector<HistoryRow>& versions);

// The Russian name of an outage table column ("REASON" -> "Причина").
QString OutageFieldTitle(const QString& column);
