#pragma once
// The label a session carries on the server (PostgreSQL's application_name):
// "module action client", e.g. "Отключения потребителей 192.168.100.200 4711".
// The server keeps only 63 bytes, and a Cyrillic module name alone takes 45 of
// them; the action (the workstation's address) and the client information
// (the personnel number) are what tell sessions apart, so the module name
// gives way first.

#include <QString>

inline constexpr int kSessionLabelBytes = 63;

// The label of at most maxBytes UTF-8 bytes: action and client information
// whole, the module name shortened (or left out) to what room remains.  Only
// when those two alone do not fit is the end cut.  Empty parts are left out;
// cuts fall on character boundaries.
QString sessionLabel(const QString& module, const QString& action, const QString& clientInfo,
                     int maxBytes = kSessionLabelBytes);
