/*
 * Runs a Python script through xlrd on an .xls file and turns the JSON it prints into an XlrdSheet
 * describing the first sheet. ReadXlsWithXlrd starts the interpreter picked by python(), passing
 * the script through -c with the file path as its only argument. After the process finishes it
 * reads the sheet name, sheet count, cell values, bold flags and column widths from standard
 * output. If the process fails to start, runs past 30 seconds or exits abnormally or with a
 * non-zero code, ok stays false and error holds its standard error and the process error string.
 */
#include "xlrd_reader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Debian's interpreter carries python3-xlrd even where another python3 comes first on PATH.
QString python()
{
    // The absolute path wins whenever it exists; only otherwise is python3 looked up on PATH.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// formatting_info=True is what makes xf_list, font_list and colinfo_map available; without it
// neither bold nor widths could be read.
const char* const kScript = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
cells, bold = [], []
for r in range(sheet.nrows):
    cells.append([sheet.cell_value(r, c) for c in range(sheet.ncols)])
    bold.append([book.font_list[book.xf_list[sheet.cell_xf_index(r, c)].font_index].bold == 1
                 for c in range(sheet.ncols)])
widths = [sheet.colinfo_map[c].width if c in sheet.colinfo_map else 0 for c in range(sheet.ncols)]
json.dump({"name": sheet.name, "sheets": book.nsheets, "cells": cells, "bold": bold, "widths": widths},
          sys.stdout)
)PY";

}  // namespace

XlrdSheet ReadXlsWithXlrd(const QString& path)
{
    XlrdSheet result;
    QProcess process;
    process.start(python(), {QStringLiteral("-c"), QString::fromUtf8(kScript), path});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        result.error = QString::fromUtf8(process.readAllStandardError()) + process.errorString();
        return result;
    }
    const QJsonObject root = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    result.sheetName = root.value(QStringLiteral("name")).toString();
    result.sheetCount = root.value(QStringLiteral("sheets")).toInt();
    // Rows arrive as ncols-wide arrays, so every QStringList has the same length; a JSON string
    // stays as it is, and any other non-number value becomes an empty string.
    for (const auto& row : root.value(QStringLiteral("cells")).toArray()) {
        QStringList texts;
        // A number cell comes back as a JSON number: written the C way ("7.5").
        for (const auto& cell : row.toArray())
            texts << (cell.isDouble() ? QString::number(cell.toDouble(), 'g', 15) : cell.toString());
        result.cells << texts;
    }
    for (const auto& row : root.value(QStringLiteral("bold")).toArray()) {
        QVector<bool> flags;
        for (const auto& cell : row.toArray()) flags << cell.toBool();
        result.bold << flags;
    }
    // A column without colinfo is reported as 0 by the script, so the vector always has ncols
    // entries.
    for (const auto& w : root.value(QStringLiteral("widths")).toArray()) result.columnWidths << w.toInt();
    result.ok = true;
    return result;
}
