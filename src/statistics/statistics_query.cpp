#include "statistics/statistics_query.h"

#include "editing/interval_rules.h"
#include "platform/sql/db_statement.h"
#include "register/outage_kinds.h"
#include "statistics/page_columns.h"
#include "statistics/text_folding.h"

#include <QHash>
#include <algorithm>

namespace {

using B = StatisticsBreakdown;

// Both statements select the same outages (the conditions that follow
// "DEL_PROP = 0"): on one of the six pages (or the asked one), switched off
// within the interval as the register selection bounds it.  A unary plus
// keeps the page index out of SQLite's plan where another index reads less:
// over the six pages the page index would read every year, where the
// switch-off index reads the interval alone.
enum class PageIndex { Usable, Unused };

QStringList commonConditions(const StatisticsRequest& request, PageIndex pageIndex)
{
    const QString species =
        pageIndex == PageIndex::Usable ? QStringLiteral("AND SPECIES") : QStringLiteral("AND +SPECIES");
    QStringList lines = {QStringLiteral("AND DATE_TIME_OFF >= :FIRST_MOMENT AND DATE_TIME_OFF <= :LAST_MOMENT")};
    if (request.species != kAllSpecies)
        lines << species + QStringLiteral(" = :SPECIES");
    else
        lines << QStringLiteral("AND +") + SixPagesCondition();
    if (request.breakdown == B::Protection) lines << QStringLiteral("AND ") + ProtectionPagesCondition();
    return lines;
}

void bindCommon(DbStatement& statement, const StatisticsRequest& request)
{
    statement.declareVariable(QStringLiteral("FIRST_MOMENT"), DbType::Date);
    statement.setDate(QStringLiteral("FIRST_MOMENT"), IntervalFirstMoment(request.intervalStart));
    statement.declareVariable(QStringLiteral("LAST_MOMENT"), DbType::Date);
    statement.setDate(QStringLiteral("LAST_MOMENT"), IntervalLastMoment(request.intervalEnd));
    if (request.species != kAllSpecies) {
        statement.declareVariable(QStringLiteral("SPECIES"), DbType::Integer);
        statement.setInteger(QStringLiteral("SPECIES"), request.species);
    }
}

QString hoursExpression(DbServerKind server)
{
    if (server == DbServerKind::Postgres)
        return QStringLiteral("EXTRACT(EPOCH FROM (DATE_TIME_ON - DATE_TIME_OFF)) / 3600.0");
    return QStringLiteral("(JULIANDAY(DATE_TIME_ON) - JULIANDAY(DATE_TIME_OFF)) * 24.0");
}

// The month of the dispatch day an outage falls on: a day runs from 06:00 to
// 05:59 of the next, so six hours are taken off before the month is read.
QString monthExpression(DbServerKind server)
{
    if (server == DbServerKind::Postgres)
        return QStringLiteral("TO_CHAR(DATE_TIME_OFF - INTERVAL '6 hours', 'YYYY-MM')");
    return QStringLiteral("STRFTIME('%Y-%m', DATE_TIME_OFF, '-6 hours')");
}

// The grouping columns of a breakdown: the page, a structure identifier and
// two texts; an empty expression is not grouped by.
struct KeyColumns {
    QString species, id, text, part;
};

KeyColumns keyColumns(B breakdown, DbServerKind server)
{
    switch (breakdown) {
        case B::Group:
            return {{}, QStringLiteral("ID_GRRES"), {}, {}};
        case B::Res:
            return {{}, QStringLiteral("ID_RES"), {}, {}};
        case B::Month:
            return {{}, {}, monthExpression(server), {}};
        case B::Cause:
            return {{}, {}, CauseColumnExpression(), {}};
        case B::Protection:
            return {{}, {}, ProtectionColumnExpression(), {}};
        case B::Element:
            return {QStringLiteral("SPECIES"), ElementOwnerExpression(), ElementNameExpression(),
                    ElementPartExpression()};
    }
    return {};
}

// Every month from the one of the interval's first dispatch day to the one of
// its last, so that a chart shows the months without outages too.
QStringList intervalMonths(const StatisticsRequest& request)
{
    int y = 0, m = 0, d = 0, lastY = 0, lastM = 0;
    if (!day_date::toParts(request.intervalStart, y, m, d)) return {};
    if (!day_date::toParts(IntervalLastMoment(request.intervalEnd) - 0.25, lastY, lastM, d)) return {};
    QStringList months;
    while ((y < lastY || (y == lastY && m <= lastM)) && months.size() < 1200) {
        months << QStringLiteral("%1-%2").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
        if (++m > 12) m = 1, ++y;
    }
    return months;
}

// Names of the groups or RES by identifier, as shown (blanks folded), deleted
// ones included (old outages keep showing the names they were entered with).
QHash<QString, QString> structureNames(DbSession& session, bool groups)
{
    DbStatement statement(&session);
    statement.addLine(groups ? QStringLiteral("SELECT ID_GRRES ID, NAME_GRRES NAME FROM KESTRUN_GRRES")
                             : QStringLiteral("SELECT ID_RES ID, NAME_RES NAME FROM KESTRUN_RES"));
    statement.open();
    QHash<QString, QString> names;
    for (; !statement.eof(); statement.next())
        names.insert(statement.fieldAsText(QStringLiteral("ID")),
                     ShownKeyText(statement.fieldAsText(QStringLiteral("NAME"))));
    statement.close();
    return names;
}

// How often a spelling of a row's name was entered, and the first outage
// entered with it.
struct Spelling {
    QString text;
    qint64 outages = 0;
    qint64 firstId = 0;
};

struct KeyedRow {
    QString sortKey;
    StatisticsRow row;
    // Mostly one or two: a short list is cheaper than a table per row.
    QVector<Spelling> spellings;
    // What tells two rows with one shown name apart: the page, the identifier.
    QString page, identifier;
    QString sortName;  // the shown name case-folded once, for sorting
};

// The spelling of most outages names the row; on a tie the one entered first.
QString chosenSpelling(const KeyedRow& keyed)
{
    const Spelling* best = nullptr;
    for (const Spelling& s : keyed.spellings)
        if (!best || s.outages > best->outages || (s.outages == best->outages && s.firstId < best->firstId)) best = &s;
    return best ? best->text : QString();
}

// One grouped row of the statement, before merging.
struct GroupedRow {
    QString sortKey;
    QString shown;
    QString page, identifier;
};

// Positions of the aggregate statement's columns, looked up once.
struct AggregateColumns {
    int species, id, text, part, outages, stillOff, timed, hours, undersupply, firstId;

