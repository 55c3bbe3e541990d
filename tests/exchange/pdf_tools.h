#pragma once
// What poppler-utils (pdfinfo, pdftotext) see in a PDF file.

#include <QSizeF>
#include <QString>

struct PdfInfo {
    int pages = 0;
    QSizeF pageSize;  // points, of the first page
};

PdfInfo ReadPdfInfo(const QString& path);
// Text of one page (1-based), or of all pages when page is 0.
QString PdfText(const QString& path, int page = 0);
