#pragma once
// A PDF written as a whole or not at all: printed under a name of its own
// beside the target, then renamed over it.

#include <QString>
#include <functional>

class QPrinter;

// print draws onto the printer (a high-resolution PDF writer); false with its
// reason in *printError.  False with *error naming the file when the print
// or the rename failed; the target is then left as it was.
bool WritePdfFile(const QString& path, const std::function<bool(QPrinter& printer, QString* printError)>& print,
                  QString* error);
