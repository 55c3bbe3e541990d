/*
 * An outage is restored to a historic version in steps. Restores by a lower access level, to a
 * read-only server, or to a missing or deleted version are refused first. Then the busy mark is
 * taken under the computer name, the version's values are saved through SaveOutage, and the mark
 * is released. Each outcome becomes a RestoreStatus, and RestoreResultText turns it into the
 * Russian message. A database failure comes from the DbFailureCapture whenever the helper that
 * failed returns none.
 */
#include "editing/restore_version.h"

#include "access/access_levels.h"
#include "db/oracle_base.h"
#include "db/outage_versions.h"
#include "db/server_read_only_text.h"
#include "editing/busy_marks.h"
#include "editing/entry_form_messages.h"
#include "editing/save_outage.h"
#include "editing/workstation.h"
#include "platform/sql/db_error.h"

namespace {

// The record a save writes for the version.  The structure identifiers are
// the version's own, kept as "the ones read with the outage" so that no name
// is looked up (a group renamed since still gets its identifier back).
Undersupply RecordOf(const OutageValues& version)
{
    Undersupply record;
    record.Species = version.species;
    // The off date is the date part of the off moment, while both on fields take the whole on
    // moment. The save joins the date part of the date field with the time part of the time field,
    // so each pair rebuilds its stored moment.
    record.DateOff = day_date::datePart(version.off);
    record.TimeOff = version.off;
    record.DateOn = version.on;
    record.TimeOn = version.on;
    record.PodstText = version.podst;
    record.RpTpText = version.rpTp;
    record.FiderText = version.fider;
    record.RegionText = version.region;
    record.ReasonText = version.reason;
    record.PowerNotGiven = version.power;
    record.Stored.outageId = version.id;
    record.Stored.groupId = version.groupId;
    record.Stored.resId = version.resId;
    return record;
}

RestoreResult Failed(std::optional<DbFailure> failure) { return {RestoreStatus::Failed, {}, std::move(failure)}; }

}  // namespace

RestoreResult RestoreOutageVersion(const Workstation& station, int outageId, qint64 seq)
{
    if (!MayRestoreVersions(station.AccessLevel())) return {RestoreStatus::NotAllowed};
    if (!station.mainWritable()) return {RestoreStatus::ServerReadOnly};
    TFOracleBase& base = station.module();

    std::optional<OutageValues> version;
    try {
        // OutageVersionValues reports a database error by throwing; here the error becomes a
        // Failed result.
        version = OutageVersionValues(base.ADatabase, outageId, seq);
    } catch (const DbError& error) {
        return Failed(DbFailure::from(error));
    }
    if (!version) return {RestoreStatus::NoVersion};
    if (version->delProp != 0) return {RestoreStatus::DeletedVersion};

    // The capture keeps the first failure that the busy-mark helpers record, because they report
    // failure only by an empty or Failed result.
    DbFailureCapture capture;
    const QString mark = station.ComputerName();
    // The mark read before the take decides below whether the mark is freed after the save. A mark
    // that cannot be read stops the restore before anything is taken.
    const std::optional<QString> markBefore = ReadBusyMarkNow(outageId, &base);
    if (!markBefore) return Failed(capture.first());
    const BusyMarkTake take = TakeBusyMark(outageId, mark, &base);
    switch (take.result) {
        case MarkTake::Taken:
            break;
        case MarkTake::Busy:
            return {RestoreStatus::Busy, take.holder};
        case MarkTake::Missing:
            return {RestoreStatus::Missing};
        case MarkTake::Failed:
            return Failed(capture.first());
    }
    // The save gets the same mark string, since its update changes the row only while that mark
    // stands in it.
    const SaveOutageResult saved = SaveOutage(outageId, RecordOf(*version), mark, &base);
    // A mark this workstation held already (an outage left open) stays.
    if (*markBefore != mark) FreeOwnBusyMark(outageId, mark, &base);
    switch (saved.status) {
        case SaveStatus::Saved:
            return {RestoreStatus::Restored};
        case SaveStatus::ServerReadOnly:
            return {RestoreStatus::ServerReadOnly};
        case SaveStatus::MarkLost:
            return {RestoreStatus::Busy, saved.detail};
        case SaveStatus::Missing:
            return {RestoreStatus::Missing};
        default:
            // Any other save status counts as Failed. The save's own failure is preferred to the
            // captured one.
            return Failed(saved.failure ? saved.failure : capture.first());
    }
}

QString RestoreResultText(const RestoreResult& result)
{
    switch (result.status) {
        case RestoreStatus::Restored:
            return QStringLiteral(
                "Запись восстановлена в выбранной версии. Восстановление записано в историю как "
                "новое изменение.");
        case RestoreStatus::NotAllowed:
            return QStringLiteral("Восстанавливать прежние версии записей может только администратор.");
        case RestoreStatus::ServerReadOnly:
            return kServerReadOnlyText;
        case RestoreStatus::NoVersion:
            return QStringLiteral("Эта версия записи не найдена в истории. Запись не изменена.");
        case RestoreStatus::DeletedVersion:
            return QStringLiteral("Эта версия — удаление записи; её нельзя восстановить. Запись не изменена.");
        case RestoreStatus::Missing:
            return kOutageMissingText;
        case RestoreStatus::Busy:
            return result.holder.isEmpty()
                       ? QStringLiteral("Запись сейчас редактируется на другом рабочем месте. Запись не изменена.")
                       : QStringLiteral("Запись сейчас редактируется на рабочем месте %1. Запись не изменена.")
                             .arg(result.holder);
        case RestoreStatus::Failed:
            break;
    }
    // Without a failure the cause is that of DbFailureKind::Other. Every Failed text ends by
    // saying the record was not changed.
    const DbFailureKind kind = result.failure ? ClassifyDbFailure(result.failure->sqlState) : DbFailureKind::Other;
    return DbFailureCause(kind) + QStringLiteral(" Запись не изменена.");
}
