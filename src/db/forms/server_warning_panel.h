#pragma once
// Shows what the database module says about the server pair (a reserve that
// lacks saved changes, two servers that both say main) in the main window:
// a red panel above the window's contents and the same text in the status
// line.  Both stay hidden while there is nothing to say.

class QMainWindow;
class TFOracleBase;

void InstallServerWarning(TFOracleBase& base, QMainWindow& window);
