/*
 * Chooses the channel_binding value sent to libpq. It also turns a refused libpq log-on message
 * into a Russian explanation by looking for known English and Russian phrases in it.
 */
#include "platform/sql/db_tls.h"

#include <QStringList>

QString DbTls::effectiveChannelBinding() const
{
    // A value given explicitly wins after trimming. For example, sslMode " Verify-Full " with no
    // channelBinding gives "require", and sslMode "prefer" gives empty text.
    if (!channelBinding.trimmed().isEmpty()) return channelBinding.trimmed();
    static const QStringList insistOnTls = {QStringLiteral("require"), QStringLiteral("verify-ca"),
                                            QStringLiteral("verify-full")};
    return insistOnTls.contains(sslMode.trimmed(), Qt::CaseInsensitive) ? QStringLiteral("require") : QString();
}

QString TlsFailureExplanation(const QString& libpqMessage)
{
    // libpq speaks the process's language: its English words and those of
    // its Russian translation are both looked for.
    struct Rule {
        QStringList markers;
        const char* text;
    };
    // Rules are tried in order and the first marker found wins, so the specific causes come before
    // the general SSL error rule at the end.
    static const Rule rules[] = {
        {{QStringLiteral("does not match host name"), QStringLiteral("не соответствует имени сервера")},
         "сертификат сервера выдан на другое имя, чем то, по которому программа к нему обращается "
         "(host в SERVER_NAME); соединение отклонено"},
        {{QStringLiteral("certificate verify failed")},
         "сертификат сервера не подписан удостоверяющим центром из файла SslRootCert (или просрочен); "
         "соединение отклонено"},
        {{QStringLiteral("root certificate file"), QStringLiteral("корневых сертификатов")},
         "не найден или не читается файл корневого сертификата (SslRootCert), нужный для проверки сервера"},
        {{QStringLiteral("does not support SSL"), QStringLiteral("не поддерживает SSL")},
         "сервер не принимает соединения TLS, а SslMode их требует"},
        {{QStringLiteral("channel binding"), QStringLiteral("привязка каналов")},
         "сервер не подтвердил пароль с привязкой к каналу TLS (ChannelBinding=require): для этого нужны TLS и "
         "вход по паролю SCRAM-SHA-256"},
        {{QStringLiteral("invalid sslmode value"), QStringLiteral("неверное значение sslmode")},
         "неверное значение SslMode"},
        {{QStringLiteral("invalid channel_binding value"), QStringLiteral("неверное значение channel_binding")},
         "неверное значение ChannelBinding"},
        {{QStringLiteral("SSL error"), QStringLiteral("ошибка SSL")}, "ошибка TLS при соединении с сервером"},
    };
    for (const Rule& rule : rules) {
        for (const QString& marker : rule.markers) {
            // Matching ignores case; the result is a fixed prefix, the rule's text and a full
            // stop.
            if (libpqMessage.contains(marker, Qt::CaseInsensitive))
                return QStringLiteral("Защищённое соединение с сервером не установлено: ") +
                       QString::fromUtf8(rule.text) + QLatin1Char('.');
        }
    }
    // A message with no known marker gives empty text, so the failure is not treated as one of
    // these.
    return {};
}
