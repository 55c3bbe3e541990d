#include "statistics/text_folding.h"

namespace {

// Maps every character of text by map, which answers 0 for a character it
// does not know; then the whole text goes to fallback instead.
template <typename Map, typename Fallback>
QString mapped(const QString& text, Map map, Fallback fallback)
{
    QString result(text.size(), Qt::Uninitialized);
    const char16_t* from = reinterpret_cast<const char16_t*>(text.constData());
    char16_t* to = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = map(from[i]);
        if (c == 0) return fallback(text);
        to[i] = c;
    }
    return result;
}

char16_t upperOf(char16_t c)
{
    if (c < 0x80) return c >= u'a' && c <= u'z' ? char16_t(c - 0x20) : (c == 0 ? 0 : c);
    if (c >= 0x0400 && c <= 0x042F) return c;
    if (c >= 0x0430 && c <= 0x044F) return char16_t(c - 0x20);
    if (c >= 0x0450 && c <= 0x045F) return char16_t(c - 0x50);
    return 0;
}

char16_t foldedOf(char16_t c)
{
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : (c == 0 ? 0 : c);
    if (c >= 0x0400 && c <= 0x040F) return char16_t(c + 0x50);
    if (c >= 0x0410 && c <= 0x042F) return char16_t(c + 0x20);
    if (c >= 0x0430 && c <= 0x045F) return c;
    return 0;
}

// FNV-1a over UTF-16 code units.
class UnitHash {
public:
    void add(char16_t unit) { value_ = (value_ ^ unit) * 1099511628211ull; }
    quint64 value() const { return value_; }

private:
    quint64 value_ = 14695981039346656037ull;
};

}  // namespace

quint64 FoldedShownTextHash(QStringView shown)
{
    UnitHash hash;
    for (const QChar c : shown) {
        char16_t upper = upperOf(c.unicode());
        if (upper == 0) {
            // A character of the general way: the hash of the text it gives.
            UnitHash general;
            for (const QChar g : FoldedShownText(shown.toString())) general.add(g.unicode());
            return general.value();
        }
        if (upper == 0x0401) upper = 0x0415;  // Ё as Е
        hash.add(upper);
    }
    return hash.value();
}

QString UpperFolded(const QString& text)
{
    return mapped(text, upperOf, [](const QString& t) { return t.toUpper(); });
}

QString CaseFolded(const QString& text)
{
    return mapped(text, foldedOf, [](const QString& t) { return t.toCaseFolded(); });
}
