#pragma once
// Reads an .xls file back with an independent reader, Debian's python3-xlrd,
// so that tests check what a real spreadsheet reader sees.

#include <QString>
#include <QStringList>
#include <QVector>

struct XlrdSheet {
    bool ok = false;
    QString error;  // the reader's complaint when !ok
    QString sheetName;
    int sheetCount = 0;
    QVector<QStringList> cells;   // nrows x ncols texts
    QVector<QVector<bool>> bold;  // font weight of each cell
    QVector<int> columnWidths;    // in 1/256 character, 0 where no width was set
};

XlrdSheet ReadXlsWithXlrd(const QString& path);
