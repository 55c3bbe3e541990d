#pragma once
// Which stored columns each register page shows as the cause of an outage,
// as the element switched off and as the protection that acted.  The pages
// use the same columns for different things: the 35 and 110 kV line pages
// keep the inspection result and cause in FIDER and no REASON, the
// transformer and bus pages keep the protection in FIDER.
//
//   page (species)       cause    element                          protection
//   0  RES 6-10 kV       REASON   RES, NAME_PODST, FIDER (feeder)  -
//   1  lines 35 kV       FIDER    RES, NAME_PODST (line)           -
//   2  lines 110 kV      FIDER    group, NAME_PODST (line)         -
//   3, 4 transformers    REASON   RES, NAME_PODST (transformer)    FIDER
//   5  bus sections      REASON   NAME_PODST, NAME_RP_TP           FIDER

#include <QString>

// The SQL expressions, in terms of the row's SPECIES, that give each
// outage its own page's column.  They hold only column names and the page
// numbers, never a value from outside.
QString CauseColumnExpression();
QString ProtectionColumnExpression();
// The structure identifier that places an element: the group on the 110 kV
// line page, none on the bus page, the RES elsewhere.
QString ElementOwnerExpression();
QString ElementNameExpression();
QString ElementPartExpression();  // feeder on page 0, equipment on page 5

// Pages whose grid has a "Защита" column.
bool HasProtectionColumn(int species);
// The SQL condition that keeps the outages of those pages.
QString ProtectionPagesCondition();
// Whether the element owner of the page is a group (else a RES or none).
bool ElementOwnedByGroup(int species);

// What an element is on the page: "РЭС, подстанция, фидер", "ЭС, ВЛ", ...
QString ElementCaption(int species);

// The SQL condition that keeps the outages of the six pages (a species
// outside 0 to 5, or none, is on no page).
QString SixPagesCondition();
