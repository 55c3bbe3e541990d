/*
 * Stored history rows are turned into display lines. HistoryColumnChanges expands each version
 * into its column changes, and each change becomes one line. Column names get Russian titles and
 * operations get Russian action words. Texts show their "#" breaks as blanks unless only the
 * breaks changed.
 */
#include "editing/outage_history_lines.h"

#include "db/history_changes.h"
#include "db/history_setup.h"

#include <QHash>

QString OutageFieldTitle(const QString& column)
{
    static const QHash<QString, QString> titles = {
        {QStringLiteral("ID_KESTRUNS"), QStringLiteral("Номер записи")},
        {QStringLiteral("ID_GRRES"), QStringLiteral("Группа РЭС")},
        {QStringLiteral("ID_RES"), QStringLiteral("РЭС")},
        {QStringLiteral("SPECIES"), QStringLiteral("Вид отключения")},
        {QStringLiteral("DATE_TIME_OFF"), QStringLiteral("Время отключения")},
        {QStringLiteral("DATE_TIME_ON"), QStringLiteral("Время включения")},
        {QStringLiteral("NAME_PODST"), QStringLiteral("Подстанция")},
        {QStringLiteral("NAME_RP_TP"), QStringLiteral("РП, ТП")},
        {QStringLiteral("FIDER"), QStringLiteral("Фидер")},
        {QStringLiteral("REGION_OFF"), QStringLiteral("Отключённый район")},
        {QStringLiteral("REASON"), QStringLiteral("Причина")},
        {QStringLiteral("POWER_NOT_GIVE"), QStringLiteral("Недоотпуск")},
        {QStringLiteral("DEL_PROP"), QStringLiteral("Признак удаления")},
    };
    // A column not in the table is shown under its own name.
    return titles.value(column, column);
}

namespace {

QString actionText(const QString& operation)
{
    if (operation == QLatin1String("insert")) return QStringLiteral("Добавление");
    if (operation == QLatin1String("update")) return QStringLiteral("Изменение");
    if (operation == QLatin1String("delete")) return QStringLiteral("Удаление");
    if (operation == QLatin1String(kBeforeHistoryOperation)) return QStringLiteral("До начала истории");
    // An unknown operation is shown as stored.
    return operation;
}

// A stored text as the register's grid shows it: its "#" line breaks as
// blanks, none at the end.
QString shownText(const QString& stored)
{
    QString shown = stored;
    shown.replace(QLatin1Char('#'), QLatin1Char(' '));
    return shown.trimmed();
}

}  // namespace

std::vector<OutageHistoryLine> OutageHistoryLines(const std::vector<HistoryRow>& versions)
{
    std::vector<OutageHistoryLine> lines;
    // The walk runs from the end of the vector, so the output is newest first only when the rows
    // arrive oldest first.
    for (auto version = versions.rbegin(); version != versions.rend(); ++version) {
        // A version with no column changes yields no line, so its time and author are not shown at
        // all.
        const std::vector<HistoryColumnChange> changes = HistoryColumnChanges(version->changes);
        bool first = true;
        for (const HistoryColumnChange& change : changes) {
            OutageHistoryLine line;
            line.seq = version->seq;
            // deletion is set on every line of a delete version, not only on its first.
            line.deletion = version->operation == QLatin1String("delete");
            if (first) {
                line.versionStart = true;
                line.when = HistoryLocalTimeText(version->changedAt);
                line.who = version->login.value_or(QString());
                line.workstation = version->workstation.value_or(QString());
                // The address is added only when it is present, non-empty and different from the
                // workstation name: workstation "A" with address "B" shows as "A (B)".
                if (version->clientAddress && !version->clientAddress->isEmpty() &&
                    *version->clientAddress != line.workstation)
                    line.workstation += QStringLiteral(" (%1)").arg(*version->clientAddress);
                line.action = actionText(version->operation);
            }
            first = false;
            line.field = OutageFieldTitle(change.column);
            line.oldText = shownText(change.oldText);
            line.newText = shownText(change.newText);
            // A change of nothing but the line breaks shows them as stored.
            if (line.oldText == line.newText) {
                line.oldText = change.oldText;
                line.newText = change.newText;
            }
            lines.push_back(line);
        }
    }
    return lines;
}
