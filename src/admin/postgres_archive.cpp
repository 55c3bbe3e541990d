/*
 * Runs the PostgreSQL client programs as child processes to dump, count and restore custom-format
 * archives. postgresClientProgram chooses a pg_dump or pg_restore whose major version suits the
 * server, taken from versioned install directories or else from the PATH. dumpDatabase and
 * restoreArchive run that program with the target's environment and connection string.
 * readArchiveCounts streams a data-only script from the newest pg_restore and counts rows per
 * table. A failed run throws AdminFailure with the program's last error lines.
 */
#include "admin/postgres_archive.h"

#include "admin/admin_command.h"
#include "admin/postgres_link.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <map>

namespace {

struct InstalledProgram {
    int major = 0;
    QString path;
};

// "pg_dump (PostgreSQL) 15.5 (Debian 15.5-0+deb12u1)" -> 15.
int programMajorVersion(const QString& path)
{
    QProcess process;
    process.start(path, {QStringLiteral("--version")});
    // A program that does not finish within 30 seconds, or prints no "(PostgreSQL) N", yields 0,
    // because an empty capture converts to 0.
    if (!process.waitForFinished(30000)) return 0;
    static const QRegularExpression version(QStringLiteral("\\(PostgreSQL\\) (\\d+)"));
    return version.match(QString::fromUtf8(process.readAllStandardOutput())).captured(1).toInt();
}

std::vector<InstalledProgram> installedPrograms(const QString& name)
{
    std::vector<InstalledProgram> found;
    // Debian keeps every installed major version apart.
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& version : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path = versions.filePath(version + QStringLiteral("/bin/") + name);
        // Directory names that are not positive numbers are skipped.
        if (version.toInt() > 0 && QFileInfo(path).isExecutable()) found.push_back({version.toInt(), path});
    }
    // The PATH is searched only when no versioned directory holds the program, and that program's
    // version comes from --version.
    if (found.empty()) {
        const QString inPath = QStandardPaths::findExecutable(name);
        if (!inPath.isEmpty()) found.push_back({programMajorVersion(inPath), inPath});
    }
    return found;
}

// The last lines a program wrote to its error output, in one line.
QString lastLines(const QByteArray& errors)
{
    QStringList lines = QString::fromUtf8(errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Keeps at most the last three non-empty lines, joined by spaces with runs of whitespace
    // collapsed.
    if (lines.size() > 3) lines = lines.mid(lines.size() - 3);
    return lines.join(QLatin1Char(' ')).simplified();
}

void startProgram(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.start(program, arguments);
    if (!process.waitForStarted()) throw AdminFailure(QStringLiteral("cannot start %1").arg(program));
}

void requireSuccess(QProcess& process, const QString& program, const QString& what)
{
    const QString name = QFileInfo(program).fileName();
    // A crash counts as failure, as does a non-zero exit. With no error output the exit code is
    // the reason, giving for example "cannot back up: pg_dump failed: exit status 1".
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QString reason = lastLines(process.readAllStandardError());
        if (reason.isEmpty()) reason = QStringLiteral("exit status %1").arg(process.exitCode());
        throw AdminFailure(QStringLiteral("%1: %2 failed: %3").arg(what, name, reason));
    }
}

// A table of a "COPY schema.table (columns) FROM stdin;" line, without the
// quotes pg_dump puts around names that need them.
QString copiedTable(const QByteArray& line)
{
    // Skips the five characters of "COPY " and reads up to the first space or '(' outside quotes;
    // a doubled quote inside quotes becomes one, so public."My ""T""" (a) gives public.My "T".
    QString rest = QString::fromUtf8(line.mid(5)).trimmed();
    QString name;
    bool quoted = false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < rest.size() && rest[i + 1] == QLatin1Char('"')) {
                name += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('('))) {
            break;
        } else {
            name += c;
        }
    }
    return name;
}

}  // namespace

bool isPostgresArchive(const QString& path)
{
    QFile file(path);
    // Custom-format archives begin with the five bytes PGDMP, and a file that cannot be opened
    // does not count as one.
    return file.open(QIODevice::ReadOnly) && file.read(5) == QByteArrayLiteral("PGDMP");
}

QString postgresClientProgram(const QString& name, int serverMajor)
{
    std::vector<InstalledProgram> found = installedPrograms(name);
    if (found.empty())
        throw AdminFailure(
            QStringLiteral("%1 not found: install the package postgresql-client-%2").arg(name).arg(serverMajor));
    // The programs are sorted by major version: an exact match wins, otherwise the newest, if it
    // is newer than the server. With 13 and 16 installed, server 15 gets 16, but for server 17 the
    // error names 16.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.major < b.major; });
    for (const InstalledProgram& program : found)
        if (program.major == serverMajor) return program.path;
    if (found.back().major > serverMajor) return found.back().path;
    throw AdminFailure(QStringLiteral("%1 of PostgreSQL %2 is too old for the server's PostgreSQL %3: "
                                      "install the package postgresql-client-%3")
                           .arg(name)
                           .arg(found.back().major)
                           .arg(serverMajor));
}

