#pragma once
// The glyphs of the interval dialog's flat buttons, drawn in code.

#include <QIcon>

enum class IntervalIcon {
    StartDate,    // SpeedButton1
    EndDate,      // SpeedButton2
    WholeYear,    // SpeedButton3
    Apply,        // SpeedButton4
    Cancel,       // SpeedButton5
    YearBack,     // SpeedButton6
    YearForward,  // SpeedButton7
};

QIcon intervalIcon(IntervalIcon icon);
