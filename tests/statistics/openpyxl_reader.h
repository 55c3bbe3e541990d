#pragma once
// Reads an .xlsx file back with an independent reader, Debian's
// python3-openpyxl, so that tests check what a real spreadsheet reader sees.

#include <QString>
#include <QStringList>
#include <QVector>

struct OpenpyxlSheet {
    bool ok = false;
    QString error;
    QString sheetName;
    int rowCount = 0;             // rows the reader finds
    QVector<QStringList> head;    // the first rows' texts (up to 8 rows)
    QVector<QVector<bool>> bold;  // bold flags of those rows
    QVector<QStringList> tail;    // the last 3 rows' texts
};

OpenpyxlSheet ReadXlsxWithOpenpyxl(const QString& path);

// Texts of the whole sheet (for small sheets).
QVector<QStringList> ReadAllXlsxCells(const QString& path);
