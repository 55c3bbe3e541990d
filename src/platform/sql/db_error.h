#pragma once
// The one failure type of the database access pack.  Its text is the
// server's own message (never containing a password); the statement text, when
// there was one, travels beside it for error reports.

#include <QString>
#include <stdexcept>

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& statementText = {}, const QString& sqlState = {})
        : std::runtime_error(message.toStdString()), message_(message), statement_(statementText), sqlState_(sqlState)
    {
    }

    const QString& message() const { return message_; }
    const QString& statementText() const { return statement_; }
    // SQLSTATE-like code where the server gives one ("23505" unique violation).
    const QString& sqlState() const { return sqlState_; }
    bool isUniqueViolation() const { return sqlState_ == QLatin1String("23505"); }
    // The server refused the log-on's name or password.
    bool isLogonRefused() const { return sqlState_.startsWith(QLatin1String("28")); }

private:
    QString message_;
    QString statement_;
    QString sqlState_;
};
