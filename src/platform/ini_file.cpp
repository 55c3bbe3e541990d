/*
 * Reads and writes initialisation files line by line, so that a write changes one line and keeps
 * the rest: comments, blank lines, line-end style and the final line end. Every call reloads the
 * file through load(), so nothing is cached between calls and changes by another writer are seen
 * at once. A lookup finds the section header, then the key among that section's lines, comparing
 * names case-insensitively after trimming. A write edits the loaded lines, joins them with the
 * file's own line end and hands the text to ReplaceFileContents.
 */
#include "platform/ini_file.h"

#include "platform/private_file.h"
#include "platform/text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <optional>
#include <utility>

namespace {

// The file as lines without their line ends, plus what is needed to write
// it back the way it was.
struct IniLines {
    // exists without readable marks a file that is there but could not be opened or read;
    // writeString refuses to overwrite such a file.
    bool exists = false;
    bool readable = false;
    QString readError;
    QStringList lines;
    // These defaults hold for a new or empty file: "\n" line ends and a final line end.
    QString newline = QStringLiteral("\n");
    bool endsWithNewline = true;
};

IniLines load(const QString& path)
{
    IniLines ini;
    QFile file(path);
    ini.exists = file.exists();
    if (!ini.exists) return ini;
    if (!file.open(QIODevice::ReadOnly)) {
        ini.readError = file.errorString();
        return ini;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ini.readError = file.errorString();
        return ini;
    }
    ini.readable = true;
    const QString text = decodeExternalText(bytes);
    // A single CRLF anywhere makes the whole file be written back with CRLF.
    if (text.contains(QLatin1String("\r\n"))) ini.newline = QStringLiteral("\r\n");
    if (text.isEmpty()) return ini;
    // Splitting "a\nb\n" gives "a", "b" and an empty last item, which is removed next when the
    // text ends with a line end.
    ini.lines = text.split(QLatin1Char('\n'));
    ini.endsWithNewline = text.endsWith(QLatin1Char('\n'));
    if (ini.endsWithNewline) ini.lines.removeLast();
    // Only a '\r' at the end of a line is dropped, so CRLF files give the same lines as LF ones;
    // any other '\r' stays.
    for (QString& line : ini.lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return ini;
}

bool sectionName(const QString& line, QString& name)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('['))) return false;
    // The first ']' closes the name, so "[Main] ; note" gives "Main" and the text after the
    // bracket is ignored.
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0) return false;
    name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Index of the header line of the first section of that name, or -1.
int findSection(const QStringList& lines, const QString& section)
{
    QString name;
    for (int i = 0; i < lines.size(); ++i)
        if (sectionName(lines[i], name) && sameName(name, section.trimmed())) return i;
    return -1;
}

// One past the last line of the section whose header is at headerIndex.
int sectionEnd(const QStringList& lines, int headerIndex)
{
    QString name;
    // A section runs up to the next header line, so lines before the first header belong to no
    // section.
    for (int i = headerIndex + 1; i < lines.size(); ++i)
        if (sectionName(lines[i], name)) return i;
    return static_cast<int>(lines.size());
}

// Index of the key's line within the section, or -1.
int findKey(const QStringList& lines, int headerIndex, const QString& key)
{
    const int end = sectionEnd(lines, headerIndex);
    for (int i = headerIndex + 1; i < end; ++i) {
        const qsizetype equals = lines[i].indexOf(QLatin1Char('='));
        // A line without '=' is skipped; the key is the trimmed text before the first '=', so "
        // Port = 5" matches "port".
        if (equals >= 0 && sameName(lines[i].left(equals).trimmed(), key.trimmed())) return i;
    }
    return -1;
}

std::optional<QString> lookUp(const QString& path, const QString& section, const QString& key)
{
    const IniLines ini = load(path);
    if (!ini.readable) return std::nullopt;
    const int header = findSection(ini.lines, section);
    if (header < 0) return std::nullopt;
    const int line = findKey(ini.lines, header, key);
    if (line < 0) return std::nullopt;
    const QString& text = ini.lines[line];
    // The value is everything after the first '=', trimmed, so "Path=a=b" gives "a=b".
    return text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed();
}

