#pragma once
// What one register selection is asked for, besides the active page.

#include "platform/day_date.h"

#include <QString>

enum class SelectionMode {
    InInterval,       // outages in the interval
    NotOnInInterval,  // not switched back on within the interval
    NotOnNow,         // not switched back on now
};

struct SelectionInputs {
    int species = 0;            // the active page's index
    DayDate intervalStart = 0;  // dates without time of day
    DayDate intervalEnd = 0;
    QString intervalCaption;  // caption of the interval button
    SelectionMode mode = SelectionMode::InInterval;
    QString groupText;          // group list text (typed or picked)
    QString resText;            // RES list text
    QString nameText;           // Edit1
    bool nameFilterOn = false;  // only during "Выборка ПС или ВЛ"
    // The current date and time for the title of the mode "not switched back
    // on now"; zero reads the clock (tests give a fixed moment).
    DayDate now = 0;
};
