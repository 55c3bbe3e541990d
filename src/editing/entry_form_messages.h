#pragma once
// The texts the entry form shows while an outage is opened, saved and closed,
// and the check of the required fields before saving.

#include "db/db_failure.h"
#include "db/server_read_only_text.h"  // kServerReadOnlyText: nothing saved, the form stays open
#include "editing/work_record.h"

#include <QString>
#include <optional>

// Status box texts: a free outage taken for change, and a busy one.
inline const QString kStatusEditing = QStringLiteral(" Внесение изменений в запись об отключении ");
QString BusyStatusText(const QString& mark);  // " Запись занята: " + mark + " "

// The refusal of a save whose busy mark is no longer this workstation's.
extern const QString kBusyRefusalText;
inline const QString kNoDateText = QStringLiteral("Вы забыли указать дату отключения. Запись не сохранена");
inline const QString kSaveQuestion = QStringLiteral("Вы уверены, что хотите сохранить эту запись?");
inline const QString kNoGroupText = QStringLiteral("Вы забыли указать группу РЭС. Запись не сохранена");
inline const QString kNoResText = QStringLiteral("Вы забыли указать РЭС. Запись не сохранена");
inline const QString kWriteErrorText = QStringLiteral("Ошибка записи.");
// A change whose outage was deleted (or is gone) while it was being edited.
inline const QString kOutageMissingText =
    QStringLiteral("Запись об отключении удалена или не найдена.\nИзменения не сохранены.");
inline const QString kNoIdentifierText = QStringLiteral("Сбой при обращении к серверу!\nПопробуйте еще раз!");
// An outage that could not be read is not opened in any form.
inline const QString kOutageReadFailedText =
    QStringLiteral("Не удалось прочитать запись об отключении с сервера.\nПопробуйте еще раз.");
inline const QString kCloseReminderCaption = QStringLiteral("Напоминание");
inline const QString kCloseReminderText = QStringLiteral("Вы не забыли сохранить запись?");
inline const QString kMarkFailureText =
    QStringLiteral("Неудачная попытка снять признак занятости записи.\n            Обратитесь к программисту.");

// Message captions of the system.
inline const QString kWarningCaption = QStringLiteral("Предупреждение");
inline const QString kErrorCaption = QStringLiteral("Ошибка");

// A save that a database failure stopped: what happened, that nothing was
// stored and everything typed stays in the form, and what to do now.
QString SaveFailureText(DbFailureKind kind);
// A forced release of a busy mark that a database failure stopped.
QString MarkReleaseFailureText(DbFailureKind kind);

// A save refused because no structure row bears the group or RES name given.
QString UnknownGroupText(const QString& name);  // "Группа РЭС «…» не найдена. Запись не сохранена"
QString UnknownResText(const QString& name);  // "РЭС «…» не найден. Запись не сохранена"

// The check of group and RES by the species the form is laid out for: the
// message that stops the save, or nothing.  Species 3 and 5 need neither.
std::optional<QString> MissingFieldMessage(int formSpecies, const Undersupply& record);
