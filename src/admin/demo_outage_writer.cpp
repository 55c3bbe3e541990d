/*
 * Writes generated outages into KESTRUNS in one of two ways, chosen by the server kind at
 * construction. On SQLite each add executes one prepared insert with bound values at once. On
 * other servers add appends a literal row to values_, and a multi-row INSERT goes out every
 * kRowsPerStatement rows. flush must follow the last add, or up to kRowsPerStatement minus one
 * rows are never sent. A DayDate counts days from 30 December 1899, with the time as its fraction,
 * and zero is written as NULL.
 */
#include "admin/demo_outage_writer.h"

#include "platform/sql/db_session.h"

#include <QDate>
#include <cmath>

namespace {

const QString kColumns = QStringLiteral(
    "INSERT INTO KESTRUNS (ID_KESTRUNS, ID_GRRES, ID_RES, SPECIES, DATE_TIME_OFF, DATE_TIME_ON,"
    " NAME_PODST, NAME_RP_TP, FIDER, REGION_OFF, REASON, POWER_NOT_GIVE) VALUES");

// A generated text as a literal; empty text is NULL, as it binds.
QString textLiteral(const QString& text)
{
    // Single quotes are doubled, the standard SQL escape: it's becomes 'it''s'.
    if (text.isEmpty()) return QStringLiteral("NULL");
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The undersupply as written: to hundredths.
QString powerText(double power) { return QString::number(power, 'f', 2); }

struct DayAndMinute {
    QDate day;
    int minuteOfDay = 0;
};

// The generator works in whole minutes: count them exactly.
DayAndMinute dayAndMinute(DayDate value)
{
    // Rounding to whole minutes absorbs floating-point error in the fraction. Example: 45000.75
    // gives 64801080 minutes, so 45000 days are added to the base day and minuteOfDay is 1080,
    // which is 18:00.
    const qint64 minutes = std::llround(value * 24 * 60);
    return {QDate(1899, 12, 30).addDays(minutes / (24 * 60)), int(minutes % (24 * 60))};
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

QString demoDateLiteral(DayDate value)
{
    // Zero means no date and becomes the literal NULL in the VALUES list.
    if (value == 0) return QStringLiteral("NULL");
    const DayAndMinute at = dayAndMinute(value);
    // An explicit format tells the server how to read the text, for example 18:00 on the day
    // computed above.
    return QStringLiteral("TO_DATE('%1 %2:%3','DD.MM.YYYY hh24:mi')")
        .arg(at.day.toString(QStringLiteral("dd.MM.yyyy")), twoDigits(at.minuteOfDay / 60),
             twoDigits(at.minuteOfDay % 60));
}

QString demoDateText(DayDate value)
{
    // The empty text binds as NULL, matching the NULL that demoDateLiteral writes for zero.
    if (value == 0) return {};
    const DayAndMinute at = dayAndMinute(value);
    // The seconds are always written as zero because the generator works in whole minutes.
    return at.day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + twoDigits(at.minuteOfDay / 60) +
           QLatin1Char(':') + twoDigits(at.minuteOfDay % 60) + QStringLiteral(":00");
}

DemoOutageWriter::DemoOutageWriter(DbSession& session)
    : session_(session), bindRows_(session.serverKind() == DbServerKind::Sqlite), rowInsert_(&session)
{
    if (!bindRows_) return;
    rowInsert_.setSql(kColumns +
                      QStringLiteral(" (:ID, :GRRES, :RES, :SPECIES, :DATE_OFF, :DATE_ON, :PODST, :RP_TP, :FIDER,"
                                     " :REGION, :REASON, :POWER)"));
    for (const char* name : {"ID", "GRRES", "RES", "SPECIES"}) rowInsert_.declareVariable(name, DbType::Integer);
    // Dates and the undersupply go as the texts the literals hold: the server
    // converts them exactly as it converts those literals.
    for (const char* name : {"DATE_OFF", "DATE_ON", "PODST", "RP_TP", "FIDER", "REGION", "REASON", "POWER"})
        rowInsert_.declareVariable(name, DbType::Text);
}

void DemoOutageWriter::add(qint64 id, const DemoOutage& outage)
{
    if (bindRows_)
        writeBound(id, outage);
    else
        addLiteral(id, outage);
}

void DemoOutageWriter::writeBound(qint64 id, const DemoOutage& outage)
{
    rowInsert_.setInteger(QStringLiteral("ID"), id);
    rowInsert_.setInteger(QStringLiteral("GRRES"), outage.groupId);
    rowInsert_.setInteger(QStringLiteral("RES"), outage.resId);
    rowInsert_.setInteger(QStringLiteral("SPECIES"), outage.species);
    rowInsert_.setText(QStringLiteral("DATE_OFF"), demoDateText(outage.switchedOff));
    rowInsert_.setText(QStringLiteral("DATE_ON"), demoDateText(outage.switchedOn));
    rowInsert_.setText(QStringLiteral("PODST"), outage.namePodst);
    rowInsert_.setText(QStringLiteral("RP_TP"), outage.nameRpTp);
    rowInsert_.setText(QStringLiteral("FIDER"), outage.fider);
    rowInsert_.setText(QStringLiteral("REGION"), outage.regionOff);
    rowInsert_.setText(QStringLiteral("REASON"), outage.reason);
    rowInsert_.setText(QStringLiteral("POWER"), powerText(outage.powerNotGiven));
    // Each bound row is executed here, so nothing is buffered and flush has nothing to send on
    // SQLite.
    rowInsert_.execute();
}

void DemoOutageWriter::addLiteral(qint64 id, const DemoOutage& outage)
{
    // A comma and CRLF separate the rows, putting each row on its own line of the statement text.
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
                           powerText(outage.powerNotGiven)}
                   .join(QLatin1Char(',')) +
               QLatin1Char(')');
    // Reaching the batch size sends the statement at once and resets rows_, which keeps the text
    // of each statement bounded.
    if (++rows_ == kRowsPerStatement) flush();
}

void DemoOutageWriter::flush()
{
    // With no pending rows, which is always the case on SQLite, no empty INSERT is sent.
    if (rows_ == 0) return;
    // A new statement is made for each batch because its text differs every time; kColumns ends in
    // VALUES, so it and the row list form a single INSERT.
    DbStatement insert(&session_);
    insert.addLine(kColumns);
    insert.addLine(values_);
    insert.execute();
    // The buffer is cleared only after execute returns; if execute throws, the pending rows and
    // rows_ are kept.
    values_.clear();
    rows_ = 0;
}