    explicit AggregateColumns(const DbStatement& s)
        : species(s.fieldIndex(QStringLiteral("KEY_SPECIES"))),
          id(s.fieldIndex(QStringLiteral("KEY_ID"))),
          text(s.fieldIndex(QStringLiteral("KEY_TEXT"))),
          part(s.fieldIndex(QStringLiteral("KEY_PART"))),
          outages(s.fieldIndex(QStringLiteral("OUTAGES"))),
          stillOff(s.fieldIndex(QStringLiteral("STILL_OFF"))),
          timed(s.fieldIndex(QStringLiteral("TIMED"))),
          hours(s.fieldIndex(QStringLiteral("HOURS"))),
          undersupply(s.fieldIndex(QStringLiteral("UNDERSUPPLY"))),
          firstId(s.fieldIndex(QStringLiteral("FIRST_ID")))
    {
    }
};

// A stored text as shown and folded.  The same names, feeders and causes
// come back in many grouped rows: each distinct text is worked out once.
class KeyTexts {
public:
    struct Forms {
        QString shown, folded;
    };
    const Forms& of(const QString& stored)
    {
        auto known = forms_.constFind(stored);
        if (known == forms_.constEnd()) {
            const QString shown = ShownKeyText(stored);
            known = forms_.insert(stored, Forms{shown, FoldedShownText(shown)});
        }
        return *known;
    }

private:
    QHash<QString, Forms> forms_;
};

GroupedRow groupOf(B breakdown, int requestSpecies, const DbStatement& statement, const AggregateColumns& columns,
                   const QHash<QString, QString>& resNames, const QHash<QString, QString>& groupNames, KeyTexts& texts)
{
    GroupedRow g;
    const QString id = statement.fieldAsText(columns.id);
    const QString text = statement.fieldAsText(columns.text);
    switch (breakdown) {
        case B::Group:
        case B::Res: {
            const QString name = (breakdown == B::Group ? groupNames : resNames).value(id);
            if (name.isEmpty()) return g;  // unknown identifier, no identifier or no name: one row
            g.sortKey = QStringLiteral("#") + id;
            g.shown = name;
            g.identifier = QStringLiteral("№ ") + id;
            return g;
        }
        case B::Month:
            g.sortKey = text;
            g.shown = MonthKeyText(text);
            return g;
        case B::Cause:
        case B::Protection:
            g.shown = texts.of(text).shown;
            g.sortKey = texts.of(text).folded;
            return g;
        case B::Element: {
            const int species = int(statement.fieldAsInteger(columns.species));
            const KeyTexts::Forms name = texts.of(text), part = texts.of(statement.fieldAsText(columns.part));
            const QString &shownName = name.shown, &shownPart = part.shown;
            if (shownName.isEmpty() && shownPart.isEmpty()) return g;
            const QString owner =
                id.isEmpty() ? QString() : (ElementOwnedByGroup(species) ? groupNames : resNames).value(id);
            QStringList shown;
            if (!owner.isEmpty()) shown << owner;
            if (!shownName.isEmpty()) shown << shownName;
            if (!shownPart.isEmpty()) shown << shownPart;
            g.sortKey = QString::number(species) + QLatin1Char('|') + (owner.isEmpty() ? QString() : id) +
                        QLatin1Char('|') + name.folded + QLatin1Char('|') + part.folded;
            g.shown = shown.join(QStringLiteral(", "));
            if (requestSpecies == kAllSpecies) g.page = PageCaption(species).trimmed();
            if (!owner.isEmpty()) g.identifier = QStringLiteral("№ ") + id;
            return g;
        }
    }
    return g;
}

// Rows whose shown names read alike get what tells them apart in brackets:
// the page when they lie on different pages, the identifier when their
// groups or RES differ.
void tellApart(QVector<KeyedRow>& keyed)
{
    QHash<QString, QVector<int>> byName;
    for (int i = 0; i < keyed.size(); ++i)
        if (keyed[i].row.key != UnnamedKeyText()) byName[FoldedShownText(keyed[i].row.key)].push_back(i);
    for (const QVector<int>& same : std::as_const(byName)) {
        if (same.size() < 2) continue;
        bool pagesDiffer = false, identifiersDiffer = false;
        for (int i : same) {
            pagesDiffer |= keyed[i].page != keyed[same[0]].page;
            identifiersDiffer |= keyed[i].identifier != keyed[same[0]].identifier;
        }
        for (int i : same) {
            QStringList marks;
            if (pagesDiffer && !keyed[i].page.isEmpty()) marks << keyed[i].page;
            if (identifiersDiffer && !keyed[i].identifier.isEmpty()) marks << keyed[i].identifier;
            if (!marks.isEmpty()) keyed[i].row.key += QStringLiteral(" (") + marks.join(QStringLiteral(", ")) + ')';
        }
    }
}

}  // namespace

