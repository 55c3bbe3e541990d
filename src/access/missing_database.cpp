#include "access/missing_database.h"

#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"
#include "platform/sql/schema_setup.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The path as one word of a shell command line.
QString shellWord(const QString& text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+:=@-]+$"));
    if (plain.match(text).hasMatch()) return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// True when the file opens as a database that lacks the register's tables.
bool lacksRegisterTables(const QString& path)
{
    try {
        DbSession probe;
        probe.setLogon(path, {}, {});
        probe.logOn();
        const bool lacks = !schemaExists(probe);
        probe.logOff();
        return lacks;
    } catch (const DbError&) {
        return false;  // not a database at all: the driver's message says so
    }
}

}  // namespace

QString MissingDatabaseAdvice(const QString& connectId, const QString& startFolder, const QString& settingsFile)
{
    if (DbSession::kindOf(connectId) != DbServerKind::Sqlite) return {};
    const QString path = DbSession::sqliteFilePath(connectId, startFolder);
    const QFileInfo file(path);

    QString what;
    if (!file.exists())
        what = QStringLiteral("База данных ведомости не найдена: нет файла\n") + path;
    else if (file.isFile() && lacksRegisterTables(path))
        what = QStringLiteral("В файле\n") + path +
               QStringLiteral("\nнет таблиц ведомости отключений: база данных не создана.");
    else
        return {};

    const QString database = shellWord(path);
    return what + QStringLiteral("\n\nБазу данных и первого пользователя создаёт программа outage-admin:\n") +
           QStringLiteral("    outage-admin init ") + database + QLatin1Char('\n') +
           QStringLiteral("    outage-admin user add ") + database +
           QStringLiteral(" --tabnum 1 --login ИМЯ --name \"Фамилия И. О.\" --level 3\n") +
           QStringLiteral(
               "(пароль нового пользователя она спросит). Чтобы попробовать программу, "
               "базу можно затем заполнить учебными данными:\n") +
           QStringLiteral("    outage-admin demo ") + database + QStringLiteral(" --outages 2000\n\n") +
           QStringLiteral(
               "Другую базу (файл SQLite или сервер PostgreSQL) называет ключ SERVER_NAME раздела [Alias] "
               "файла настроек\n") +
           settingsFile + (QFileInfo::exists(settingsFile) ? QString() : QStringLiteral(" (его пока нет)")) +
           QLatin1Char('.');
}
