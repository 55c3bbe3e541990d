#pragma once
// A small lexer for statement texts: enough of SQL to tell string literals,
// quoted names, comments and bind variables from the words the dialect
// translator rewrites.  Concatenating the token texts gives the input back.

#include <QString>
#include <vector>

namespace sql_tokens {

enum class Kind { Space, Comment, String, QuotedName, Word, Number, Bind, Punct };

struct Token {
    Kind kind;
    QString text;  // exactly as written; for Bind the ':' included

    bool isWord(const char* upperWord) const;  // case-insensitive
    bool isPunct(const char* punct) const { return kind == Kind::Punct && text == QLatin1String(punct); }
    bool isBlank() const { return kind == Kind::Space || kind == Kind::Comment; }
};

using Tokens = std::vector<Token>;

Tokens lex(const QString& text);
QString join(const Tokens& tokens, size_t begin, size_t end);
QString join(const Tokens& tokens);

// Index of the next token at or after i that is not blank; tokens.size() when none.
size_t skipBlank(const Tokens& tokens, size_t i);
// True when the tokens at i spell "(+)" (blanks allowed inside); end receives
// the index just after the closing parenthesis.
bool isOuterMark(const Tokens& tokens, size_t i, size_t* end = nullptr);
// Index of the parenthesis closing the one at i; tokens.size() when unbalanced.
size_t matchingParen(const Tokens& tokens, size_t open);

}  // namespace sql_tokens
