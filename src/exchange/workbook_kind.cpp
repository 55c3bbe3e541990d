/*
 * Turns the save dialog's answer into a workbook format and a file path. The chosen filter text
 * decides the kind, and the name's extension decides only when neither filter matches.
 * WorkbookPath then gives the name the extension of that kind. A typed extension of the other kind
 * is replaced, so "a.xls" saved as Xlsx becomes "a.xlsx".
 */
#include "exchange/workbook_kind.h"

#include "exchange/register_export.h"
#include "exchange/xlsx_writer.h"

QString XlsFilterText() { return QStringLiteral("Excel (*.xls)"); }

QString WorkbookFilterText() { return XlsFilterText() + QStringLiteral(";;") + XlsxFilterText(); }

WorkbookKind ChosenWorkbookKind(const QString& chosenPath, const QString& selectedType)
{
    if (selectedType == XlsxFilterText()) return WorkbookKind::Xlsx;
    if (selectedType == XlsFilterText()) return WorkbookKind::Xls;
    // Reached for an empty or unknown selectedType.
    return IsXlsxFileName(chosenPath) ? WorkbookKind::Xlsx : WorkbookKind::Xls;
}

QString WorkbookPath(const QString& chosenPath, WorkbookKind kind)
{
    if (kind == WorkbookKind::Xlsx) {
        if (IsXlsxFileName(chosenPath)) return chosenPath;
        QString path = chosenPath;
        if (path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)) path.chop(4);
        return path + QStringLiteral(".xlsx");
    }
    QString path = chosenPath;
    // Dropping five characters first keeps ExportFileName from producing "a.xlsx.xls".
    if (IsXlsxFileName(path)) path.chop(5);
    return ExportFileName(path);
}
