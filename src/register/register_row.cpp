#include "register/register_row.h"

#include "platform/format_settings.h"
#include "platform/sql/db_statement.h"
#include "register/register_columns.h"

#include <algorithm>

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
    c.groupId = result.fieldIndex(QStringLiteral("ID_GRRES"));
    c.resId = result.fieldIndex(QStringLiteral("ID_RES"));
    return c;
}

bool RegisterResultColumns::complete() const
{
    for (int index : {id, species, groupName, resName, dateOff, dateOn, podst, rpTp, fider, region, reason, power})
        if (index < 0) return false;
    return true;
}

namespace {

// The stored text into stored and its display form (every "#" a blank) into
// shown, each into its own storage: a long read makes no string per text.
void readText(const DbStatement& result, int column, QString& stored, QString& shown)
{
    result.fieldTextInto(column, stored);
    if (!shown.isDetached()) shown = QString();
    shown.resize(stored.size());
    std::replace_copy(stored.cbegin(), stored.cend(), shown.begin(), QChar(u'#'), QChar(u' '));
}

// The name column of a group or RES, through names by the identifier when
// the result has one (0 and NULL are read every time).
template <int N>
void readName(const DbStatement& result, int nameColumn, int idColumn, QHash<qint64, QString>* names,
              BoundedString<N>& into)
{
    const qint64 id = names && idColumn >= 0 ? result.fieldAsInteger(idColumn) : 0;
    if (id == 0) {
        into = result.fieldAsText(nameColumn);
        return;
    }
    auto known = names->constFind(id);
    if (known == names->constEnd()) known = names->insert(id, BoundedString<N>(result.fieldAsText(nameColumn)).str());
    into = *known;
}

}  // namespace

int ReadRegisterRowValues(const DbStatement& result, const RegisterResultColumns& columns, Undersupply& record,
                          StoredRowTexts& stored, RegisterStructureNames* names)
{
    ClearRecord(record);
    // A failure part-way leaves the texts not read yet without lines, as
    // ClearRecord leaves them.
    for (QString* text : {&stored.podst, &stored.rpTp, &stored.fider, &stored.region, &stored.reason})
        text->truncate(0);
    record.Species = static_cast<std::int32_t>(result.fieldAsInteger(columns.species));
    readName(result, columns.groupName, columns.groupId, names ? &names->groups : nullptr, record.ResGroupName);
    readName(result, columns.resName, columns.resId, names ? &names->res : nullptr, record.ResName);
    const DayDate off = result.fieldAsDate(columns.dateOff);
    record.DateOff = day_date::datePart(off);
    record.TimeOff = off;
    const DayDate on = result.fieldAsDate(columns.dateOn);
    record.DateOn = on;
    record.TimeOn = on;
    readText(result, columns.podst, stored.podst, record.PodstText);
    readText(result, columns.rpTp, stored.rpTp, record.RpTpText);
    readText(result, columns.fider, stored.fider, record.FiderText);
    readText(result, columns.region, stored.region, record.RegionText);
    readText(result, columns.reason, stored.reason, record.ReasonText);
    record.PowerNotGiven = result.fieldAsFloat(columns.power);
    return static_cast<int>(result.fieldAsInteger(columns.id));
}

void SetRegisterRowLines(Undersupply& record, const StoredRowTexts& stored)
{
    record.PodstLines = SplitTextLinesBounded(stored.podst);
    record.RpTpLines = SplitTextLinesBounded(stored.rpTp);
    record.FiderLines = SplitTextLinesBounded(stored.fider);
    record.RegionLines = SplitTextLinesBounded(stored.region);
    record.ReasonLines = SplitTextLinesBounded(stored.reason);
}

int ReadRegisterRow(const DbStatement& result, const RegisterResultColumns& columns, Undersupply& record)
{
    StoredRowTexts stored;
    const int id = ReadRegisterRowValues(result, columns, record, stored);
    SetRegisterRowLines(record, stored);
    return id;
}

QStringList RegisterRowCells(const Undersupply& record, int species)
{
    RegisterRowCellViews views;
    views.fill(record, species);
    QStringList cells;
    cells.reserve(static_cast<qsizetype>(views.cells().size()));
    for (const QStringView cell : views.cells()) cells << cell.toString();
    return cells;
}

void RegisterRowCellViews::fill(const Undersupply& record, int species)
{
    static const QString marker = QStringLiteral("#");
    const auto& columns = RegisterColumns(species);
    cells_.clear();
    cells_.reserve(columns.size());
    formatted_.resize(columns.size() * std::max<std::size_t>(day_date::kShortTextChars, kGeneralFloatChars));
    char16_t* free = formatted_.data();
    const auto formatted = [&](qsizetype length) {
        const QStringView text(free, length);
        free += length;
        return text;
    };
    for (const RegisterColumn& column : columns) {
        switch (column.field) {
            case RegisterField::Marker:
                cells_.push_back(marker);
                break;
            case RegisterField::DateOff:
                cells_.push_back(formatted(day_date::formatShortTo(record.DateOff, free)));
                break;
            case RegisterField::TimeOff:
                cells_.push_back(formatted(day_date::formatTimeTo(record.TimeOff, free)));
                break;
            case RegisterField::ResName:
                cells_.push_back(record.ResName.str());
                break;
            case RegisterField::ResGroupName:
                cells_.push_back(record.ResGroupName.str());
                break;
            case RegisterField::PodstText:
                cells_.push_back(record.PodstText);
                break;
            case RegisterField::RpTpText:
                cells_.push_back(record.RpTpText);
                break;
            case RegisterField::FiderText:
                cells_.push_back(record.FiderText);
                break;
            case RegisterField::RegionText:
                cells_.push_back(record.RegionText);
                break;
            case RegisterField::DateOn:
                cells_.push_back(formatted(day_date::formatShortTo(record.DateOn, free)));
                break;
            case RegisterField::TimeOn:
                cells_.push_back(formatted(day_date::formatTimeTo(record.TimeOn, free)));
                break;
            case RegisterField::ReasonText:
                cells_.push_back(record.ReasonText);
                break;
            case RegisterField::PowerNotGiven:
                cells_.push_back(formatted(formatGeneralFloatTo(record.PowerNotGiven, 15, free)));
                break;
        }
    }
}

QString BottomLineText(int outageCount, double undersupplyTotal)
{
    return QStringLiteral("Количество отключений ") + QString::number(outageCount) +
           QStringLiteral(", суммарный недоотпуск ") + formatGeneralFloat(undersupplyTotal, 8) +
           QStringLiteral(" мВт*час");
}
