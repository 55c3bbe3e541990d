#pragma once
// Process-wide values that every window reads: where the program started, who
// is logged in, the selection interval and the page titles.  Each value has
// one writer; all run on the user-interface thread.

#include "platform/day_date.h"

#include <QString>
#include <QStringList>
#include <cstdint>

struct SessionState {
    QString StartFolder;      // current directory when the database module was created
    QString TempFile;         // StartFolder + "/Temp.tmp"
    QString WorkFolder;       // current directory during main window creation
    QString ComputerName;     // at most 31 characters; the busy-mark value
    std::int32_t UserTabNum = 0;
    QString UserAllName;
    std::int32_t AccessLevel = 0;
    QString AccessGroupName;
    std::int32_t ProgramId = 0;
    DayDate IntervalStart = 0;
    DayDate IntervalEnd = 0;
    std::uint16_t StartYear = 0;
    std::uint16_t SelYear = 0;
    std::uint16_t SelMonth = 0;
    std::uint16_t SelDay = 0;
    QStringList SpeciesTitles;  // six page titles
    QString SavedDateFormat;
};

// The one session state of the process.
SessionState& session();

// Fixed process values.
inline const QString kApplicationTitle = QStringLiteral("Отключения потребителей");
inline const QString kHelpFileName = QStringLiteral("KST.HLP");
inline const QString kCompanyName = QStringLiteral("Мирвалтек");
