/*
 * Works out how many changes the server about to become main lacks, read from the other server
 * named by --other, and turns that into a refusal or a printed line. ReadLackedChanges opens the
 * other register database, makes sure its catch-up journal tables can be read, and adds the
 * pending and set-aside counts. It keeps any failure as text instead of throwing it.
 * CheckBeforeBecomingMain then throws AdminFailure when --other is missing, when the other server
 * is unreadable, or when the count is above zero. With --force it prints the same text and goes on
 * instead.
 */
#include "admin/srv_lacked_changes.h"

#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "db/mirror_journal.h"
#include "platform/sql/db_session.h"

#include <optional>

namespace {

// Filled by ReadLackedChanges: count is set only after a full read; otherwise failure holds the
// reason.
struct LackedChanges {
    std::optional<qint64> count;  // nothing: the other server could not be read
    QString otherName;            // as the operator knows it
    QString failure;              // why it could not be read
};

LackedChanges ReadLackedChanges(const AdminArguments& args, const QString& otherConnectId)
{
    LackedChanges lacked;
    lacked.otherName = describeDatabase(otherConnectId);
    try {
        DbSession other;
        openRegisterDatabase(other, args, otherConnectId);
        if (!mirror_journal::ensureTables(other)) {
            lacked.failure = QStringLiteral("its catch-up journal cannot be read");
            return lacked;
        }
        // The server lacks both kinds, so they are added: for example, 3 pending and 2 set aside
        // give 5.
        lacked.count = mirror_journal::pendingCount(other) + mirror_journal::setAsideCount(other);
    } catch (const AdminFailure& error) {
        // Caught here instead of passed on, so the caller can still go on under --force.
        lacked.failure = error.message();
    } catch (const std::exception& error) {
        lacked.failure = QString::fromUtf8(error.what());
    }
    return lacked;
}

}  // namespace

void CheckBeforeBecomingMain(const AdminArguments& args, const QString& command)
{
    const bool force = args.has(QStringLiteral("force"));
    const QString target = describeDatabase(args.operand());
    if (!args.has(QStringLiteral("other"))) {
        const QString text =
            QStringLiteral("%1: how many changes %2 lacks is not known: name the other server with --other").arg(command, target);
        if (!force) throw AdminFailure(text + QStringLiteral(", or give --force; nothing changed"));
        printResultLine(text + QStringLiteral(" (--force: going on)"));
        return;
    }
    const LackedChanges lacked = ReadLackedChanges(args, args.text(QStringLiteral("other")));
    if (!lacked.count) {
        const QString text = QStringLiteral("%1: %2 cannot be read (%3), so what %4 lacks is not known")
                                 .arg(command, lacked.otherName, lacked.failure, target);
        if (!force) throw AdminFailure(text + QStringLiteral("; give --force to go on; nothing changed"));
        printResultLine(text + QStringLiteral(" (--force: going on)"));
        return;
    }
    const QString text = QStringLiteral("%1: %2 lacks %3 change(s) that %4 holds in its catch-up journal or set aside")
                             .arg(command, target)
                             .arg(*lacked.count)
                             .arg(lacked.otherName);
    // A count of zero passes without --force and prints the line with no suffix.
    if (*lacked.count > 0 && !force)
        throw AdminFailure(text + QStringLiteral(
                                      "; let the workstations catch it up (or outage-admin sync), or give --force; "
                                      "nothing changed"));
    printResultLine(text + (*lacked.count > 0 ? QStringLiteral(" (--force: going on)") : QString()));
}