QStringList StatisticsStatementLines(const StatisticsRequest& request, DbServerKind server)
{
    const KeyColumns key = keyColumns(request.breakdown, server);
    auto column = [](const QString& expression, const char* alias) {
        return (expression.isEmpty() ? QStringLiteral("NULL") : expression) + QLatin1Char(' ') +
               QString::fromLatin1(alias) + QStringLiteral(", ");
    };
    QStringList lines = {
        QStringLiteral("SELECT ") + column(key.species, "KEY_SPECIES") + column(key.id, "KEY_ID"),
        column(key.text, "KEY_TEXT") + column(key.part, "KEY_PART"),
        QStringLiteral("COUNT(*) OUTAGES, SUM(CASE WHEN DATE_TIME_ON IS NULL THEN 1 ELSE 0 END) STILL_OFF,"),
        QStringLiteral("SUM(CASE WHEN DATE_TIME_ON IS NULL THEN 0 ELSE 1 END) TIMED,"),
        QStringLiteral("SUM(CASE WHEN DATE_TIME_ON IS NULL THEN 0 ELSE ") + hoursExpression(server) +
            QStringLiteral(" END) HOURS,"),
        QStringLiteral("SUM(POWER_NOT_GIVE) UNDERSUPPLY, MIN(ID_KESTRUNS) FIRST_ID"),
    };
    lines << QStringLiteral("FROM KESTRUNS WHERE DEL_PROP = 0") << commonConditions(request, PageIndex::Usable);
    // Reversed times are errors to correct: they are listed apart, not summed.
    lines << QStringLiteral("AND (DATE_TIME_ON IS NULL OR DATE_TIME_ON >= DATE_TIME_OFF)");
    QStringList grouped;
    for (const QString& expression : {key.species, key.id, key.text, key.part})
        if (!expression.isEmpty()) grouped << expression;
    lines << QStringLiteral("GROUP BY ") + grouped.join(QStringLiteral(", "));
    return lines;
}

QStringList ReversedOutagesStatementLines(const StatisticsRequest& request)
{
    QStringList lines = {
        QStringLiteral("SELECT ID_KESTRUNS, SPECIES, DATE_TIME_OFF, DATE_TIME_ON,"),
        QStringLiteral("(SELECT NAME_RES FROM KESTRUN_RES WHERE ID_RES = KESTRUNS.ID_RES) NAMERES, NAME_PODST, FIDER"),
    };
    // The few reversed outages are found in the index of switch-off and
    // switch-on alone; only they are read from the table.
    lines << QStringLiteral("FROM KESTRUNS WHERE ID_KESTRUNS IN (SELECT ID_KESTRUNS FROM KESTRUNS")
          << QStringLiteral("WHERE DATE_TIME_OFF >= :FIRST_MOMENT AND DATE_TIME_OFF <= :LAST_MOMENT")
          << QStringLiteral("AND DATE_TIME_ON < DATE_TIME_OFF) AND DEL_PROP = 0")
          << commonConditions(request, PageIndex::Unused);
    lines << QStringLiteral("AND DATE_TIME_ON < DATE_TIME_OFF")
          << QStringLiteral("ORDER BY DATE_TIME_OFF, ID_KESTRUNS");
    return lines;
}

