#pragma once
// The database error report.  The core code asks for it here; the GUI
// installs the handler that shows the error dialog (on the user-interface
// thread, whichever thread asked).  Without a handler the report is dropped.

#include <QString>
#include <functional>

enum class OraMessageKind { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Custom = 4 };

using OraMessageHandler = std::function<void(const QString& mainText, const QString& details, OraMessageKind kind)>;

void SetOraMessageHandler(OraMessageHandler handler);
void ShowOraMessage(const QString& mainText, const QString& details, OraMessageKind kind);
void ShowOraError(const QString& mainText, const QString& details);
