/*
 * Decodes bytes from outside the program by validating them as strict UTF-8 and otherwise reading
 * each byte as one Windows-1251 character, and encodes text back to that code page. Both
 * directions share one 64-entry table for 0x80..0xBF, while 0xC0..0xFF is computed by offset.
 */
#include "platform/text_codec.h"

#include <array>
#include <cstdint>

namespace {

// Code points of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in
// order, and 0x98 is unassigned.
constexpr std::array<char16_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
};

char16_t windows1251ToUnicode(unsigned char byte)
{
    if (byte < 0x80) return byte;
    // E.g. 0xC5 gives 0x0410 + 5 = U+0415.
    if (byte >= 0xC0) return static_cast<char16_t>(0x0410 + (byte - 0xC0));
    return kUpperHalf[byte - 0x80];
}

bool hasUtf8Bom(const QByteArray& bytes) { return bytes.startsWith("\xEF\xBB\xBF"); }

}  // namespace

bool isValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        int length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++p;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;  // continuation byte, overlong 0xC0/0xC1, or beyond U+10FFFF
        }
        // A sequence cut off by the end of the buffer is invalid.
        if (end - p < length) return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // E.g. E2 82 AC builds 0x2, 0x82, then 0x20AC, which is at least 0x800 and passes; E0 80
        // 80 builds 0 and is refused as overlong. Surrogates and F4 leads above U+10FFFF are
        // refused too.
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        p += length;
    }
    return true;
}

QString decodeWindows1251(const QByteArray& bytes)
{
    // One QChar per byte, since every table value fits in one UTF-16 unit.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char byte : bytes) *out++ = QChar(windows1251ToUnicode(static_cast<unsigned char>(byte)));
    return text;
}

QString decodeExternalText(const QByteArray& bytes)
{
    // The three BOM bytes are themselves valid UTF-8, so the BOM is stripped only on this path;
    // empty input is valid and gives an empty string.
    if (isValidUtf8(bytes)) return QString::fromUtf8(hasUtf8Bom(bytes) ? bytes.mid(3) : bytes);
    return decodeWindows1251(bytes);
}

QByteArray encodeWindows1251(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // Iterates UTF-16 units, so a character outside the BMP becomes two '?'.
    for (QChar c : text) {
        const char16_t code = c.unicode();
        char byte = '?';
        if (code < 0x80) {
            byte = static_cast<char>(code);
        } else if (code >= 0x0410 && code <= 0x044F) {
            byte = static_cast<char>(0xC0 + (code - 0x0410));
        } else {
            for (int i = 0; i < static_cast<int>(kUpperHalf.size()); ++i) {
                // The unassigned 0x98 slot holds U+FFFD, excluded so that U+FFFD encodes as '?'
                // rather than 0x98.
                if (kUpperHalf[i] == code && code != 0xFFFD) {
                    byte = static_cast<char>(0x80 + i);
                    break;
                }
            }
        }
        bytes.append(byte);
    }
    return bytes;
}