StatisticsResult ReadStatistics(DbSession& session, const StatisticsRequest& request)
{
    StatisticsResult result;
    result.request = request;
    const B b = request.breakdown;

    QHash<QString, QString> resNames, groupNames;
    if (b == B::Res || b == B::Element) resNames = structureNames(session, false);
    if (b == B::Group || b == B::Element) groupNames = structureNames(session, true);

    QVector<KeyedRow> keyed;
    QHash<QString, int> indexByKey;
    if (b == B::Month)
        for (const QString& month : intervalMonths(request)) {
            indexByKey.insert(month, int(keyed.size()));
            keyed.push_back({month, StatisticsRow{MonthKeyText(month)}, {}, {}, {}});
        }

    DbStatement statement(&session);
    for (const QString& line : StatisticsStatementLines(request, session.serverKind())) statement.addLine(line);
    bindCommon(statement, request);
    statement.open();
    const AggregateColumns columns(statement);
    KeyTexts texts;
    for (; !statement.eof(); statement.next()) {
        StatisticsRow row;
        row.outages = statement.fieldAsInteger(columns.outages);
        row.stillOff = statement.fieldAsInteger(columns.stillOff);
        row.timed = statement.fieldAsInteger(columns.timed);
        row.hours = statement.fieldAsFloat(columns.hours);
        row.undersupply = statement.fieldAsFloat(columns.undersupply);
        GroupedRow group = groupOf(b, request.species, statement, columns, resNames, groupNames, texts);
        if (group.sortKey.isEmpty() || group.shown.isEmpty()) {
            group.sortKey.clear();  // everything unknown in one row
            group.shown = UnnamedKeyText();
        }
        auto found = indexByKey.constFind(group.sortKey);
        if (found == indexByKey.constEnd()) {
            found = indexByKey.insert(group.sortKey, int(keyed.size()));
            keyed.push_back({group.sortKey, StatisticsRow{}, {}, group.page, group.identifier});
        }
        KeyedRow& into = keyed[*found];
        into.row.add(row);
        const qint64 firstId = statement.fieldAsInteger(columns.firstId);
        auto spelling = std::find_if(into.spellings.begin(), into.spellings.end(),
                                     [&](const Spelling& s) { return s.text == group.shown; });
        if (spelling == into.spellings.end())
            into.spellings.push_back({group.shown, row.outages, firstId});
        else
            spelling->outages += row.outages, spelling->firstId = std::min(spelling->firstId, firstId);
    }
    statement.close();
    for (KeyedRow& k : keyed) k.row.key = k.spellings.isEmpty() ? MonthKeyText(k.sortKey) : chosenSpelling(k);
    tellApart(keyed);
    for (KeyedRow& k : keyed) k.sortName = CaseFolded(k.row.key);

    auto unnamedLast = [](const KeyedRow& r) { return r.row.key == UnnamedKeyText(); };
    std::stable_sort(keyed.begin(), keyed.end(), [&](const KeyedRow& x, const KeyedRow& y) {
        if (unnamedLast(x) != unnamedLast(y)) return unnamedLast(y);
        if (b == B::Month) return x.sortKey < y.sortKey;
        if (b != B::Group && b != B::Res && x.row.outages != y.row.outages) return x.row.outages > y.row.outages;
        return x.sortName != y.sortName ? x.sortName < y.sortName : x.sortKey < y.sortKey;
    });
    for (const KeyedRow& k : keyed) {
        result.rows.push_back(k.row);
        result.total.add(k.row);
    }
    result.total.key = QStringLiteral("Итого");

    DbStatement reversed(&session);
    for (const QString& line : ReversedOutagesStatementLines(request)) reversed.addLine(line);
    bindCommon(reversed, request);
    reversed.open();
    for (; !reversed.eof(); reversed.next()) {
        ReversedOutage outage;
        outage.id = reversed.fieldAsInteger(QStringLiteral("ID_KESTRUNS"));
        outage.species = int(reversed.fieldAsInteger(QStringLiteral("SPECIES")));
        outage.off = reversed.fieldAsDate(QStringLiteral("DATE_TIME_OFF"));
        outage.on = reversed.fieldAsDate(QStringLiteral("DATE_TIME_ON"));
        outage.resName = reversed.fieldAsText(QStringLiteral("NAMERES"));
        outage.place = ShownKeyText(reversed.fieldAsText(QStringLiteral("NAME_PODST")));
        outage.feeder = ShownKeyText(reversed.fieldAsText(QStringLiteral("FIDER")));
        result.reversed.push_back(outage);
    }
    reversed.close();
    return result;
}
