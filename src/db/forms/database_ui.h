#pragma once
// Connects the database module to the user interface: the notice window and
// its modal show for the auto-connect tick, the end of the program, and the
// error dialog behind ShowOraMessage.

#include <functional>

class TFOracleBase;

// Asks the program to end: leaves every event loop that runs now, and the
// main loop also when it has not started yet.
void RequestProgramEnd();

// Fills the module's UiHooks and installs the error dialog.  endProgram
// replaces RequestProgramEnd (tests record the request instead).
void InstallDatabaseUi(TFOracleBase& base, std::function<void()> endProgram = {});
