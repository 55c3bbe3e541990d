/*
 * Builds a space-joined label from three parts that fits a UTF-8 byte limit, giving up the first
 * part before the others. joinParts drops empty parts, and cutToBytes removes characters from the
 * end until the encoding fits. sessionLabel returns the whole join when it fits; otherwise it
 * keeps action and client info and trims the module to the bytes left.
 */
#include "platform/sql/session_label.h"

#include <QStringList>

namespace {

qsizetype utf8Size(const QString& text) { return text.toUtf8().size(); }

// The longest start of text within maxBytes UTF-8 bytes, not splitting a
// surrogate pair.
QString cutToBytes(const QString& text, qsizetype maxBytes)
{
    QString cut = text;
    // Each pass re-encodes the whole string. If a chop leaves a high surrogate at the end, that is
    // dropped too, so no half pair remains.
    while (!cut.isEmpty() && utf8Size(cut) > maxBytes) {
        cut.chop(1);
        if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
    }
    return cut;
}

QString joinParts(const QStringList& parts)
{
    QStringList present;
    for (const QString& part : parts)
        if (!part.isEmpty()) present << part;
    return present.join(u' ');
}

}  // namespace

QString sessionLabel(const QString& module, const QString& action, const QString& clientInfo, int maxBytes)
{
    const QString whole = joinParts({module, action, clientInfo});
    if (utf8Size(whole) <= maxBytes) return whole;
    const QString kept = joinParts({action, clientInfo});
    // Example: with maxBytes 63 and a kept part of 20 bytes, the module gets 63 - 20 - 1 = 42
    // bytes.
    const qsizetype room = maxBytes - utf8Size(kept) - (kept.isEmpty() ? 0 : 1);  // one blank after the module
    // trimmed() removes a blank left at the cut edge of the module.
    const QString shortModule = room > 0 ? cutToBytes(module, room).trimmed() : QString();
    return cutToBytes(joinParts({shortModule, kept}), maxBytes);
}
