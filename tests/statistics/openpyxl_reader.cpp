#include "openpyxl_reader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

const char* const kScript = R"PY(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = list(sheet.iter_rows())
text = lambda row: ["" if c.value is None else str(c.value) for c in row]
whole = sys.argv[2] == "all"
head = rows if whole else rows[:8]
json.dump({"name": sheet.title, "rows": sheet.max_row,
           "head": [text(r) for r in head],
           "bold": [[bool(c.font and c.font.b) for c in r] for r in head],
           "tail": [text(r) for r in rows[-3:]]}, sys.stdout)
)PY";

QVector<QStringList> texts(const QJsonArray& rows)
{
    QVector<QStringList> result;
    for (const auto& row : rows) {
        QStringList line;
        for (const auto& cell : row.toArray()) line << cell.toString();
        while (!line.isEmpty() && line.last().isEmpty()) line.removeLast();
        result << line;
    }
    return result;
}

OpenpyxlSheet read(const QString& path, bool whole)
{
    OpenpyxlSheet result;
    QProcess process;
    process.start(python(), {QStringLiteral("-c"), QString::fromUtf8(kScript), path,
                             whole ? QStringLiteral("all") : QStringLiteral("head")});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        result.error = QString::fromUtf8(process.readAllStandardError()) + process.errorString();
        return result;
    }
    const QJsonObject root = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    result.sheetName = root.value(QStringLiteral("name")).toString();
    result.rowCount = root.value(QStringLiteral("rows")).toInt();
    result.head = texts(root.value(QStringLiteral("head")).toArray());
    result.tail = texts(root.value(QStringLiteral("tail")).toArray());
    for (const auto& row : root.value(QStringLiteral("bold")).toArray()) {
        QVector<bool> flags;
        for (const auto& cell : row.toArray()) flags << cell.toBool();
        result.bold << flags;
    }
    result.ok = true;
    return result;
}

}  // namespace

OpenpyxlSheet ReadXlsxWithOpenpyxl(const QString& path) { return read(path, false); }

QVector<QStringList> ReadAllXlsxCells(const QString& path)
{
    const OpenpyxlSheet sheet = read(path, true);
    return sheet.ok ? sheet.head : QVector<QStringList>{};
}
