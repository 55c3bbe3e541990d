#pragma once
// Values the main window derives at start-up: the date parts and default
// interval, the interval button's caption, the identity label and the six
// page titles.

#include "session/session_state.h"

#include <QDate>
#include <QString>
#include <QStringList>

// "С начала <year> года", the interval button's caption for a whole year.
QString IntervalButtonCaption(int year);

// SelYear, SelMonth and SelDay := the date's parts.
void SetSelectionDate(SessionState& state, const QDate& today);

// The default interval: every dispatch day of SelYear (YearInterval).
void SetDefaultInterval(SessionState& state);

// The identity label: full name, a colon and two blanks, the access group.
QString IdentityText(const QString& userAllName, const QString& accessGroupName);

// The titles of the six register pages, species 0 to 5.
QStringList DesignedSpeciesTitles();
