#include "register/register_row.h"

#include "platform/format_settings.h"
#include "platform/sql/db_statement.h"
#include "register/register_columns.h"

RegisterResultColumns RegisterResultColumns::locate(const DbStatement& result)
{
    RegisterResultColumns c;
    c.id = result.fieldIndex(QStringLiteral("ID_KESTRUNS"));
    c.species = result.fieldIndex(QStringLiteral("SPECIES"));
    c.groupName = result.fieldIndex(QStringLiteral("NAMEGRRES"));
    c.resName = result.fieldIndex(QStringLiteral("NAMERES"));
    c.dateOff = result.fieldIndex(QStringLiteral("DATE_TIME_OFF"));
    c.dateOn = result.fieldIndex(QStringLiteral("DATE_TIME_ON"));
    c.podst = result.fieldIndex(QStringLiteral("NAME_PODST"));
    c.rpTp = result.fieldIndex(QStringLiteral("NAME_RP_TP"));
    c.fider = result.fieldIndex(QStringLiteral("FIDER"));
    c.region = result.fieldIndex(QStringLiteral("REGION_OFF"));
    c.reason = result.fieldIndex(QStringLiteral("REASON"));
    c.power = result.fieldIndex(QStringLiteral("POWER_NOT_GIVE"));
    return c;
}

bool RegisterResultColumns::complete() const
{
    for (int index : {id, species, groupName, resName, dateOff, dateOn, podst, rpTp, fider, region, reason, power})
        if (index < 0) return false;
    return true;
}

namespace {

void readText(const DbStatement& result, int column, QString& text, TextLines& lines)
{
    const QString stored = result.fieldAsText(column);
    text = DisplayTextForm(stored);
    lines = SplitTextLinesBounded(stored);
}

}  // namespace

int ReadRegisterRow(const DbStatement& result, const RegisterResultColumns& columns, Undersupply& record)
{
    ClearRecord(record);
    record.Species = static_cast<std::int32_t>(result.fieldAsInteger(columns.species));
    record.ResGroupName = result.fieldAsText(columns.groupName);
    record.ResName = result.fieldAsText(columns.resName);
    const DayDate off = result.fieldAsDate(columns.dateOff);
    record.DateOff = day_date::datePart(off);
    record.TimeOff = off;
    const DayDate on = result.fieldAsDate(columns.dateOn);
    record.DateOn = on;
    record.TimeOn = on;
    readText(result, columns.podst, record.PodstText, record.PodstLines);
    readText(result, columns.rpTp, record.RpTpText, record.RpTpLines);
    readText(result, columns.fider, record.FiderText, record.FiderLines);
    readText(result, columns.region, record.RegionText, record.RegionLines);
    readText(result, columns.reason, record.ReasonText, record.ReasonLines);
    record.PowerNotGiven = result.fieldAsFloat(columns.power);
    return static_cast<int>(result.fieldAsInteger(columns.id));
}

QStringList RegisterRowCells(const Undersupply& record, int species)
{
    const auto& columns = RegisterColumns(species);
    QStringList cells;
    cells.reserve(static_cast<qsizetype>(columns.size()));
    for (const RegisterColumn& column : columns) {
        switch (column.field) {
            case RegisterField::Marker:
                cells << QStringLiteral("#");
                break;
            case RegisterField::DateOff:
                cells << day_date::formatShort(record.DateOff);
                break;
            case RegisterField::TimeOff:
                cells << day_date::formatTime(record.TimeOff);
                break;
            case RegisterField::ResName:
                cells << record.ResName.str();
                break;
            case RegisterField::ResGroupName:
                cells << record.ResGroupName.str();
                break;
            case RegisterField::PodstText:
                cells << record.PodstText;
                break;
            case RegisterField::RpTpText:
                cells << record.RpTpText;
                break;
            case RegisterField::FiderText:
                cells << record.FiderText;
                break;
            case RegisterField::RegionText:
                cells << record.RegionText;
                break;
            case RegisterField::DateOn:
                cells << day_date::formatShort(record.DateOn);
                break;
            case RegisterField::TimeOn:
                cells << day_date::formatTime(record.TimeOn);
                break;
            case RegisterField::ReasonText:
                cells << record.ReasonText;
                break;
            case RegisterField::PowerNotGiven:
                cells << formatGeneralFloat(record.PowerNotGiven, 15);
                break;
        }
    }
    return cells;
}

QString BottomLineText(int outageCount, double undersupplyTotal)
{
    return QStringLiteral("Количество отключений ") + QString::number(outageCount) +
           QStringLiteral(", суммарный недоотпуск ") + formatGeneralFloat(undersupplyTotal, 8) +
           QStringLiteral(" мВт*час");
}
