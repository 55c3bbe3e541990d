#pragma once
// The main window's exchange commands that open forms: the fault distance of
// the selected 110 kV outage (SpeedButton5Click) and the import of a mailed
// request file into a new outage (SpeedButton2Click).  Both work through the
// editing dialogs of the main window: its register host, entry form and
// workstation.

#include <QString>
#include <functional>

class EditingDialogs;

inline constexpr int kLineSpecies110 = 2;  // the page of 110 kV overhead lines

QString NotMarkedRowText();
QString OutageBusyText(const QString& mark);

// SpeedButton5Click: checks that the current row of the 110 kV grid starts an
// outage ("#"), reads the outage and its mark, refuses an outage busy
// elsewhere, takes the mark and shows TDistanceForm modally.
void FaultDistanceCommand(EditingDialogs& editing);

// SpeedButton2Click: the open dialog in the folder of "plan_param", the
// record cleared and filled from the chosen file, then the entry form in mode
// "Pst" on the page of the request's species.  pageChange runs the main
// window's page-change handling.
void MailImportCommand(EditingDialogs& editing, const std::function<void()>& pageChange);
