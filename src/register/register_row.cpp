/*
 * Turns one row of the selection's result into the working record, and the record into grid cells.
 * locate looks up the column positions by name once per result, and complete tells whether all
 * twelve were found. ReadRegisterRowValues then fills the record and the stored texts for each
 * row, and SetRegisterRowLines adds the line lists; ReadRegisterRow does both in one call.
 * RegisterRowCellViews::fill walks the species' column list and yields views into the record or
 * into its own buffer, which RegisterRowCells copies into strings.
 */
#include "register/register_row.h"

#include "platform/format_settings.h"
#include "platform/sql/db_statement.h"
#include "register/register_columns.h"

#include <algorithm>

RegisterResultColumns RegisterResultColumns::locate(const DbStatement& result)
{
    RegisterResultColumns c;
    // Every position is looked up, and a missing column simply leaves its value as fieldIndex
    // gives it. locate itself never rejects the result.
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
    // All twelve positions must be non-negative, so one missing column fails the whole check.
    for (int index : {id, species, groupName, resName, dateOff, dateOn, podst, rpTp, fider, region, reason, power})
        if (index < 0) return false;
    return true;
}

namespace {

// The stored text, and its display form (every "#" a blank) into shown's own
// storage: a long read makes no second string per text.
QString readText(const DbStatement& result, int column, QString& shown)
{
    QString stored = result.fieldAsText(column);
    // A shown that shares its data is first swapped for an empty string, so the resize below does
    // not copy the old contents. A detached shown is reused in place, and repeated reads into one
    // record reuse its buffer.
    if (!shown.isDetached()) shown = QString();
    shown.resize(stored.size());
    // Copies the text with each '#' turned into a blank. The length is unchanged, so shown ends
    // exactly as long as stored. Example: "A#B#" shows as "A B ".
    std::replace_copy(stored.cbegin(), stored.cend(), shown.begin(), QChar(u'#'), QChar(u' '));
    return stored;
}

}  // namespace

int ReadRegisterRowValues(const DbStatement& result, const RegisterResultColumns& columns, Undersupply& record,
                          StoredRowTexts& stored)
{
    ClearRecord(record);
    // A failure part-way leaves the texts not read yet without lines, as
    // ClearRecord leaves them.
    stored = {};
    // The integer read is narrowed to the record's 32-bit species.
    record.Species = static_cast<std::int32_t>(result.fieldAsInteger(columns.species));
    record.ResGroupName = result.fieldAsText(columns.groupName);
    record.ResName = result.fieldAsText(columns.resName);
    // The switch-off value is read once and split: DateOff gets the day alone and TimeOff the full
    // value. The switch-on value goes whole into both DateOn and TimeOn.
    const DayDate off = result.fieldAsDate(columns.dateOff);
    record.DateOff = day_date::datePart(off);
    record.TimeOff = off;
    const DayDate on = result.fieldAsDate(columns.dateOn);
    record.DateOn = on;
    record.TimeOn = on;
    // Each call leaves the display form in the record's field and returns the stored form, which
    // is kept for the line lists.
    stored.podst = readText(result, columns.podst, record.PodstText);
    stored.rpTp = readText(result, columns.rpTp, record.RpTpText);
    stored.fider = readText(result, columns.fider, record.FiderText);
    stored.region = readText(result, columns.region, record.RegionText);
    stored.reason = readText(result, columns.reason, record.ReasonText);
    record.PowerNotGiven = result.fieldAsFloat(columns.power);
    return static_cast<int>(result.fieldAsInteger(columns.id));
}

void SetRegisterRowLines(Undersupply& record, const StoredRowTexts& stored)
{
    // The lists come from the stored texts, where '#' ends each line, not from the display forms,
    // where those marks are already blanks.
    record.PodstLines = SplitTextLinesBounded(stored.podst);
    record.RpTpLines = SplitTextLinesBounded(stored.rpTp);
    record.FiderLines = SplitTextLinesBounded(stored.fider);
    record.RegionLines = SplitTextLinesBounded(stored.region);
    record.ReasonLines = SplitTextLinesBounded(stored.reason);
}

int ReadRegisterRow(const DbStatement& result, const RegisterResultColumns& columns, Undersupply& record)
{
    // The stored texts live only for this call; the record keeps the result.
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
    // One shared "#" string is viewed by every row's marker cell.
    static const QString marker = QStringLiteral("#");
    const auto& columns = RegisterColumns(species);
    cells_.clear();
    cells_.reserve(columns.size());
    // Sized before any view is taken, with room for every column at the larger of the two
    // formatted widths. Growing the buffer during the loop could move its data and leave earlier
    // views dangling.
    formatted_.resize(columns.size() * std::max<std::size_t>(day_date::kShortTextChars, kGeneralFloatChars));
    char16_t* free = formatted_.data();
    // Turns the next length characters written at free into a view and moves free past them, so
    // formatted cells pack one after another. Example: an 8-character date at offset 0 views 0 to
    // 8, and the next cell starts at 8.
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
                // Views into the record's own strings, valid only while the record stays
                // unchanged.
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
                // Written into the buffer like the dates, in general float form with 15 digits.
                cells_.push_back(formatted(formatGeneralFloatTo(record.PowerNotGiven, 15, free)));
                break;
        }
    }
}

QString BottomLineText(int outageCount, double undersupplyTotal)
{
    // The total is formatted with 8 digits, fewer than the 15 used in the row cells.
    return QStringLiteral("Количество отключений ") + QString::number(outageCount) +
           QStringLiteral(", суммарный недоотпуск ") + formatGeneralFloat(undersupplyTotal, 8) +
           QStringLiteral(" мВт*час");
}
