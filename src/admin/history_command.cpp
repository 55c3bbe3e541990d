// history DATABASE: the changes the database recorded, as CSV (one line per
// changed column), optionally of one outage, one login or a span of days;
// --verify walks the history's hash chain instead.
#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "db/history_changes.h"
#include "db/history_rows.h"
#include "db/history_verify.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

namespace {

// Exit code of --verify when the chain is broken.
constexpr int kBrokenChain = 3;

// Leaves a field bare unless it holds a comma, quote, CR or LF. Otherwise the field is wrapped in
// quotes with inner quotes doubled, so 5,5 becomes "5,5" and He said "no" becomes "He said
// ""no""".
QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QDate dayOption(const AdminArguments& args, const QString& option)
{
    // The text must match DD.MM.YYYY and name a real day; anything else is a usage error that
    // quotes the option and the text given.
    const QDate day = QDate::fromString(args.text(option), QStringLiteral("dd.MM.yyyy"));
    if (!day.isValid())
        throw AdminUsageError(
            QStringLiteral("--%1 must be a date DD.MM.YYYY, not '%2'").arg(option, args.text(option)));
    return day;
}

// What the "outage" column says: the outage's number, or for a change of
// another table that table and the row's key.
QString rowName(const HistoryRow& row)
{
    // Only a KESTRUNS key that parses as a one-element JSON array is shortened to its number.
    // Unparseable keys, longer keys and other tables fall back to the table name and the raw key.
    if (row.table == QLatin1String("KESTRUNS")) {
        const QJsonArray key = QJsonDocument::fromJson(row.rowKey.toUtf8()).array();
        if (key.size() == 1) return QString::number(key.at(0).toInteger());
    }
    return row.table + QLatin1Char(' ') + row.rowKey;
}

HistoryFilter filterOptions(const AdminArguments& args)
{
    HistoryFilter filter;
    // Outage numbers are limited to 1 to 2147483647, the positive range of a 32-bit int.
    if (args.has(QStringLiteral("id"))) filter.outageId = args.integer(QStringLiteral("id"), 1, 2147483647);
    filter.login = args.text(QStringLiteral("login"));
    // Days are the local calendar's; the history keeps UTC.
    if (args.has(QStringLiteral("from")))
        filter.fromUtc = HistoryUtcText(QDateTime(dayOption(args, QStringLiteral("from")), QTime(0, 0)));
    if (args.has(QStringLiteral("to")))
        filter.toUtc = HistoryUtcText(QDateTime(dayOption(args, QStringLiteral("to")), QTime(23, 59, 59)));
    // Applies only when both bounds are given, and compares the UTC texts.
    if (!filter.fromUtc.isEmpty() && !filter.toUtc.isEmpty() && filter.toUtc < filter.fromUtc)
        throw AdminUsageError(QStringLiteral("--to must not lie before --from"));
    return filter;
}

int runVerify(DbSession& session, const QString& database)
{
    const HistoryVerdict verdict = VerifyHistory(session);
    // The exit code is 0 for an intact chain; otherwise it is kBrokenChain, with the problem the
    // walk reported.
    if (verdict.intact) {
        printResultLine(QStringLiteral("history of %1 intact: %2 rows").arg(database).arg(verdict.rows));
        return 0;
    }
    printResultLine(QStringLiteral("history of %1 BROKEN: %2").arg(database, verdict.problem));
    return kBrokenChain;
}

int runHistory(const AdminArguments& args)
{
    const bool verify = args.has(QStringLiteral("verify"));
    // Usage errors, from this check or from filterOptions, are raised before the database is
    // opened.
    if (verify &&
        (args.has(QStringLiteral("id")) || args.has(QStringLiteral("from")) || args.has(QStringLiteral("to")) ||
         args.has(QStringLiteral("login")) || args.has(QStringLiteral("csv"))))
        throw AdminUsageError(QStringLiteral("--verify walks the whole history and takes no other option"));
    const HistoryFilter filter = verify ? HistoryFilter{} : filterOptions(args);
    DbSession session;
    openRegisterDatabase(session, args);
    const QString database = describeDatabase(args.operand());
    if (!HistoryPresent(session))
        throw AdminFailure(QStringLiteral("%1 keeps no history yet; add it with 'outage-admin upgrade'").arg(database));
    if (verify) return runVerify(session, database);

    const QString path = args.text(QStringLiteral("csv"));
    QFile file(path);
    // With --csv the file is created or truncated; without it the same QFile wraps the standard
    // output, so the writer below needs only one path.
    if (!path.isEmpty() && !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AdminFailure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    if (path.isEmpty() && !file.open(stdout, QIODevice::WriteOnly))
        throw AdminFailure(QStringLiteral("cannot write to the standard output"));
    const auto line = [&file](const QStringList& fields) {
        QStringList quoted;
        for (const QString& field : fields) quoted << csvField(field);
        // Each record ends in CR LF and is written as UTF-8.
        file.write((quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8());
    };
    line({QStringLiteral("time"), QStringLiteral("login"), QStringLiteral("workstation"), QStringLiteral("operation"),
          QStringLiteral("outage"), QStringLiteral("column"), QStringLiteral("old"), QStringLiteral("new")});
    // Counts history rows, not CSV lines: one row yields a line for each changed column it
    // records.
    qint64 versions = 0;
    ForEachHistoryRow(session, filter, [&](const HistoryRow& row) {
        ++versions;
        const QString time = HistoryLocalTimeText(row.changedAt);
        for (const HistoryColumnChange& change : HistoryColumnChanges(row.changes))
            line({time, row.login.value_or(QString()), row.workstation.value_or(QString()), row.operation, rowName(row),
                  change.column, change.oldText, change.newText});
        return true;
    });
    file.close();
    // The summary is printed only when the CSV went to a file, so the standard output holds
    // nothing but CSV.
    if (!path.isEmpty()) printResultLine(QStringLiteral("history: %1 changes written to %2").arg(versions).arg(path));
    return 0;
}

}  // namespace

AdminCommand historyCommand()
{
    return AdminCommand{
        {"history"},
        "DATABASE",
        "List the changes the database recorded (time, login, workstation, operation, outage, column, old, new) as "
        "CSV, or with --verify check that no history row was altered, inserted or removed (exit code 3 if one was).",
        withDatabaseOptions({
            {"id", "N", false, "only the changes of outage N"},
            {"from", "DD.MM.YYYY", false, "only changes made on or after this day (local time)"},
            {"to", "DD.MM.YYYY", false, "only changes made on or before this day (local time)"},
            {"login", "LOGIN", false, "only changes made by this login (as the history names it)"},
            {"csv", "FILE", false, "write the CSV to FILE instead of the standard output"},
            {"verify", {}, false, "walk the hash chain and name the first row altered, inserted or removed"},
        }),
        runHistory};
}