// A value that is wholly an integer (blanks around it aside), or nothing.
std::optional<int> wholeInteger(const QString& text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // After trimming, a space can only be inside the value, as in "1 2", which is rejected; an
    // empty value also counts as missing.
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char(' '))) return std::nullopt;
    // toInt fails on "12abc", "1.5" and numbers beyond the int range, so these give the default.
    const int value = trimmed.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

bool hasLineBreak(const QString& text) { return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')); }

bool fail(QString* errorText, const QString& message)
{
    if (errorText) *errorText = message;
    return false;
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return lookUp(path_, section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const auto text = lookUp(path_, section, key);
    if (!text) return defaultValue;
    return wholeInteger(*text).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    // A missing or non-integer value falls back to the default as 1 or 0; any non-zero integer,
    // such as -1 or 2, reads as true.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return lookUp(path_, section, key).has_value();
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value, QString* errorText)
{
    const QString sectionText = section.trimmed();
    const QString keyText = key.trimmed();
    // A ']' or a line break in the section name would make the written header read back as another
    // section or a broken one.
    if (sectionText.isEmpty() || sectionText.contains(QLatin1Char(']')) || hasLineBreak(sectionText))
        return fail(errorText, QStringLiteral("Недопустимое имя раздела «%1» в файле %2").arg(section, path_));
    // A '=' in the key would split differently when read back, and a leading '[' would make the
    // line read as a section header.
    if (keyText.isEmpty() || keyText.contains(QLatin1Char('=')) || keyText.startsWith(QLatin1Char('[')) ||
        hasLineBreak(keyText))
        return fail(errorText, QStringLiteral("Недопустимое имя параметра «%1» в файле %2").arg(key, path_));
    if (hasLineBreak(value))
        return fail(errorText, QStringLiteral("Значение параметра «%1» содержит перевод строки").arg(key));

    IniLines ini = load(path_);
    // A file that exists but cannot be read must not be replaced by one key.
    if (ini.exists && !ini.readable)
        return fail(errorText, QStringLiteral("Не удалось прочитать файл %1: %2").arg(path_, ini.readError));
#ifdef Q_OS_WIN
    // Only a new file starts with CRLF; an existing file keeps the line end it was read with.
    if (!ini.exists) ini.newline = QStringLiteral("\r\n");
#endif

    const QString keyLine = keyText + QLatin1Char('=') + value;
    const int header = findSection(ini.lines, sectionText);
    if (header < 0) {
        // A blank line separates the new section from any non-blank text above it; the header and
        // the key then go at the very end of the file.
        if (!ini.lines.isEmpty() && !ini.lines.last().trimmed().isEmpty()) ini.lines.append(QString());
        ini.lines.append(QLatin1Char('[') + sectionText + QLatin1Char(']'));
        ini.lines.append(keyLine);
        ini.endsWithNewline = true;
    } else {
        const int line = findKey(ini.lines, header, keyText);
        if (line >= 0) {
            const QString& old = ini.lines[line];
            // The existing key's spelling is kept and only the value is replaced: "Port = 5"
            // written as "port" with 6 becomes "Port=6", without the spaces around '='.
            ini.lines[line] = old.left(old.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + value;
        } else {
            // after the last non-blank line of the section
            int insertAt = sectionEnd(ini.lines, header);
            while (insertAt - 1 > header && ini.lines[insertAt - 1].trimmed().isEmpty()) --insertAt;
            // A key that lands after the file's last line gives the file a final line end, even if
            // it had none.
            if (insertAt == ini.lines.size()) ini.endsWithNewline = true;
            ini.lines.insert(insertAt, keyLine);
        }
    }

    QString text = ini.lines.join(ini.newline);
    // Adding the line end back restores the final line end that load() removed when splitting.
    if (ini.endsWithNewline) text += ini.newline;
    // Written beside and renamed over: a symbolic link planted under the
    // file's name is refused, never followed.
    QString writeError;
    if (!ReplaceFileContents(path_, text.toUtf8(), FileModeOnReplace::KeepExisting, &writeError)) {
        // The error also goes to Qt's warning log, so a caller that passes no errorText still
        // leaves a trace.
        qWarning("%s", qUtf8Printable(writeError));
        return fail(errorText, writeError);
    }
    return true;
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value, QString* errorText)
{
    // Written in plain decimal, e.g. -5 as "-5", which readInteger reads back unchanged.
    return writeString(section, key, QString::number(value), errorText);
}
