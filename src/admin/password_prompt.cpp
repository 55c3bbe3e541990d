/*
 * Reads a new password either as one line of standard input or twice from the terminal with echo
 * off, and rejects a missing, mismatched or empty entry.
 */
#include "admin/password_prompt.h"

#include "admin/admin_command.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

std::optional<QString> readLine()
{
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    // A trailing CR from CRLF input is dropped; end of input gives nullopt.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromStdString(line);
}

void prompt(const QString& text)
{
    // Prompts go to the error output, which keeps the standard output free.
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

// Reads one line from the terminal with echo switched off for that line.
QString readHiddenLine(const QString& text)
{
    prompt(text);
    termios saved{};
    // Echo is switched off only when standard input is a terminal. TCSAFLUSH also discards input
    // typed before the change, and the saved settings are restored after the line.
    const bool haveTerminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (haveTerminal) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    const std::optional<QString> line = readLine();
    if (haveTerminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // Prints the newline that the unechoed Enter key did not.
    prompt(QStringLiteral("\n"));
    if (!line) throw AdminFailure(QStringLiteral("no password was entered"));
    return *line;
}

}  // namespace

QString readNewPassword(bool fromStandardInput, const QString& loginName)
{
    QString password;
    // From standard input there is one line and no confirmation.
    if (fromStandardInput) {
        const std::optional<QString> line = readLine();
        if (!line) throw AdminFailure(QStringLiteral("no password on standard input"));
        password = *line;
    } else {
        if (!isatty(STDIN_FILENO))
            throw AdminFailure(
                QStringLiteral("standard input is not a terminal; give --password-stdin to read the password from it"));
        password = readHiddenLine(QStringLiteral("Password for %1: ").arg(loginName));
        if (readHiddenLine(QStringLiteral("Repeat the password: ")) != password)
            throw AdminFailure(QStringLiteral("the two passwords differ; nothing changed"));
    }
    if (password.isEmpty()) throw AdminFailure(QStringLiteral("the password must not be empty"));
    return password;
}
