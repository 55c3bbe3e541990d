/*
 * Splits a statement text into tokens in one left-to-right pass: at each position lex picks a kind
 * from the first one or two characters, scans to the token's end and cuts that span off, so
 * joining the token texts in order gives the input back. The helpers then work on the token vector
 * by index: skipBlank passes spaces and comments, isOuterMark recognises a parenthesised plus, and
 * matchingParen counts nesting depth.
 */
#include "platform/sql/sql_tokens.h"

namespace sql_tokens {

bool Token::isWord(const char* upperWord) const
{
    return kind == Kind::Word && text.compare(QLatin1String(upperWord), Qt::CaseInsensitive) == 0;
}

namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// Index just after a quoted run starting at i (the quote doubled inside).
qsizetype endOfQuoted(const QString& s, qsizetype i, QChar quote)
{
    // Starts after the opening quote; a doubled quote is an escaped one and is passed over as a
    // pair, so 'it''s' ends only at its last quote.
    qsizetype j = i + 1;
    while (j < s.size()) {
        if (s[j] == quote) {
            if (j + 1 < s.size() && s[j + 1] == quote) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    // An unterminated quote runs to the end of the text, so no character is left out of a token.
    return s.size();
}

}  // namespace

Tokens lex(const QString& s)
{
    Tokens out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    // i changes only here, moving to end, so every character lands in exactly one token.
    auto push = [&](Kind kind, qsizetype end) {
        out.push_back({kind, s.mid(i, end - i)});
        i = end;
    };
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        qsizetype j = i + 1;
        if (c.isSpace()) {
            while (j < n && s[j].isSpace()) ++j;
            push(Kind::Space, j);
        } else if (c == u'-' && next == u'-') {
            while (j < n && s[j] != u'\n' && s[j] != u'\r') ++j;
            push(Kind::Comment, j);
        } else if (c == u'/' && next == u'*') {
            const qsizetype close = s.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment takes the rest of the text.
            push(Kind::Comment, close < 0 ? n : close + 2);
        } else if (c == u'\'') {
            push(Kind::String, endOfQuoted(s, i, c));
        } else if (c == u'"') {
            push(Kind::QuotedName, endOfQuoted(s, i, c));
        } else if (c == u':' && next == u':') {
            // Checked before the bind case, so a cast such as x::int gives the punctuation '::'
            // and then the word int, not a bind.
            push(Kind::Punct, i + 2);
        } else if (c == u':' && (isWordChar(next))) {
            while (j < n && isWordChar(s[j])) ++j;
            // A colon directly followed by a word character, as in :1 or :NAME, is a bind, its
            // colon kept in the text.
            push(Kind::Bind, j);
        } else if (isWordStart(c)) {
            while (j < n && isWordChar(s[j])) ++j;
            push(Kind::Word, j);
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            while (j < n && (s[j].isDigit() || s[j] == u'.')) ++j;
            // An exponent is taken only when a digit follows the optional sign: in 1e the number
            // stops at 1 and e lexes as a word.
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
                if (k < n && s[k].isDigit()) {
                    j = k;
                    while (j < n && s[j].isDigit()) ++j;
                }
            }
            push(Kind::Number, j);
        } else {
            // These pairs are taken whole; any other character, including a lone '(' or '+',
            // becomes a one-character Punct, which isOuterMark relies on.
            static const char* const pairs[] = {"||", "<=", ">=", "<>", "!=", ":="};
            qsizetype end = i + 1;
            for (const char* p : pairs) {
                if (c == QLatin1Char(p[0]) && next == QLatin1Char(p[1])) end = i + 2;
            }
            push(Kind::Punct, end);
        }
    }
    return out;
}

QString join(const Tokens& tokens, size_t begin, size_t end)
{
    QString out;
    // The bound also stops at the vector's size, so an end past it is harmless.
    for (size_t i = begin; i < end && i < tokens.size(); ++i) out += tokens[i].text;
    return out;
}

QString join(const Tokens& tokens) { return join(tokens, 0, tokens.size()); }

size_t skipBlank(const Tokens& tokens, size_t i)
{
    while (i < tokens.size() && tokens[i].isBlank()) ++i;
    return i;
}

bool isOuterMark(const Tokens& tokens, size_t i, size_t* end)
{
    if (i >= tokens.size() || !tokens[i].isPunct("(")) return false;
    size_t j = skipBlank(tokens, i + 1);
    if (j >= tokens.size() || !tokens[j].isPunct("+")) return false;
    j = skipBlank(tokens, j + 1);
    if (j >= tokens.size() || !tokens[j].isPunct(")")) return false;
    // For "( + )", lexed as '(', space, '+', space, ')', end is i + 5.
    if (end) *end = j + 1;
    return true;
}

size_t matchingParen(const Tokens& tokens, size_t open)
{
    // Depth counts the parenthesis at open itself: for ( a ( b ) ) the inner ')' brings it back to
    // 1 and the outer one to 0, which is returned. Parentheses inside strings, quoted names or
    // comments are other token kinds and never counted.
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
        if (tokens[i].isPunct("(")) {
            ++depth;
        } else if (tokens[i].isPunct(")")) {
            if (--depth == 0) return i;
        }
    }
    return tokens.size();
}

}  // namespace sql_tokens
