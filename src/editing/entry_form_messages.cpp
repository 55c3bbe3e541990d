/*
 * Builds the entry form's message texts and checks the required fields before a save. Failure
 * texts join DbFailureCause's sentence for the kind with a fixed statement. For a save, they add
 * an instruction chosen by that kind.
 */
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

// The mark sits between the fixed text and one trailing space, so a mark "WS7" gives " Запись
// занята: WS7 ".
QString BusyStatusText(const QString& mark) { return QStringLiteral(" Запись занята: ") + mark + QLatin1Char(' '); }

QString SaveFailureText(DbFailureKind kind)
{
    QString whatToDo;
    // ReadOnly returns kServerReadOnlyText whole, without the cause or the not-saved line. Every
    // other kind gets the cause, then the fixed line, then its own instruction. Constraint and
    // Other share one instruction.
    switch (kind) {
        case DbFailureKind::ReadOnly:
            return kServerReadOnlyText;
        case DbFailureKind::ConnectionLost:
            whatToDo = QStringLiteral("Когда связь восстановится, нажмите «Сохранить» ещё раз.");
            break;
        case DbFailureKind::Timeout:
            whatToDo = QStringLiteral("Нажмите «Сохранить» ещё раз немного позже.");
            break;
        case DbFailureKind::BadValue:
            whatToDo = QStringLiteral("Исправьте значение и нажмите «Сохранить» ещё раз.");
            break;
        case DbFailureKind::NoPermission:
            whatToDo = QStringLiteral("Обратитесь к администратору.");
            break;
        case DbFailureKind::Constraint:
        case DbFailureKind::Other:
            whatToDo = QStringLiteral(
                "Проверьте введённое и нажмите «Сохранить» ещё раз; если ошибка повторится, обратитесь к "
                "администратору.");
            break;
    }
    return DbFailureCause(kind) + QStringLiteral("\nЗапись не сохранена, всё введённое осталось в форме.\n") + whatToDo;
}

QString MarkReleaseFailureText(DbFailureKind kind)
{
    // Every kind gets the same closing line; only the cause changes.
    return DbFailureCause(kind) + QStringLiteral("\nПризнак занятости записи не снят. Попробуйте ещё раз позже.");
}

QString UnknownGroupText(const QString& name)
{
    return QStringLiteral("Группа РЭС «") + name + QStringLiteral("» не найдена. Запись не сохранена");
}

QString UnknownResText(const QString& name)
{
    return QStringLiteral("РЭС «") + name + QStringLiteral("» не найден. Запись не сохранена");
}

// Species 2 needs only a group. Species 0, 1 and 4 need a group and then a RES; the group is
// checked first, so only one message is returned. Any other value, 3, 5 or out of range, passes.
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
