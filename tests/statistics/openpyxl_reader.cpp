/*
 * Reads an .xlsx workbook's first sheet back through openpyxl in a Python child process. read()
 * starts the interpreter with the embedded script, the script prints one JSON object, and read()
 * copies its sheet name, row count, rows and bold flags into an OpenpyxlSheet. In "head" mode only
 * the first 8 rows and their bold flags are kept; in "all" mode every row is kept and there are no
 * bold flags. The last 3 rows come back in both modes.
 */
#include "openpyxl_reader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Uses /usr/bin/python3 when that file exists, otherwise lets PATH find python3.
QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// Every value goes through str(), so a numeric cell comes back as Python writes it, for example
// 17.25 with a dot. The deque keeps only the last 3 rows while all rows are counted.
const char* const kScript = R"PY(
import collections, json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
sheet = book.worksheets[0]
text = lambda values: ["" if v is None else str(v) for v in values]
whole = sys.argv[2] == "all"
head = [] if whole else list(sheet.iter_rows(max_row=8))
bold = [[bool(c.font and c.font.b) for c in r] for r in head]
rows, tail, count = [], collections.deque(maxlen=3), 0
for values in sheet.iter_rows(values_only=True):
    count += 1
    tail.append(text(values))
    if whole or count <= 8:
        rows.append(text(values))
json.dump({"name": sheet.title, "rows": count, "head": rows, "bold": bold, "tail": list(tail)}, sys.stdout)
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
    // A 120 s timeout, a crash or a non-zero exit leaves ok false, with the script's stderr and
    // Qt's error text in error.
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
    // A failed read yields an empty table, so callers see missing rows rather than an error
    // message.
    return sheet.ok ? sheet.head : QVector<QStringList>{};
}
