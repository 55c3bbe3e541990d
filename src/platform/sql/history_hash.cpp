/*
 * Feeds all ten fields into one SHA-256 in array order, so swapping two fields changes the hash as
 * surely as changing their text.
 */
#include "platform/sql/history_hash.h"

#include <QCryptographicHash>

QString HistoryRowHash(const HistoryHashFields& fields)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const std::optional<QString>& field : fields) {
        if (!field) {
            // A NULL adds "-" while empty text adds "0:", so the two never hash alike.
            hash.addData(QByteArrayView("-"));
            continue;
        }
        const QByteArray bytes = field->toUtf8();
        hash.addData(QByteArray::number(bytes.size()));
        hash.addData(QByteArrayView(":"));
        hash.addData(bytes);
    }
    return QString::fromLatin1(hash.result().toHex());
}
