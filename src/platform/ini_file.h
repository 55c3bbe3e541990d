#pragma once
// Initialisation files with the behaviour of the Windows profile functions:
// section and key names are case-insensitive, a missing file, section or key
// gives the default, a value that is not an integer counts as missing, and
// writing one key keeps every other line of the file as it was.
// Files are decoded as UTF-8 when valid, otherwise Windows-1251, and written
// back as UTF-8.

#include <QString>

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return path_; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    bool hasKey(const QString& section, const QString& key) const;

    // Writes one key, creating the file or section when needed; false with
    // errorText set when the file cannot be written.
    bool writeString(const QString& section, const QString& key, const QString& value, QString* errorText = nullptr);
    bool writeInteger(const QString& section, const QString& key, int value, QString* errorText = nullptr);

private:
    QString path_;
};
