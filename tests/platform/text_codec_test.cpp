// Decoding of outside text: UTF-8 when valid, otherwise Windows-1251.

#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include "qt_print.h"

namespace {

// Checks the Windows-1251 encoder and decoder on a phrase, on the whole Cyrillic upper half and on
// the code page's punctuation, and checks that unmappable characters become '?'.
// decodeExternalText keeps valid UTF-8 and drops a byte order mark; for invalid input it falls
// back to Windows-1251. isValidUtf8 must reject overlong forms, surrogate halves, values above
// U+10FFFF and truncated endings.
QByteArray bytes(std::initializer_list<unsigned char> values)
{
    QByteArray result;
    for (unsigned char v : values) result.append(static_cast<char>(v));
    return result;
}

TEST(TextCodec, Windows1251CyrillicDecodes)
{
    // "Привет, Ёж №5" in code page 1251
    const QByteArray text = bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, ',', ' ', 0xA8, 0xE6, ' ', 0xB9, '5'});
    EXPECT_EQ(decodeExternalText(text), QStringLiteral("Привет, Ёж №5"));
    EXPECT_EQ(encodeWindows1251(QStringLiteral("Привет, Ёж №5")), text);
}

TEST(TextCodec, WholeCyrillicAlphabetMapsBothWays)
{
    QByteArray upperHalf;
    // The 64 bytes from 0xC0 to 0xFF must match the 64 letters of the literal one for one, in both
    // directions.
    for (int b = 0xC0; b <= 0xFF; ++b) upperHalf.append(static_cast<char>(b));
    const QString alphabet = QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя");
    EXPECT_EQ(decodeWindows1251(upperHalf), alphabet);
    EXPECT_EQ(encodeWindows1251(alphabet), upperHalf);
}

TEST(TextCodec, PunctuationOfTheCodePage)
{
    const QByteArray text = bytes({0x96, 0x97, 0xAB, 0xBB, 0x85, 0x88, 0xB8, 0xA0});
    EXPECT_EQ(decodeWindows1251(text), QStringLiteral("–—«»…€ё\u00A0"));
    EXPECT_EQ(encodeWindows1251(QStringLiteral("–—«»…€ё\u00A0")), text);
}

TEST(TextCodec, CharactersOutsideTheCodePageEncodeAsQuestionMarks)
{
    // Here the single unmappable character gives a single '?' between the untouched ASCII letters.
    EXPECT_EQ(encodeWindows1251(QStringLiteral("a中b")), QByteArray("a?b"));
}

TEST(TextCodec, ValidUtf8DecodesAsUtf8)
{
    const QString text = QStringLiteral("Подстанция «Южная» 110 кВ");
    EXPECT_EQ(decodeExternalText(text.toUtf8()), text);
    EXPECT_EQ(decodeExternalText(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);  // byte order mark dropped
    EXPECT_EQ(decodeExternalText("plain ASCII"), QStringLiteral("plain ASCII"));
    // An empty array gives an empty string.
    EXPECT_EQ(decodeExternalText(QByteArray()), QString());
    // A four-byte sequence outside the Basic Multilingual Plane is valid UTF-8 and must not
    // trigger the fallback.
    EXPECT_EQ(decodeExternalText(QStringLiteral("𝄞").toUtf8()), QStringLiteral("𝄞"));
}

TEST(TextCodec, InvalidUtf8FallsBackTo1251)
{
    struct Case {
        const char* why;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"lone continuation byte", bytes({'a', 0x80})},
        {"overlong encoding", bytes({0xC0, 0xAF})},
        {"truncated sequence at the end", bytes({'a', 0xD0})},
        {"surrogate half", bytes({0xED, 0xA0, 0x80})},
        {"beyond U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80})},
        {"1251 text that happens to start like UTF-8", bytes({0xD0, 0xE0, 0xE7})},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(isValidUtf8(c.bytes)) << c.why;
        // One invalid sequence makes the whole buffer decode as Windows-1251, not only the bad
        // part.
        EXPECT_EQ(decodeExternalText(c.bytes), decodeWindows1251(c.bytes)) << c.why;
    }
}

}  // namespace
