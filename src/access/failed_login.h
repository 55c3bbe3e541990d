#pragma once
// What follows a refused log-on: the login dialog waits before it takes the
// next try (longer after each refusal in a row), and the refusal is recorded
// in the system log (facility auth) with the typed name and the workstation,
// never the password.  On PostgreSQL the server also logs every failed
// authentication itself and may delay it (auth_delay).

#include <QString>
#include <functional>

// The wait after the given number of refusals in a row: 1 s, 2 s, 4 s, then 5 s.
int FailedLoginDelayMs(int refusalsInARow);

// Records a refused log-on.
void RecordFailedLogin(const QString& typedName, const QString& workstation);

// The line RecordFailedLogin writes (control characters of the name shown
// as "?", so that a name cannot forge log lines).
QString FailedLoginLine(const QString& typedName, const QString& workstation);

// Where the lines go instead of the system log (tests); an empty function
// restores the system log.
void SetFailedLoginSink(std::function<void(const QString& line)> sink);
