#include "platform/sql/utf8_text.h"

namespace utf8_text {

void decodeInto(QByteArrayView utf8, QString& text)
{
    if (!text.isDetached()) text = QString();
    // UTF-8 never has fewer bytes than the text has UTF-16 units.
    text.resize(utf8.size());
    char16_t* to = reinterpret_cast<char16_t*>(text.data());
    const auto* from = reinterpret_cast<const unsigned char*>(utf8.data());
    const qsizetype size = utf8.size();
    qsizetype length = 0;
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = from[i];
        if (lead < 0x80) {
            to[length++] = lead;
            ++i;
        } else if (lead >= 0xC2 && lead <= 0xDF && i + 1 < size && (from[i + 1] & 0xC0) == 0x80) {
            // Two bytes: Latin letters with marks, Cyrillic, Greek.
            to[length++] = char16_t(((lead & 0x1F) << 6) | (from[i + 1] & 0x3F));
            i += 2;
        } else {
            // Longer sequences and bytes that are no UTF-8: Qt's decoder,
            // for the whole text.
            text = QString::fromUtf8(utf8);
            return;
        }
    }
    text.truncate(length);
}

}  // namespace utf8_text
