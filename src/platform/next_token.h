#pragma once
// Splits a text token by token with a running position.

#include <QChar>
#include <QString>

// Returns the text from position (counted from 1) up to the next delimiter
// and moves position past that delimiter; at the last token, or when position
// lies outside the text, position becomes 0.  Read tokens until position is 0.
QString NextToken(const QString& text, QChar delimiter, int& position);
