/*
 * Starts the tool named by OUTAGE_ADMIN_TOOL as a child process with the given arguments, writes
 * the input to its standard input, and collects its exit code and both output streams as UTF-8.
 * runAdmin and runAdminWithPassword both call the same run; they differ only in the input, working
 * folder and password they pass.
 */
#include "admin/admin_process.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace {

AdminResult run(const QStringList& args, const QByteArray& input, const QString& workingFolder, const QString& password)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variable is always set, to an empty value for runAdmin, so any password in the test's
    // own environment is replaced before the tool starts.
    environment.insert(QStringLiteral("OUTAGE_DB_PASSWORD"), password);
    process.setProcessEnvironment(environment);
    if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
    process.start(QStringLiteral(OUTAGE_ADMIN_TOOL), args);
    AdminResult result;
    // If the tool fails to start within 10 s, or is killed after running past 120 s, the result
    // keeps its defaults: exitCode -1 and empty output.
    if (!process.waitForStarted(10000)) return result;
    process.write(input);
    // Closing the write channel gives the tool end of input, so a read of standard input ends
    // instead of waiting; the empty-input refusal case depends on this.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A crash also yields -1, so it cannot be mistaken for an exit code the tool chose.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

}  // namespace

AdminResult runAdmin(const QStringList& args, const QByteArray& input, const QString& workingFolder)
{
    return run(args, input, workingFolder, {});
}

AdminResult runAdminWithPassword(const QStringList& args, const QString& password)
{
    return run(args, {}, {}, password);
}

QStringList databaseArgs(const TestDatabase& db)
{
    QStringList args{db.connectId()};
    if (!db.user().isEmpty()) args << QStringLiteral("--user") << db.user();
    return args;
}

bool isOneErrorLine(const QString& err)
{
    return err.startsWith(QLatin1String("outage-admin: ")) && err.endsWith(QLatin1Char('\n')) &&
           err.count(QLatin1Char('\n')) == 1;
}
