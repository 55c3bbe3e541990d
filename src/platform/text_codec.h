#pragma once
// Text from outside the program (request files, INI files) comes either as
// UTF-8 or, from older workstations, as Windows-1251.  The 1251 table is our
// own: Qt offers that code page only when built with ICU.

#include <QByteArray>
#include <QString>

// UTF-8 when the bytes are valid UTF-8 (a leading byte order mark is
// dropped), otherwise Windows-1251.
QString decodeExternalText(const QByteArray& bytes);

bool isValidUtf8(const QByteArray& bytes);
QString decodeWindows1251(const QByteArray& bytes);
// Characters outside the code page become '?'.
QByteArray encodeWindows1251(const QString& text);
