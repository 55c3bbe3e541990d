// srv MAIN RESERVE: both servers' state rows side by side, with what each
// holds in its catch-up journal, and whether the rows conflict.
#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "admin/srv_row.h"
#include "db/mirror_journal.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <optional>

namespace {

// What readFacts gathers from one server. When failure is set, row and pending may still hold
// their defaults.
struct ServerFacts {
    QString name;
    std::optional<SrvRow> row;  // nothing: the table has no row
    QString failure;            // the server could not be read
    qint64 pending = -1;        // journal rows; -1 when unknown
};

// Errors from opening or reading become facts.failure instead of exceptions, so one unreadable
// server still lets the other be shown.
ServerFacts readFacts(const AdminArguments& args, const QString& connectId)
{
    ServerFacts facts;
    facts.name = describeDatabase(connectId);
    try {
        DbSession session;
        openRegisterDatabase(session, args, connectId);
        SrvRow row;
        if (readSrvRow(session, row)) facts.row = row;
        // pending stays -1 when the journal tables cannot be made ready, and is then shown as '?'.
        if (mirror_journal::ensureTables(session)) facts.pending = mirror_journal::pendingCount(session);
    } catch (const AdminFailure& error) {
        facts.failure = error.message();
    } catch (const std::exception& error) {
        facts.failure = QString::fromUtf8(error.what());
    }
    return facts;
}

// Codes 0 to 2 are shown with their meaning; any other number is shown bare, for example 7 as '7'.
QString modeText(int mode)
{
    switch (mode) {
        case 0:
            return QStringLiteral("0 main");
        case 1:
            return QStringLiteral("1 reserve");
        case 2:
            return QStringLiteral("2 autonomous");
        default:
            return QString::number(mode);
    }
}

// A failure wins over a row: a server that failed after its row was read still shows 'unreadable'.
QString cell(const ServerFacts& facts, const std::function<QString(const SrvRow&)>& value)
{
    if (!facts.failure.isEmpty()) return QStringLiteral("unreadable");
    if (!facts.row) return QStringLiteral("no row");
    return value(*facts.row);
}

int runSrvShow(const AdminArguments& args)
{
    // value() gives an empty id when fewer than two operands are given.
    const ServerFacts first = readFacts(args, args.operands().value(0));
    const ServerFacts second = readFacts(args, args.operands().value(1));
    // The left column is at least 24 wide and two wider than the first server's name: a
    // 30-character name gives 32, so the right column lines up.
    const int width = std::max<int>({24, int(first.name.size()) + 2});
    auto line = [width](const QString& label, const QString& left, const QString& right) {
        printResultLine(label.leftJustified(10) + left.leftJustified(width) + right);
    };
    line(QString(), first.name, second.name);
    line(QStringLiteral("MAIN"), cell(first, [](const SrvRow& r) { return modeText(r.main); }),
         cell(second, [](const SrvRow& r) { return modeText(r.main); }));
    line(QStringLiteral("SECOND"), cell(first, [](const SrvRow& r) { return modeText(r.second); }),
         cell(second, [](const SrvRow& r) { return modeText(r.second); }));
    line(QStringLiteral("RO"), cell(first, [](const SrvRow& r) { return QString::number(r.ro); }),
         cell(second, [](const SrvRow& r) { return QString::number(r.ro); }));
    auto pending = [](const ServerFacts& f) {
        return f.pending < 0 ? QStringLiteral("?") : QString::number(f.pending);
    };
    line(QStringLiteral("journal"), pending(first), pending(second));
    // Failures are printed after the table, one line for each unreadable server.
    for (const ServerFacts* facts : {&first, &second})
        if (!facts->failure.isEmpty()) printResultLine(QStringLiteral("%1: %2").arg(facts->name, facts->failure));

    // Both rows saying main is checked even when a failure was found; this case takes precedence
    // and exits with 3.
    if (first.row && second.row && first.row->main == 0 && second.row->main == 0) {
        printResultLine(
            QStringLiteral("CONFLICT: both rows say main; the program makes no changes on either until "
                           "one of them is set to reserve (outage-admin srv set DATABASE --main 1 --second 0)"));
        return 3;
    }
    // Exits with 1 when either server could not be read, and with 0 when both were.
    return first.failure.isEmpty() && second.failure.isEmpty() ? 0 : 1;
}

}  // namespace

AdminCommand srvShowCommand()
{
    return AdminCommand{{"srv"},
                        "DATABASE PARTNER",
                        "Show the SRV rows of both servers side by side and the changes each keeps for the other; "
                        "exit code 3 when both say main.",
                        withDatabaseOptions({}),
                        runSrvShow};
}
