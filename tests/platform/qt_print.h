/*
 * Gives GoogleTest PrintTo overloads for Qt strings, byte arrays, dates and date-times, so failed
 * checks show them as text.
 */
#pragma once
// Readable failure messages for Qt values in this folder's tests.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <ostream>

// toStdString yields UTF-8, so Cyrillic text shows readably.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << '"' << bytes.toStdString() << '"'; }
inline void PrintTo(const QDate& date, std::ostream* out) { *out << date.toString(Qt::ISODate).toStdString(); }
inline void PrintTo(const QDateTime& moment, std::ostream* out)
{
    *out << moment.toString(Qt::ISODateWithMs).toStdString();
}
