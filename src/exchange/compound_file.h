#pragma once
// An OLE2 compound file (version 3, 512-byte sectors) holding one stream
// below the root storage: the container of .xls workbooks.

#include <QByteArray>
#include <QString>

// Streams shorter than this would belong in the mini stream; we pad them to
// this size instead, which every reader accepts.
inline constexpr int kCompoundMiniStreamCutoff = 4096;

// The complete file image with the stream stored under streamName
// (at most 31 characters).
QByteArray BuildCompoundFile(const QString& streamName, const QByteArray& stream);
