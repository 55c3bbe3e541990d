/*
 * Builds the Russian advice that login shows when the main server is an SQLite file that is
 * missing or holds no register tables. MissingDatabaseAdvice resolves the file path and picks one
 * of the two cases, opening an existing file through lacksRegisterTables. In every other case it
 * returns empty text. The advice gives outage-admin commands to run from the file's own folder.
 * The folder and file names go through shellWord, so each pastes into a shell as one word.
 */
#include "access/missing_database.h"

#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"
#include "platform/sql/schema_setup.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The path as one word of a shell command line.
QString shellWord(const QString& text)
{
    // A text made only of these characters needs no quoting, so "reg.db" comes back unchanged.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+:=@-]+$"));
    if (plain.match(text).hasMatch()) return text;
    QString quoted = text;
    // Inside single quotes only the quote itself is special. Each ' becomes '\'' (close the quote,
    // an escaped quote, reopen), so it's turns into 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// True when the file opens as a database that lacks the register's tables.
bool lacksRegisterTables(const QString& path)
{
    // A DbError from log-on or from the schema check gives false, so the caller returns empty text
    // and the driver's own message is shown instead.
    try {
        DbSession probe;
        probe.setLogon(path, {}, {});
        probe.logOn();
        // The answer is taken while the probe is still logged on, and the probe logs off before it
        // is returned.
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
    // PostgreSQL and any other server kind get no advice.
    if (DbSession::kindOf(connectId) != DbServerKind::Sqlite) return {};
    const QString path = DbSession::sqliteFilePath(connectId, startFolder);
    const QFileInfo file(path);

    // The commands are given for the file's own folder, where they stay short.
    const QString folder = file.absolutePath();
    // A path that exists but is not a regular file, or a file that already has the tables, falls
    // through to the else and gives empty text.
    QString what;
    if (!file.exists())
        what = QStringLiteral("База данных ведомости не найдена: в папке\n") + folder + QStringLiteral("\nнет файла ") +
               file.fileName() + QLatin1Char('.');
    else if (file.isFile() && lacksRegisterTables(path))
        what = QStringLiteral("В файле ") + file.fileName() + QStringLiteral(" папки\n") + folder +
               QStringLiteral("\nнет таблиц ведомости отключений: база данных не создана.");
    else
        return {};

    // The one quoted file name is reused by all three commands.
    const QString database = shellWord(file.fileName());
    // The settings file's path is still named when it does not exist yet, with a note saying so.
    const QString settingsNote = QFileInfo::exists(settingsFile) ? QString() : QStringLiteral(" (его пока нет)");
    const QStringList lines{
        what,
        QString(),
        QStringLiteral("Базу данных и первого пользователя создаёт программа outage-admin:"),
        QStringLiteral("    cd ") + shellWord(folder),
        QStringLiteral("    outage-admin init ") + database,
        QStringLiteral("    outage-admin user add ") + database +
            QStringLiteral(" --tabnum 1 --login ИМЯ --name \"Фамилия И. О.\" --level 3"),
        QStringLiteral("(пароль нового пользователя она спросит). Чтобы попробовать программу, "
                       "базу можно затем заполнить учебными данными:"),
        QStringLiteral("    outage-admin demo ") + database + QStringLiteral(" --outages 2000"),
        QString(),
        QStringLiteral("Другую базу (файл SQLite или сервер PostgreSQL) называет ключ SERVER_NAME "
                       "раздела [Alias] файла настроек"),
        settingsFile + settingsNote + QLatin1Char('.'),
    };
    // The empty entries become blank lines between the paragraphs.
    return lines.join(QLatin1Char('\n'));
}
