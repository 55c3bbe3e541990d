#include "exchange/mail_folder_setting.h"

#include "session/session_state.h"
#include "platform/ini_file.h"

#include <QDir>

namespace {

const QString kSection = QStringLiteral("From_post");

bool isSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == u'\\' || c == u'/' || c == u':';
#else
    return c == u'/';
#endif
}

}  // namespace

QString MailFolderSetting(const QString& mode, const QString& value)
{
    if (mode != QStringLiteral("write") && mode != QStringLiteral("read")) return {};
    const QString folder = session().WorkFolder;
    if (!folder.isEmpty()) QDir::setCurrent(folder);
    IniFile ini(QDir(folder).filePath(QStringLiteral("Temp.tmp")));
    if (mode == QStringLiteral("write")) {
        // The key only informs the mail-handling tool; a file that cannot be
        // written costs the import nothing.
        ini.writeString(kSection, QStringLiteral("Kestrun_dir"), value);
        return {};
    }
    return ini.readString(kSection, QStringLiteral("plan_param"));
}

QString RequestFolderPart(const QString& fileName)
{
    qsizetype last = fileName.size() - 1;
    while (last >= 0 && !isSeparator(fileName[last])) --last;
    if (last < 0) return {};
    QString folder = fileName.left(last + 1);
    // Drop the trailing separator unless it stands for a root: the very first
    // character, or one after a drive colon or another separator.
    if (folder.size() > 1 && folder.back() != u':') {
        const QChar before = folder[folder.size() - 2];
        if (before != u':' && !isSeparator(before)) folder.chop(1);
    }
    return folder;
}
