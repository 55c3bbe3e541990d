#pragma once
// Request files (".cut") that reach the dispatch service by mail: lines of
// the form "key: value" that prefill a new outage in the working record.

#include "editing/work_record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The message shown when a request file cannot be opened or a value in it
// cannot be converted.
QString RequestFileErrorText();

// The lines of a decoded request file as the reader meets them: before each
// line every character with a code from 0 to 32 is skipped, and a character
// with the code 26 met there ends the file.  A line runs to the next CR or LF;
// trailing blanks stay part of it.
QStringList RequestFileLines(const QString& text);

// Applies one line to the record: the key is the text before the first ": ",
// the value the text after it.  A line without ": " or with another key than
// the fourteen known ones changes nothing.  False when the value of a known
// key cannot be converted, or is a negative amount (the form's amount field
// has no sign); the record is then unchanged by this line.
bool ApplyRequestLine(const QString& line, Undersupply& record);

// Applies every line of the file's bytes (UTF-8 when valid, otherwise
// Windows-1251) in order and stops at the first line that fails; what the
// lines before it set stays in the record.  Returns false on that failure.
bool ApplyRequestBytes(const QByteArray& bytes, Undersupply& record);

// Reads the file at path into record as above.  The record is not cleared
// first (the caller runs "clearrecord").  On failure *error holds
// RequestFileErrorText().
bool ImportRequestFile(const QString& path, Undersupply& record, QString* error = nullptr);
