#include "editing/entry_form_messages.h"

const QString kBusyRefusalText = QStringLiteral(
    "Внимание! Ваши изменения не сохранены.\n"
    "Возможно Вы слишком долго задерживали\n"
    "запись об отключении в редакторе, в связи\n"
    "с чем запись о данном отключении разбло-\n"
    "кировал другой пользователь и быть мо-\n"
    "жет внес в нее свои изменения.\n"
    "Закройте форму, еще раз войдите в режим\n"
    "редактирования, данного отключения, внима-\n"
    "тельно прочитайте текст, внесите нужные\n"
    "изменения и попытайтесь их сохранить.");

QString BusyStatusText(const QString& mark) { return QStringLiteral(" Запись занята: ") + mark + QLatin1Char(' '); }

QString UnknownGroupText(const QString& name)
{
    return QStringLiteral("Группа РЭС «") + name + QStringLiteral("» не найдена. Запись не сохранена");
}

QString UnknownResText(const QString& name)
{
    return QStringLiteral("РЭС «") + name + QStringLiteral("» не найден. Запись не сохранена");
}

std::optional<QString> MissingFieldMessage(int formSpecies, const Undersupply& record)
{
    switch (formSpecies) {
        case 2:
            if (record.ResGroupName.isEmpty()) return kNoGroupText;
            return std::nullopt;
        case 0:
        case 1:
        case 4:
            if (record.ResGroupName.isEmpty()) return kNoGroupText;
            if (record.ResName.isEmpty()) return kNoResText;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}
