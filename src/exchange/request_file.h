#pragma once
// Request files (".cut") that reach the dispatch service by mail: lines of
// the form "key: value" that prefill a new outage in the working record.

#include "editing/work_record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The largest request file read (1 MB): a request is a few lines.
inline constexpr qint64 kRequestFileLimit = 1024 * 1024;
// The longest text of the five text keys, in characters: the length of the
// outage's text columns (NAME_PODST ... REASON).
inline constexpr int kRequestTextLimit = 1000;

// The message shown when a request file cannot be opened or a value in it
// cannot be converted.
QString RequestFileErrorText();
// The message for a text over kRequestTextLimit under key.
QString RequestTextTooLongText(const QString& key);
// The message for a file over kRequestFileLimit.
QString RequestFileTooLargeText(const QString& path);

// The lines of a decoded request file as the reader meets them: before each
// line every character with a code from 0 to 32 is skipped, and a character
// with the code 26 met there ends the file.  A line runs to the next CR or LF;
// trailing blanks stay part of it.
QStringList RequestFileLines(const QString& text);

// Applies one line to the record: the key is the text before the first ": ",
// the value the text after it.  A line without ": " or with another key than
// the fourteen known ones changes nothing.  False when the value of a known
// key cannot be converted, or is a negative amount (the form's amount field
// has no sign), or when a text is longer than kRequestTextLimit (then
// *problem says so); the record is then unchanged by this line.
bool ApplyRequestLine(const QString& line, Undersupply& record, QString* problem = nullptr);

// Applies every line of the file's bytes (UTF-8 when valid, otherwise
// Windows-1251) in order and stops at the first line that fails; what the
// lines before it set stays in the record.  Returns false on that failure.
bool ApplyRequestBytes(const QByteArray& bytes, Undersupply& record, QString* problem = nullptr);

// Reads the file at path into record as above.  The record is not cleared
// first (the caller runs "clearrecord").  A file over kRequestFileLimit is
// refused before it is read.  On failure *error holds the message to show:
// RequestFileErrorText() unless a more precise one applies.
bool ImportRequestFile(const QString& path, Undersupply& record, QString* error = nullptr);
