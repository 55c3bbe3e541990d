/*
 * Writes a PDF through a caller's print function into a ".part" file beside the target and then
 * renames it over the target. A failed print removes the partial file and leaves the target
 * untouched.
 */
#include "exchange/forms/pdf_file.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include "platform/private_file.h"

bool WritePdfFile(const QString& path, const std::function<bool(QPrinter& printer, QString* printError)>& print,
                  QString* error)
{
    const QString partial = path + QStringLiteral(".part");
    QString printError;
    // The printer fills the file made here, for the user alone.
    if (!RecreateOwnerOnlyFile(partial, error)) return false;
    {
        // The printer closes the file when it goes.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(partial);
        // The closing brace below destroys the printer, and with it closes the file, before the
        // rename.
        if (!print(printer, &printError)) {
            QFile::remove(partial);
            if (error) *error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, printError);
            return false;
        }
    }
    // QFile::rename does not replace an existing file, so the old target is removed first.
    if (QFileInfo::exists(path)) QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        if (error) *error = QStringLiteral("Не удалось записать файл %1").arg(path);
        return false;
    }
    return true;
}
