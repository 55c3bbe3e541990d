#include "admin/demo_outage_writer.h"

#include "platform/sql/db_statement.h"

#include <QDate>
#include <cmath>

namespace {

// A generated text as a literal; empty text is NULL, as it binds.
QString textLiteral(const QString& text)
{
    if (text.isEmpty()) return QStringLiteral("NULL");
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

}  // namespace

QString demoDateLiteral(DayDate value)
{
    if (value == 0) return QStringLiteral("NULL");
    // The generator works in whole minutes: count them exactly.
    const qint64 minutes = std::llround(value * 24 * 60);
    const QDate day = QDate(1899, 12, 30).addDays(minutes / (24 * 60));
    const qint64 minuteOfDay = minutes % (24 * 60);
    return QStringLiteral("TO_DATE('%1 %2:%3','DD.MM.YYYY hh24:mi')")
        .arg(day.toString(QStringLiteral("dd.MM.yyyy")))
        .arg(minuteOfDay / 60, 2, 10, QLatin1Char('0'))
        .arg(minuteOfDay % 60, 2, 10, QLatin1Char('0'));
}

void DemoOutageWriter::add(qint64 id, const DemoOutage& outage)
{
    if (rows_ > 0) values_ += QLatin1String(",\r\n");
    values_ += QLatin1Char('(') +
               QStringList{QString::number(id),
                           QString::number(outage.groupId),
                           QString::number(outage.resId),
                           QString::number(outage.species),
                           demoDateLiteral(outage.switchedOff),
                           demoDateLiteral(outage.switchedOn),
                           textLiteral(outage.namePodst),
                           textLiteral(outage.nameRpTp),
                           textLiteral(outage.fider),
                           textLiteral(outage.regionOff),
                           textLiteral(outage.reason),
                           QString::number(outage.powerNotGiven, 'f', 2)}
                   .join(QLatin1Char(',')) +
               QLatin1Char(')');
    if (++rows_ == kRowsPerStatement) flush();
}

void DemoOutageWriter::flush()
{
    if (rows_ == 0) return;
    DbStatement insert(&session_);
    insert.addLine(
        QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, ID_GRRES, ID_RES, SPECIES, DATE_TIME_OFF, DATE_TIME_ON,"
                       " NAME_PODST, NAME_RP_TP, FIDER, REGION_OFF, REASON, POWER_NOT_GIVE) VALUES"));
    insert.addLine(values_);
    insert.execute();
    values_.clear();
    rows_ = 0;
}
