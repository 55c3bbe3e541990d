/*
 * Builds the user's message for an over-long text, taking the column and limit out of each
 * server's error wording.
 */
#include "platform/sql/text_length_error.h"

#include <QRegularExpression>

QString TextTooLongMessage(const QString& column, int limit)
{
    // Without a known limit, the message names neither column nor number.
    if (limit <= 0) return QStringLiteral("Текст длиннее, чем допускает поле базы данных. Сократите текст.");
    const QString where = column.isEmpty() ? QStringLiteral("в этом поле") : QStringLiteral("в поле %1").arg(column);
    return QStringLiteral("Текст длиннее допустимого: %1 база данных хранит не более %2 символов. Сократите текст.")
        .arg(where)
        .arg(limit);
}

QString SqliteTextTooLongMessage(const QString& serverMessage)
{
    // E.g. "CHECK constraint failed: NAME_MAX_100" gives column NAME and limit 100; any other
    // failure returns empty, leaving the server's own error in place.
    static const QRegularExpression constraint(QStringLiteral("CHECK constraint failed: (\\w+)_MAX_(\\d+)"));
    const QRegularExpressionMatch match = constraint.match(serverMessage);
    if (!match.hasMatch()) return {};
    return TextTooLongMessage(match.captured(1), match.captured(2).toInt());
}

QString PostgresTextTooLongMessage(const QString& serverMessage)
{
    static const QRegularExpression type(QStringLiteral("(?:character varying|character|varchar)\\((\\d+)\\)"));
    const QRegularExpressionMatch match = type.match(serverMessage);
    // PostgreSQL's wording gives no column here; without a type match the limit is 0.
    return TextTooLongMessage({}, match.hasMatch() ? match.captured(1).toInt() : 0);
}
