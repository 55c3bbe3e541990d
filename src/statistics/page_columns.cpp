/*
 * Returns the SQL fragments and per-page answers behind the column table in the header. Each
 * expression switches on the row's SPECIES, so one statement can span all six pages.
 * HasProtectionColumn and ProtectionPagesCondition name the same pages, 3 to 5, and must change
 * together. ElementOwnedByGroup and the SPECIES = 2 branch of ElementOwnerExpression must also
 * change together.
 */
#include "statistics/page_columns.h"

// Pages 1 and 2 take the cause from FIDER. Every other species, an unknown one included, reads
// REASON.
QString CauseColumnExpression() { return QStringLiteral("CASE WHEN SPECIES IN (1, 2) THEN FIDER ELSE REASON END"); }

QString ProtectionColumnExpression() { return QStringLiteral("FIDER"); }

QString ElementOwnerExpression()
{
    return QStringLiteral("CASE WHEN SPECIES = 2 THEN ID_GRRES WHEN SPECIES = 5 THEN NULL ELSE ID_RES END");
}

QString ElementNameExpression() { return QStringLiteral("NAME_PODST"); }

QString ElementPartExpression()
{
    return QStringLiteral("CASE WHEN SPECIES = 0 THEN FIDER WHEN SPECIES = 5 THEN NAME_RP_TP ELSE NULL END");
}

bool HasProtectionColumn(int species) { return species >= 3 && species <= 5; }

QString ProtectionPagesCondition() { return QStringLiteral("SPECIES IN (3, 4, 5)"); }

bool ElementOwnedByGroup(int species) { return species == 2; }

QString ElementCaption(int species)
{
    switch (species) {
        case 0:
            return QStringLiteral("РЭС, подстанция, фидер");
        case 1:
            return QStringLiteral("РЭС, ВЛ");
        case 2:
            return QStringLiteral("ЭС, ВЛ");
        case 3:
        case 4:
            return QStringLiteral("РЭС, подстанция, трансформатор");
        case 5:
            return QStringLiteral("Подстанция, оборудование");
        default:
            return QStringLiteral("Элемент сети (РЭС, подстанция, фидер или линия)");
    }
}

QString SixPagesCondition() { return QStringLiteral("SPECIES BETWEEN 0 AND 5"); }
