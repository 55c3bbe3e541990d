#include "platform/sql/history_hash.h"

#include <QCryptographicHash>

QString HistoryRowHash(const HistoryHashFields& fields)
{
    QByteArray text;
    for (const std::optional<QString>& field : fields) {
        if (!field) {
            text += '-';
            continue;
        }
        const QByteArray bytes = field->toUtf8();
        text += QByteArray::number(bytes.size());
        text += ':';
        text += bytes;
    }
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}
