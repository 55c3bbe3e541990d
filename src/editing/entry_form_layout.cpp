/*
 * Maps a species to the entry form's label texts and to which lower columns and lists are usable.
 * Each case returns an aggregate in EntryFormLayout's field order, built from a few shared label
 * texts.
 */
#include "editing/entry_form_layout.h"

EntryFormLayout EntryFormLayoutFor(int species)
{
    const QString region = kRegionLabel;
    const QString line = QStringLiteral("Наименов. ВЛ");
    const QString lineProtection = QStringLiteral("Подстанция Защита");
    const QString lineInspection = QStringLiteral("Рез-т осм. Прич.откл.");
    const QString transformer = QStringLiteral("Подстанция Трансформатор");
    const QString apparatus = QStringLiteral("Отключенные аппараты");
    const QString protection = QStringLiteral("Защита");
    const QString res = QStringLiteral("РЭС");

    // Each aggregate reads label21, label22, label1, label24, label12, then panel24, panel25,
    // groupList, resList. Species 2 puts the fault place over RichEdit4, shows "ЭС" beside Edit1
    // and turns the RES list off. Species 3 and 5 leave label12 empty, and species 5 also turns
    // both lists off.
    switch (species) {
        case 1:
            return {line, lineProtection, lineInspection, region, res, false, false, true, true};
        case 2:
            return {
                line,  lineProtection, lineInspection, QStringLiteral("Место повреждения"), QStringLiteral("ЭС"), false,
                false, true,           false};
        case 3:
            return {transformer, apparatus, protection, region, QString(), false, true, true, true};
        case 4:
            return {transformer, apparatus, protection, region, res, false, true, true, true};
        case 5:
            return {QStringLiteral("Подстанция"),
                    QStringLiteral(" Оборудование  (что откл.)"),
                    protection,
                    region,
                    QString(),
                    false,
                    true,
                    false,
                    false};
        // Species 0 and every value outside 1 to 5, negatives included, come here; it is the only
        // layout that keeps RichEdit4's column usable.
        default:
            return {QStringLiteral("Подстанция"),
                    QStringLiteral("Количество РП, ТП"),
                    QStringLiteral("Яч. № Фидер"),
                    region,
                    res,
                    true,
                    true,
                    true,
                    true};
    }
}
