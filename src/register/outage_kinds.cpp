/*
 * Maps a species code (0 to 5) to its fixed texts and colour. The tab caption and page title come
 * from two function-local static arrays indexed by species. The title ending comes from a 3×3
 * table chosen by kind of equipment and selection mode. The entry form caption is a purpose prefix
 * plus the species' subject. Every text function checks the species with IsValidSpecies first and
 * returns an empty string when it is out of range; TitleColour does no check.
 */
#include "register/outage_kinds.h"

#include <array>

namespace {

// Built on the first call and shared afterwards. It is indexed by species, so the entries must
// stay in species-code order.
const std::array<QString, kSpeciesCount>& pageCaptions()
{
    static const std::array<QString, kSpeciesCount> captions = {
        QStringLiteral("Авар. 6, 10 по РЭС"),   QStringLiteral(" Авар. откл. ВЛ 35 "),
        QStringLiteral(" Авар. откл. ВЛ 110 "), QStringLiteral("Тр-ры ПС 110"),
        QStringLiteral("Тр-ры ПС 35"),          QStringLiteral("Шины ПС 110, 35"),
    };
    return captions;
}

const std::array<QString, kSpeciesCount>& pageTitles()
{
    static const std::array<QString, kSpeciesCount> titles = {
        QStringLiteral("Аварийные отключения по РЭС 6, 10 кв"),
        QStringLiteral("Аварийные отключения ВЛ 35 кв"),
        QStringLiteral("Аварийные отключения ВЛ 110 кв"),
        QStringLiteral("Аварийные отключения трансформаторов на ПС 110 кв"),
        QStringLiteral("Аварийные отключения трансформаторов на ПС 35 кв"),
        QStringLiteral("Аварийные отключения секций, систем шин на ПС 110, 35 кв"),
    };
    return titles;
}

// What the entry form's caption names after its prefix; species 5 uses a
// shortened form of its page title.
QString entryFormSubject(int species)
{
    if (species == 5) return QStringLiteral("Авар. отключ. секций, систем шин на ПС 110, 35 кв");
    return PageTitle(species);
}

}  // namespace

bool IsValidSpecies(int species) { return species >= 0 && species < kSpeciesCount; }

// An out-of-range species gives an empty string instead of indexing past the array.
QString PageCaption(int species) { return IsValidSpecies(species) ? pageCaptions()[species] : QString(); }

QString PageTitle(int species) { return IsValidSpecies(species) ? pageTitles()[species] : QString(); }

QString ModeText(int species, SelectionMode mode)
{
    if (!IsValidSpecies(species)) return {};
    // Kind of equipment: lines (0-2), transformers (3, 4), bus sections (5).
    const int kind = species <= 2 ? 0 : species <= 4 ? 1 : 2;
    static const QString texts[3][3] = {
        {QStringLiteral(" - факты отключений линий"), QStringLiteral(" - были отключены линии"),
         QStringLiteral(" - отключены линии")},
        {QStringLiteral(" - факты отключений трансформаторов"), QStringLiteral(" - были отключены трансформаторы"),
         QStringLiteral(" - отключены трансформаторы")},
        {QStringLiteral(" - факты отключений секций, систем шин"),
         QStringLiteral(" - были отключены секции, системы шин"), QStringLiteral(" - отключены секции, системы шин")},
    };
    // Column 0 is InInterval, 1 is NotOnInInterval, and any other mode is 2. Example: species 4
    // with NotOnNow gives kind 1, column 2, the transformers' "отключены" ending.
    const int column = mode == SelectionMode::InInterval ? 0 : mode == SelectionMode::NotOnInInterval ? 1 : 2;
    return texts[kind][column];
}

Qt::GlobalColor TitleColour(int species)
{
    // There is no range check: species 2, 3 and 5 and any invalid code all fall to maroon.
    switch (species) {
        case 0:
            return Qt::darkGreen;  // (0, 128, 0)
        case 1:
        case 4:
            return Qt::darkBlue;  // navy (0, 0, 128)
        default:
            return Qt::darkRed;  // maroon (128, 0, 0)
    }
}

QString EntryFormCaption(int species, EntryFormPurpose purpose)
{
    // An invalid species gives an empty caption before the purpose is looked at.
    if (!IsValidSpecies(species)) return {};
    switch (purpose) {
        case EntryFormPurpose::Change:
            return QStringLiteral("Редактирование данных: ") + entryFormSubject(species);
        case EntryFormPurpose::Add:
            return QStringLiteral("Новая запись: ") + entryFormSubject(species);
        case EntryFormPurpose::Mail:
            return QStringLiteral("Отключения по почте: ") + entryFormSubject(species);
    }
    // Reached only for a purpose value outside the three enumerators, such as one cast from an
    // integer.
    return {};
}
