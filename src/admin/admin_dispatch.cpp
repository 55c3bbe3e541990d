/*
 * Parses and runs the admin tool's command line. runAdminTool answers tool help and --version
 * itself. It then picks the command whose words form the longest prefix of the arguments
 * (findCommand), checks the rest with parseAdminArguments against that command's operands and
 * options, and calls its run function. Every exception becomes one line on stderr through
 * writeError: exit code 2 for usage errors and 1 for failures, database errors and other
 * exceptions. Help and version go to stdout with 0.
 */
#include "admin/admin_dispatch.h"

#include "app/program_version.h"
#include "platform/sql/db_error.h"

#include <QTextStream>
#include <cstdio>

namespace {

const QString kProgram = QStringLiteral("outage-admin");

void writeOut(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Every failure is one line: the program name, the command and the reason.
void writeError(const QString& commandName, const QString& message)
{
    QString line = kProgram + QStringLiteral(": ");
    // The command name is empty when the failure comes before a command is found.
    if (!commandName.isEmpty()) line += commandName + QStringLiteral(": ");
    // simplified() folds line breaks into spaces, so even a multi-line driver message stays on one
    // line.
    line += message.simplified() + QLatin1Char('\n');
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

const AdminOption* findOption(const AdminCommand& command, const QString& name)
{
    for (const AdminOption& option : command.options)
        if (option.name == name) return &option;
    // Null means the command has no such option.
    return nullptr;
}

QString synopsis(const AdminCommand& command)
{
    QString text = command.name();
    if (!command.operand.isEmpty()) text += QLatin1Char(' ') + command.operand;
    if (!command.secondOperand.isEmpty()) text += QLatin1Char(' ') + command.secondOperand;
    for (const AdminOption& option : command.options) {
        QString part = QStringLiteral("--") + option.name;
        if (!option.valueName.isEmpty()) part += QLatin1Char(' ') + option.valueName;
        // Required options appear bare and optional ones in brackets: an optional option "a" with
        // value name "N" shows as "[--a N]".
        text += QLatin1Char(' ') + (option.required ? part : QLatin1Char('[') + part + QLatin1Char(']'));
    }
    return text;
}

QString commandHelp(const AdminCommand& command)
{
    QString text = QStringLiteral("Usage: %1 %2\n\n%3\n").arg(kProgram, synopsis(command), command.summary);
    if (!command.options.empty()) text += QStringLiteral("\nOptions:\n");
    for (const AdminOption& option : command.options) {
        QString left = QStringLiteral("--") + option.name;
        if (!option.valueName.isEmpty()) left += QLatin1Char(' ') + option.valueName;
        // The width -22 left-aligns the option column in 22 characters so the help texts line up;
        // a longer entry pushes its help right.
        text += QStringLiteral("  %1  %2\n").arg(left, -22).arg(option.help);
    }
    return text;
}

QString toolHelp()
{
    QString text = QStringLiteral(
                       "Usage: %1 COMMAND DATABASE [OPTIONS]\n"
                       "\n"
                       "Creates and looks after the databases of the outage register.\n"
                       "DATABASE is an SQLite file (\".db\" is added when the name has no extension)\n"
                       "or a PostgreSQL connect identifier (\"postgresql://host:port/name\" or\n"
                       "\"host=... port=... dbname=...\"); the PostgreSQL user is given with --user,\n"
                       "the password in the environment variable OUTAGE_DB_PASSWORD.\n"
                       "\n"
                       "Commands:\n")
                       .arg(kProgram);
    for (const AdminCommand& command : allAdminCommands())
        text += QStringLiteral("  %1\n      %2\n").arg(synopsis(command), command.summary);
    text += QStringLiteral("\n'%1 COMMAND --help' describes one command; '%1 --version' names the version.\n")
                .arg(kProgram);
    return text;
}

bool isHelpWord(const QString& arg) { return arg == QLatin1String("--help") || arg == QLatin1String("-h"); }

bool startsWith(const QStringList& args, const QStringList& words)
{
    // A command with more words than there are arguments cannot match.
    if (args.size() < words.size()) return false;
    for (qsizetype i = 0; i < words.size(); ++i)
        if (args[i] != words[i]) return false;
    return true;
}

std::vector<const AdminCommand*> commandsStartingWith(const QString& word)
{
    std::vector<const AdminCommand*> commands;
    for (const AdminCommand& command : allAdminCommands())
        if (command.words.first() == word) commands.push_back(&command);
    return commands;
}

// The command named by the leading words of args, or an explanation why none is.
const AdminCommand& findCommand(const QStringList& args)
{
    const AdminCommand* best = nullptr;
    for (const AdminCommand& command : allAdminCommands())
        if (startsWith(args, command.words) && (!best || command.words.size() > best->words.size())) best = &command;
    if (best) return *best;
    QStringList sameFirstWord;
    // args.first() is present because runAdminTool refuses empty arguments before this call.
    for (const AdminCommand* command : commandsStartingWith(args.first())) sameFirstWord << command->name();
    // A known first word with a wrong second word lists the full names that begin with it.
    if (!sameFirstWord.isEmpty())
        throw AdminUsageError(
            QStringLiteral("'%1' needs one of: %2").arg(args.first(), sameFirstWord.join(QStringLiteral(", "))));
    throw AdminUsageError(QStringLiteral("unknown command '%1'; see '%2 --help'").arg(args.first(), kProgram));
}

}  // namespace

AdminArguments parseAdminArguments(const AdminCommand& command, const QStringList& args, bool& wantsHelp)
{
    // Reset on every call, because the early return below is the only path that sets it.
    wantsHelp = false;
    QString operand, secondOperand;
    bool haveOperand = false, haveSecondOperand = false;
    QMap<QString, QString> values;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (isHelpWord(arg)) {
            wantsHelp = true;
            // A help word stops parsing at once and returns empty arguments, but an error in an
            // earlier argument is still thrown first.
            return {};
        }
        if (arg.startsWith(QLatin1String("--"))) {
            QString name = arg.mid(2);
            std::optional<QString> inlineValue;
            // "--limit=5" splits into the name "limit" and the value "5". "--limit=" gives an
            // empty value.
            if (const qsizetype eq = name.indexOf(QLatin1Char('=')); eq >= 0) {
                inlineValue = name.mid(eq + 1);
                name.truncate(eq);
            }
            const AdminOption* option = findOption(command, name);
            if (!option) throw AdminUsageError(QStringLiteral("unknown option --%1").arg(name));
            // Repeating an option is an error, not an override.
            if (values.contains(name)) throw AdminUsageError(QStringLiteral("option --%1 given twice").arg(name));
            if (option->valueName.isEmpty()) {
                if (inlineValue) throw AdminUsageError(QStringLiteral("option --%1 takes no value").arg(name));
                values.insert(name, QString());
            } else if (inlineValue) {
                values.insert(name, *inlineValue);
            } else {
                // The next argument is taken as the value unless it is missing or starts with
                // "--". A value with one leading dash, such as "-5", is still accepted.
                if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--")))
                    throw AdminUsageError(QStringLiteral("option --%1 needs a value").arg(name));
                values.insert(name, args[++i]);
            }
        } else if (arg.size() > 1 && arg.startsWith(QLatin1Char('-'))) {
            throw AdminUsageError(QStringLiteral("unknown option %1").arg(arg));
        } else if (!command.operand.isEmpty() && !haveOperand) {
            operand = arg;
            haveOperand = true;
        } else if (!command.secondOperand.isEmpty() && !haveSecondOperand) {
            secondOperand = arg;
            haveSecondOperand = true;
        } else {
            throw AdminUsageError(QStringLiteral("unexpected argument '%1'").arg(arg));
        }
    }
    // An operand of spaces only counts as missing.
    if (!command.operand.isEmpty() && operand.trimmed().isEmpty())
        throw AdminUsageError(QStringLiteral("missing %1").arg(command.operand));
    if (!command.secondOperand.isEmpty() && secondOperand.trimmed().isEmpty())
        throw AdminUsageError(QStringLiteral("missing %1").arg(command.secondOperand));
    for (const AdminOption& option : command.options)
        if (option.required && !values.contains(option.name))
            throw AdminUsageError(QStringLiteral("missing --%1").arg(option.name));
    // Only the options actually given are in values, so has() tells which were given.
    return AdminArguments(command.name(), operand, values, secondOperand);
}

int runAdminTool(const QStringList& args)
{
    QString commandName;
    try {
        // Empty arguments are refused first, so every later args.first() has an element.
        if (args.isEmpty()) throw AdminUsageError(QStringLiteral("no command given; see '%1 --help'").arg(kProgram));
        if (isHelpWord(args.first()) || args.first() == QLatin1String("help")) {
            writeOut(toolHelp());
            return 0;
        }
        if (args.first() == QLatin1String("--version")) {
            writeOut(VersionLine(kProgram) + QLatin1Char('\n'));
            return 0;
        }
        // "user --help": the help of every command that begins with "user".
        if (args.size() == 2 && isHelpWord(args[1]) && !commandsStartingWith(args.first()).empty()) {
            for (const AdminCommand* command : commandsStartingWith(args.first()))
                writeOut(commandHelp(*command) + QLatin1Char('\n'));
            return 0;
        }
        const AdminCommand& command = findCommand(args);
        commandName = command.name();
        bool wantsHelp = false;
        // The command's words are cut off, and the rest is parsed as its operands and options.
        const AdminArguments arguments = parseAdminArguments(command, args.mid(command.words.size()), wantsHelp);
        if (wantsHelp) {
            writeOut(commandHelp(command));
            return 0;
        }
        // The command's return value is the process exit code.
        return command.run(arguments);
    } catch (const AdminUsageError& e) {
        writeError(commandName, e.message());
        return 2;
    } catch (const AdminFailure& e) {
        writeError(commandName, e.message());
        return 1;
    } catch (const DbError& e) {
        writeError(commandName, QStringLiteral("database error: ") + e.message());
        return 1;
    } catch (const std::exception& e) {
        writeError(commandName, QString::fromUtf8(e.what()));
        return 1;
    }
}
