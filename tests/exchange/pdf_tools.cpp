/*
 * Runs the poppler tools pdfinfo and pdftotext and parses what they print. Both callers go through
 * run, so a tool that cannot start or prints nothing leaves empty text and, in ReadPdfInfo, the
 * PdfInfo defaults of 0 pages and an empty size.
 */
#include "pdf_tools.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to 30 seconds; whatever is on standard output is returned, and the exit code is not
    // looked at.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

PdfInfo ReadPdfInfo(const QString& path)
{
    PdfInfo info;
    const QString text = run(QStringLiteral("pdfinfo"), {path});
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text);
    if (pages.hasMatch()) info.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(text);
    if (size.hasMatch()) info.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return info;
}

QString PdfText(const QString& path, int page)
{
    QStringList arguments;
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    arguments << path << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), arguments);
}
