#pragma once
// What the program needs to know about the machine it runs on.

#include <QString>

// The host name, at most 31 characters; it marks the records this
// workstation has open.
QString computerName();
// The first IPv4 address the host name resolves to, as "a.b.c.d", or
// "Неизвестный" when there is none.
QString hostIPv4Address();
QString currentDirectory();
// The running program's file name without its folder (with its extension, if any).
QString executableFileName();
