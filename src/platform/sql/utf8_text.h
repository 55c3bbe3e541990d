#pragma once
// Texts as the servers hand them, in UTF-8, read into QString with a pass of
// its own for one- and two-byte characters (Latin and Cyrillic), which is
// most of what a register holds; anything else goes through Qt's decoder.
// The result is always what QString::fromUtf8 gives.

#include <QByteArrayView>
#include <QString>

namespace utf8_text {

// Into text, whose storage is reused when no other string shares it.
void decodeInto(QByteArrayView utf8, QString& text);

inline QString decoded(QByteArrayView utf8)
{
    QString text;
    decodeInto(utf8, text);
    return text;
}

}  // namespace utf8_text
