/*
 * Defines, per species, the ordered list of grid columns, each with a field, a pixel width and a
 * header. columnsOf builds the lists. RegisterColumns builds all six once into a static array and
 * returns a reference into it, or to an empty static list for an unknown species, so the reference
 * stays valid for the program's life. GridPanelWidth sums a species' widths plus a 30-pixel
 * margin. Species 3 and 4 share one layout.
 */
#include "register/register_columns.h"

#include "register/outage_kinds.h"

#include <array>

namespace {

using F = RegisterField;

// Headers shared by several lists, built once at namespace scope.
const QString kDateOffHeader = QStringLiteral("Дата откл.");
const QString kTimeOffHeader = QStringLiteral("Врем. откл.");
const QString kDateOnHeader = QStringLiteral("Дата вкл.");
const QString kTimeOnHeader = QStringLiteral("Врем. вкл.");
const QString kPowerHeader = QStringLiteral("Недоотп. МВт*ч");

// Ten blanks, "Подстанция", ten blanks, "Защита".
QString lineSubstationHeader()
{
    const QString blanks(10, QLatin1Char(' '));
    return blanks + QStringLiteral("Подстанция") + blanks + QStringLiteral("Защита");
}

// The order of entries here is the grid's column order. RegisterRowCellViews::fill switches on
// each entry's field, so a new field needs a case there too.
std::vector<RegisterColumn> columnsOf(int species)
{
    switch (species) {
        case 0:
            return {
                {F::Marker, 15, {}},
                {F::DateOff, 50, kDateOffHeader},
                {F::TimeOff, 35, kTimeOffHeader},
                {F::ResName, 50, QStringLiteral("РЭС")},
                {F::PodstText, 75, QStringLiteral("Подстанция, РП")},
                // Line feed and carriage return put "Фидер" on a line of its own.
                {F::FiderText, 80, QStringLiteral("Яч.№ \n\rФидер")},
                {F::RpTpText, 80, QStringLiteral("Количество РП, ТП")},
                {F::RegionText, 150, QStringLiteral("Район погашения")},
                {F::DateOn, 50, kDateOnHeader},
                {F::TimeOn, 35, kTimeOnHeader},
                {F::ReasonText, 90, QStringLiteral("Причина  откл.")},
                {F::PowerNotGiven, 50, kPowerHeader},
            };
        // Lines of 35 have no RegionText or ReasonText column, and FiderText carries the combined
        // inspection and cause header.
        case 1:
            return {
                {F::Marker, 15, {}},
                {F::DateOff, 50, kDateOffHeader},
                {F::TimeOff, 35, kTimeOffHeader},
                {F::ResName, 70, QStringLiteral("РЭС")},
                {F::PodstText, 85, QStringLiteral("Наименование ВЛ")},
                {F::RpTpText, 145, lineSubstationHeader()},
                {F::FiderText, 85, QStringLiteral("Рез-т осмотра Причина откл.")},
                {F::DateOn, 50, kDateOnHeader},
                {F::TimeOn, 35, kTimeOnHeader},
                {F::PowerNotGiven, 50, kPowerHeader},
            };
        // Same as species 1, except that the group name replaces the RES name and a RegionText
        // column comes before the undersupply.
        case 2:
            return {
                {F::Marker, 15, {}},
                {F::DateOff, 50, kDateOffHeader},
                {F::TimeOff, 35, kTimeOffHeader},
                {F::ResGroupName, 70, QStringLiteral("ЭС")},
                {F::PodstText, 85, QStringLiteral("Наименование ВЛ")},
                {F::RpTpText, 145, lineSubstationHeader()},
                {F::FiderText, 85, QStringLiteral("Рез-т осмотра Причина откл.")},
                {F::DateOn, 50, kDateOnHeader},
                {F::TimeOn, 35, kTimeOnHeader},
                {F::RegionText, 110, QStringLiteral("Место повреждения, км")},
                {F::PowerNotGiven, 50, kPowerHeader},
            };
        // Species 3 and 4 share this layout, but RegisterColumns still holds two separate copies
        // of it.
        case 3:
        case 4:
            return {
                {F::Marker, 15, {}},
                {F::DateOff, 50, kDateOffHeader},
                {F::TimeOff, 35, kTimeOffHeader},
                {F::ResName, 70, QStringLiteral("РЭС")},
                {F::PodstText, 95, QStringLiteral("Подстанция Трансформатор")},
                {F::RpTpText, 95, QStringLiteral("Отключенные аппараты")},
                {F::FiderText, 85, QStringLiteral("Защита")},
                {F::DateOn, 50, kDateOnHeader},
                {F::TimeOn, 35, kTimeOnHeader},
                {F::ReasonText, 105, QStringLiteral("Причина откл.")},
                {F::PowerNotGiven, 50, kPowerHeader},
            };
        // Bus sections show neither a RES nor a group column.
        case 5:
            return {
                {F::Marker, 15, {}},
                {F::DateOff, 50, kDateOffHeader},
                {F::TimeOff, 35, kTimeOffHeader},
                {F::PodstText, 85, QStringLiteral("Подстанция")},
                {F::RpTpText, 95, QStringLiteral("Оборудование что откл.")},
                {F::FiderText, 85, QStringLiteral("Защита")},
                {F::DateOn, 50, kDateOnHeader},
                {F::TimeOn, 35, kTimeOnHeader},
                {F::ReasonText, 105, QStringLiteral("Причина откл.")},
                {F::PowerNotGiven, 50, kPowerHeader},
            };
        // Unknown species get an empty list. RegisterColumns only calls this with 0 to 5.
        default:
            return {};
    }
}

}  // namespace

const std::vector<RegisterColumn>& RegisterColumns(int species)
{
    // Built on the first call and returned by reference, so every call for a species yields the
    // same vector.
    static const std::array<std::vector<RegisterColumn>, kSpeciesCount> all = {
        columnsOf(0), columnsOf(1), columnsOf(2), columnsOf(3), columnsOf(4), columnsOf(5),
    };
    static const std::vector<RegisterColumn> none;
    return IsValidSpecies(species) ? all[species] : none;
}

int GridPanelWidth(int species)
{
    // The 30 pixels are added beyond the columns. Example: species 0 widths are
    // 15+50+35+50+75+80+80+150+50+35+90+50 = 760, giving 790. An unknown species gives 30.
    int width = 30;
    for (const RegisterColumn& column : RegisterColumns(species)) width += column.width;
    return width;
}
