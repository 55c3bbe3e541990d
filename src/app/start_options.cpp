/*
 * Reads the leading options of the command line one at a time and records where the program's own
 * arguments begin. The scan stops at the first argument that does not start with "--", or just
 * after a bare "--". Help and version end the scan at once, even after other options. An unknown
 * "--" option or a bad --password-fd sets Refuse together with a message. StartHelpText fills the
 * program name and the installed folder name into the usage text.
 */
#include "app/start_options.h"

#include "app/installed_layout.h"

StartOptions ParseStartOptions(const QStringList& arguments)
{
    StartOptions options;
    qsizetype i = 0;
    for (; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // Help wins over whatever follows it: "--desktop-start --help --bogus" gives Help, because
        // the scan returns before it reaches --bogus.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.action = StartOptions::Action::Help;
            return options;
        }
        if (arg == QLatin1String("--version")) {
            options.action = StartOptions::Action::Version;
            return options;
        }
        if (arg == QLatin1String("--desktop-start")) {
            options.desktopStart = true;
        } else if (arg == QLatin1String("--password-fd")) {
            bool ok = false;
            // The descriptor must be the very next argument and must parse fully as an integer;
            // "--password-fd" given last, or "--password-fd x", leaves ok false.
            const int fd = i + 1 < arguments.size() ? arguments[i + 1].toInt(&ok) : -1;
            if (!ok || fd < 0) {
                options.action = StartOptions::Action::Refuse;
                options.error = QStringLiteral("после --password-fd нужен номер дескриптора");
                return options;
            }
            options.passwordFd = fd;
            // Skips over the number so that it is read neither as an option nor as the login.
            ++i;
        } else if (arg == QLatin1String("--")) {
            // The bare "--" is consumed, so the program's arguments start after it and may
            // themselves begin with "--".
            ++i;
            break;
        } else if (arg.startsWith(QLatin1String("--"))) {
            options.action = StartOptions::Action::Refuse;
            options.error = QStringLiteral("неизвестный параметр %1; см. %2 --help").arg(arg, kRegisterProgram);
            return options;
        } else {
            // Any argument that does not start with "--" ends the options, including single-dash
            // words other than -h; they are left to the program unchanged.
            break;
        }
    }
    // Worked examples: {"--desktop-start", "u@db"} gives 1, {"--", "--x"} gives 1, and an empty
    // list gives 0.
    options.firstProgramArgument = i;
    // A descriptor is refused when no login argument is left after the options, even though the
    // scan has already stored the descriptor.
    if (options.passwordFd >= 0 && i >= arguments.size()) {
        options.action = StartOptions::Action::Refuse;
        options.error = QStringLiteral("--password-fd требует параметра входа ИМЯ@БАЗА");
    }
    return options;
}

QString StartHelpText()
{
    // %1 becomes the program name and every %2 the installed folder name; both are filled by the
    // single arg call at the end.
    return QStringLiteral(
               "Использование: %1 [--desktop-start] [--password-fd N] [ИМЯ[/ПАРОЛЬ]@БАЗА]\n"
               "\n"
               "Ведомость аварийных отключений в электрических сетях.\n"
               "\n"
               "Программа ведёт ведомость отключений диспетчерской службы в общей базе данных\n"
               "(файл SQLite или сервер PostgreSQL, основной и резервный).\n"
               "\n"
               "Файл настроек sdku.ini и файл Temp.tmp программа берёт в папке, из которой\n"
               "её запустили. В sdku.ini раздел [Alias] называет базу: SERVER_NAME (файл SQLite\n"
               "относительно этой папки, \".db\" добавляется; или строка подключения PostgreSQL),\n"
               "USER_NAME и PASSWORD_ (без него пароль берётся из переменной OUTAGE_DB_PASSWORD).\n"
               "Без sdku.ini используется файл SERVER_OIK.db в папке запуска.\n"
               "\n"
               "Параметры:\n"
               "  --desktop-start    работать в папке пользователя ~/.local/share/%2\n"
               "                     ($XDG_DATA_HOME/%2); так программу запускает меню.\n"
               "                     При первом запуске папка создаётся, а sdku.ini копируется\n"
               "                     из образца /etc/%2/sdku.ini\n"
               "  ИМЯ/ПАРОЛЬ@БАЗА    войти без окна регистрации (часть после @ не читается);\n"
               "                     пароль сразу стирается из списка параметров процесса\n"
               "  ИМЯ@БАЗА           окно регистрации спросит пароль для этого имени\n"
               "  --password-fd N    пароль для ИМЯ@БАЗА — первая строка из дескриптора N\n"
               "                     (так пароль не попадает в список процессов)\n"
               "  -h, --help         показать эту справку и выйти\n"
               "  --version          показать версию и выйти\n"
               "\n"
               "Базу данных и её пользователей создаёт программа outage-admin\n"
               "(outage-admin init, outage-admin user add; см. outage-admin --help).\n")
        .arg(kRegisterProgram, kInstalledName);
}