void dumpDatabase(const PostgresTarget& target, int serverMajor, const QString& snapshot, const QString& archivePath)
{
    const QString program = postgresClientProgram(QStringLiteral("pg_dump"), serverMajor);
    QProcess process;
    process.setProcessEnvironment(target.programEnvironment());
    // Standard output goes to the null device, --no-password keeps pg_dump from prompting, and the
    // wait below has no time limit.
    process.setStandardOutputFile(QProcess::nullDevice());
    startProgram(process, program,
                 {QStringLiteral("--format=custom"), QStringLiteral("--file=") + archivePath,
                  QStringLiteral("--snapshot=") + snapshot, QStringLiteral("--no-password"),
                  QStringLiteral("--dbname=") + target.conninfoWithoutPassword()});
    process.waitForFinished(-1);
    requireSuccess(process, program, QStringLiteral("cannot back up"));
}

TableCounts readArchiveCounts(const QString& archivePath)
{
    std::vector<InstalledProgram> found = installedPrograms(QStringLiteral("pg_restore"));
    if (found.empty())
        throw AdminFailure(QStringLiteral("pg_restore not found: install the package postgresql-client"));
    // The newest reads the archives of every older pg_dump.
    const QString program = std::max_element(found.begin(), found.end(), [](const auto& a, const auto& b) {
                                return a.major < b.major;
                            })->path;
    QProcess process;
    startProgram(process, program,
                 {QStringLiteral("--data-only"), QStringLiteral("--file=-"), QStringLiteral("--"), archivePath});

    // The data of each table comes as COPY text: one line per row (line
    // breaks within values are written as \n) up to a line "\.".
    std::map<QString, qint64> rows;
    QString table;
    bool inCopy = false;
    QByteArray line;
    const auto readLines = [&] {
        while (process.canReadLine()) {
            line = process.readLine();
            if (inCopy) {
                if (line == "\\.\n")
                    inCopy = false;
                else
                    ++rows[table];
            } else if (line.startsWith("COPY ") && line.endsWith("FROM stdin;\n")) {
                table = copiedTable(line);
                // Creates the entry at zero, so a table without rows still appears in the counts.
                rows[table];
                inCopy = true;
            }
        }
    };
    while (process.waitForReadyRead(-1)) readLines();
    process.waitForFinished(-1);
    // One more pass after the process ends takes the lines that arrived with or after the last
    // ready-read signal.
    readLines();
    // Ending still inside a COPY block means the script stopped before a table's closing line;
    // this is checked before the exit status.
    if (inCopy) throw AdminFailure(QStringLiteral("'%1' ends inside the rows of %2").arg(archivePath, table));
    requireSuccess(process, program, QStringLiteral("cannot read '%1'").arg(archivePath));

    TableCounts counts;
    for (const auto& [name, count] : rows) counts.push_back({name, count});
    sortTableCounts(counts);
    return counts;
}

void restoreArchive(const PostgresTarget& target, int serverMajor, const QString& archivePath, bool replacing)
{
    const QString program = postgresClientProgram(QStringLiteral("pg_restore"), serverMajor);
    // One transaction that stops at the first error means a failed restore leaves the database as
    // it was.
    QStringList arguments{QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
                          QStringLiteral("--no-password"),
                          QStringLiteral("--dbname=") + target.conninfoWithoutPassword()};
    // --clean with --if-exists drops the archive's objects before recreating them, without failing
    // on objects that do not exist.
    if (replacing) arguments << QStringLiteral("--clean") << QStringLiteral("--if-exists");
    arguments << QStringLiteral("--") << archivePath;
    // Any PGOPTIONS already set is kept and the 60-second lock timeout appended; trimming removes
    // the leading space when there was nothing before it.
    QProcessEnvironment environment = target.programEnvironment();
    // Tables to replace may be in use by workstations: the restore gives up
    // rather than wait for them without end.
    if (replacing)
        environment.insert(
            QStringLiteral("PGOPTIONS"),
            (environment.value(QStringLiteral("PGOPTIONS")) + QStringLiteral(" -c lock_timeout=60000")).trimmed());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    startProgram(process, program, arguments);
    process.waitForFinished(-1);
    requireSuccess(process, program, QStringLiteral("cannot restore '%1'").arg(archivePath));
}
