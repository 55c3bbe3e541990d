/*
 * Gathers outage figures into one row per key of the requested breakdown and hands them back named
 * and ordered. Rows fill through add and addMonths until takeRows names each row, marks look-alike
 * names apart, sorts the rows and clears the round's state. Texts and identifiers are interned
 * into vectors, so rows are keyed by small integers. Each row keeps a chain of the distinct
 * spellings that fed it, linked by index through moreSpellings_, and its shown name is chosen from
 * that chain.
 */
#include "statistics/statistics_table_rows.h"

#include "register/outage_kinds.h"
#include "statistics/page_columns.h"
#include "statistics/text_folding.h"

#include <QStringList>
#include <algorithm>
#include <numeric>

using B = StatisticsBreakdown;

StatisticsTableRows::StatisticsTableRows(const StatisticsRequest& request, QHash<QString, QString> resNames,
                                         QHash<QString, QString> groupNames)
    : request_(request), resNames_(std::move(resNames)), groupNames_(std::move(groupNames))
{
}

// Caches, per stored text, the index of its shown form in shownTexts_ and of its folded form in
// foldedTexts_. Equal forms share one index, so "Гроза" and "ГРОЗА" get different shown numbers
// but one folded number.
const StatisticsTableRows::TextNumbers& StatisticsTableRows::textNumbers(const QString& stored)
{
    auto known = texts_.constFind(stored);
    if (known != texts_.constEnd()) return *known;
    auto numberOf = [](const QString& text, std::vector<QString>& list, QHash<QString, int>& numbers) {
        auto found = numbers.constFind(text);
        if (found == numbers.constEnd()) {
            found = numbers.insert(text, int(list.size()));
            list.push_back(text);
        }
        return *found;
    };
    const QString shown = ShownKeyText(stored);
    const TextNumbers numbers{numberOf(shown, shownTexts_, shownNumbers_),
                              numberOf(FoldedShownText(shown), foldedTexts_, foldedNumbers_)};
    return *texts_.insert(stored, numbers);
}

// Identifiers of groups and RES with the names they give; the month
// breakdown keeps its "YYYY-MM" texts here too.
int StatisticsTableRows::identifierNumber(const QString& id)
{
    // Names are looked up once, when an identifier is first seen. An id missing from the name
    // tables gets empty names, which add treats as unnamed.
    auto known = identifierNumbers_.constFind(id);
    if (known != identifierNumbers_.constEnd()) return *known;
    identifiers_.push_back({id, resNames_.value(id), groupNames_.value(id)});
    return *identifierNumbers_.insert(id, int(identifiers_.size()) - 1);
}

int StatisticsTableRows::rowFor(const RowKey& key, bool unnamed)
{
    if (unnamed) {
        // All outages that name nothing share one row, created when first needed; it holds a
        // default key because it is never looked up by key.
        if (unnamedRow_ < 0) {
            unnamedRow_ = int(rows_.size());
            rows_.push_back(Row{{}, true, false, {}, {}});
        }
        return unnamedRow_;
    }
    auto found = rowNumbers_.constFind(key);
    if (found == rowNumbers_.constEnd()) {
        found = rowNumbers_.insert(key, int(rows_.size()));
        rows_.push_back(Row{key, false, false, {}, {}});
    }
    return *found;
}

// Creates a zero row for each listed month, so months without outages still appear. These rows
// carry no spelling, which chosenName allows for.
void StatisticsTableRows::addMonths(const QStringList& months)
{
    for (const QString& month : months) {
        RowKey key;
        key.owner = identifierNumber(month);
        rowFor(key, false);
    }
}

void StatisticsTableRows::add(int species, const QString& id, const QString& text, const QString& part,
                              const StatisticsRow& figures, qint64 firstId)
{
    RowKey key;
    Spelling spelling;
    bool unnamed = false;
    switch (request_.breakdown) {
        case B::Group:
        case B::Res: {
            // An unknown identifier, no identifier or no name: one row.
            key.owner = identifierNumber(id);
            const Identifier& known = identifiers_[size_t(key.owner)];
            // Only the name of the breakdown's own kind counts: an id named only in the RES table
            // is unnamed in the group breakdown.
            unnamed = (request_.breakdown == B::Group ? known.groupName : known.resName).isEmpty();
            break;
        }
        case B::Month:
            unnamed = text.isEmpty();
            if (!unnamed) key.owner = identifierNumber(text);
            break;
        case B::Cause:
        case B::Protection: {
            // The row is keyed by the folded number while the spelling keeps the shown number.
            // Spellings that differ only in case, blanks, '#' or Ё therefore share one row, and
            // the most used one names it.
            const TextNumbers numbers = textNumbers(text);
            unnamed = shownTexts_[size_t(numbers.shown)].isEmpty();
            key.name = numbers.folded;
            spelling.name = numbers.shown;
            break;
        }
        case B::Element: {
            const TextNumbers name = textNumbers(text), second = textNumbers(part);
            // An element is unnamed only when both its name and its second text are blank. The
            // owner joins the key only when the id has a name of the kind the page's elements
            // belong to.
            unnamed = shownTexts_[size_t(name.shown)].isEmpty() && shownTexts_[size_t(second.shown)].isEmpty();
            if (!id.isEmpty()) {
                const int owner = identifierNumber(id);
                const Identifier& known = identifiers_[size_t(owner)];
                if (!(ElementOwnedByGroup(species) ? known.groupName : known.resName).isEmpty()) key.owner = owner;
            }
            key.species = species;
            key.name = name.folded;
            key.part = second.folded;
            spelling.name = name.shown;
            spelling.part = second.shown;
            break;
        }
    }
    // The figures always go into the row; the spellings only decide its name.
    Row& into = rows_[size_t(rowFor(key, unnamed))];
    into.figures.add(figures);
    spelling.outages = figures.outages;
    spelling.firstId = firstId;
    if (!into.spelled) {
        into.spelling = spelling;
        into.spelled = true;
        return;
    }
    Spelling* last = nullptr;
    // The first spelling lives in the row and the rest in moreSpellings_, chained by next, with a
    // negative next ending the chain. A spelling with the same shown name and part adds its
    // outages and keeps the smaller firstId; any other is appended after last.
    for (Spelling* s = &into.spelling; s; s = s->next < 0 ? nullptr : &moreSpellings_[size_t(s->next)]) {
        if (s->name == spelling.name && s->part == spelling.part) {
            s->outages += spelling.outages;
            s->firstId = std::min(s->firstId, spelling.firstId);
            return;
        }
        last = s;
    }
    last->next = int(moreSpellings_.size());
    moreSpellings_.push_back(spelling);
}

// The name a spelling gives its row: for an element its group or RES, its
// name and its second text, those there are, joined by commas.
QString StatisticsTableRows::spellingText(const Row& row, const Spelling& spelling) const
{
    // For group, RES and month the text comes from the row key, so every spelling of such a row
    // gives the same text.
    if (row.unnamed) return UnnamedKeyText();
    switch (request_.breakdown) {
        case B::Group:
            return identifiers_[size_t(row.key.owner)].groupName;
        case B::Res:
            return identifiers_[size_t(row.key.owner)].resName;
        case B::Month:
            return MonthKeyText(identifiers_[size_t(row.key.owner)].id);
        case B::Cause:
        case B::Protection:
            return shownTexts_[size_t(spelling.name)];
        case B::Element: {
            const QString& name = shownTexts_[size_t(spelling.name)];
            const QString& part = shownTexts_[size_t(spelling.part)];
            QString owner;
            if (row.key.owner >= 0) {
                const Identifier& known = identifiers_[size_t(row.key.owner)];
                owner = ElementOwnedByGroup(row.key.species) ? known.groupName : known.resName;
            }
            const QLatin1String comma(", ");
            QString shown;
            shown.reserve(owner.size() + name.size() + part.size() + 2 * comma.size());
            // Empty pieces are skipped: owner "A", no name and part "B" read "A, B".
            for (const QString* piece : {static_cast<const QString*>(&owner), &name, &part}) {
                if (piece->isEmpty()) continue;
                if (!shown.isEmpty()) shown += comma;
                shown += *piece;
            }
            return shown;
        }
    }
    return {};
}

// The spelling of most outages names the row; on a tie the one entered first.
// Spellings of different texts may read alike once put together: they count
// as one.
QString StatisticsTableRows::chosenName(const Row& row) const
{
    // Only a row made by addMonths has no spelling; a default Spelling suffices because the month
    // text comes from the key.
    if (!row.spelled) return spellingText(row, Spelling{});
    if (row.spelling.next < 0) return spellingText(row, row.spelling);
    struct Named {
        QString text;
        qint64 outages, firstId;
    };
    QVector<Named> named;
    for (const Spelling* s = &row.spelling; s; s = s->next < 0 ? nullptr : &moreSpellings_[size_t(s->next)]) {
        const QString text = spellingText(row, *s);
        // Spellings that give one text have their outages summed before the choice.
        auto same = std::find_if(named.begin(), named.end(), [&](const Named& n) { return n.text == text; });
        if (same == named.end())
            named.push_back({text, s->outages, s->firstId});
        else
            same->outages += s->outages, same->firstId = std::min(same->firstId, s->firstId);
    }
    const Named* best = nullptr;
    // Example: outages 5, 3 and 5 with firstId 40, 10 and 20. The third wins, because the tie on 5
    // is broken by the lower firstId.
    for (const Named& n : named)
        if (!best || n.outages > best->outages || (n.outages == best->outages && n.firstId < best->firstId)) best = &n;
    return best->text;
}

// What tells two rows with one shown name apart: the page (all pages by
// element) and the identifier of the group or RES.
QString StatisticsTableRows::page(const Row& row) const
{
    // Only the element breakdown over all pages can put equal names on different pages.
    if (row.unnamed || request_.breakdown != B::Element || request_.species != kAllSpecies) return {};
    return PageCaption(row.key.species).trimmed();
}

QString StatisticsTableRows::identifier(const Row& row) const
{
    if (row.unnamed || row.key.owner < 0) return {};
    if (request_.breakdown != B::Group && request_.breakdown != B::Res && request_.breakdown != B::Element) return {};
    return QStringLiteral("№ ") + identifiers_[size_t(row.key.owner)].id;
}

// The last word of the order: what the row groups by, as text.
QString StatisticsTableRows::sortKey(const Row& row) const
{
    if (row.unnamed) return {};
    switch (request_.breakdown) {
        case B::Group:
        case B::Res:
            // Ids compare as text, so id "10" sorts before "9".
            return QLatin1Char('#') + identifiers_[size_t(row.key.owner)].id;
        case B::Month:
            return identifiers_[size_t(row.key.owner)].id;
        case B::Cause:
        case B::Protection:
            return foldedTexts_[size_t(row.key.name)];
        case B::Element:
            // Species, owner id, folded name and folded part are joined by '|', so look-alike
            // elements still get a fixed order.
            return QString::number(row.key.species) + QLatin1Char('|') +
                   (row.key.owner >= 0 ? identifiers_[size_t(row.key.owner)].id : QString()) + QLatin1Char('|') +
                   foldedTexts_[size_t(row.key.name)] + QLatin1Char('|') + foldedTexts_[size_t(row.key.part)];
    }
    return {};
}

// Rows whose shown names read alike get what tells them apart in brackets:
// the page when they lie on different pages, the identifier when their
// groups or RES differ.  Names are first compared by a hash of their folded
// form; only rows whose hashes meet are folded.
void StatisticsTableRows::tellApart()
{
    // Unnamed rows are left out. Sorting puts rows with equal hashes next to each other, so each
    // run of equal hashes is handled once.
    std::vector<std::pair<quint64, int>> hashes;
    hashes.reserve(rows_.size());
    for (int i = 0; i < int(rows_.size()); ++i)
        if (rows_[size_t(i)].figures.key != UnnamedKeyText())
            hashes.emplace_back(FoldedShownTextHash(rows_[size_t(i)].figures.key), i);
    std::sort(hashes.begin(), hashes.end());
    for (auto from = hashes.begin(); from != hashes.end();) {
        auto to = std::find_if(from, hashes.end(), [&](const auto& h) { return h.first != from->first; });
        if (to - from > 1) {
            QHash<QString, QVector<int>> byName;
            for (auto h = from; h != to; ++h)
                byName[FoldedShownText(rows_[size_t(h->second)].figures.key)] << h->second;
            for (const QVector<int>& same : std::as_const(byName))
                if (same.size() > 1) markApart(same);
        }
        from = to;
    }
}

void StatisticsTableRows::markApart(const QVector<int>& same)
{
    QStringList pages, identifiers;
    for (int i : same) {
        pages << page(rows_[size_t(i)]);
        identifiers << identifier(rows_[size_t(i)]);
    }
    // A kind of mark is used only when its values differ within the group. Two rows "Ф-1" on one
    // page with ids 12 and 15 become "Ф-1 (№ 12)" and "Ф-1 (№ 15)".
    const bool pagesDiffer = pages.count(pages.front()) != pages.size();
    const bool identifiersDiffer = identifiers.count(identifiers.front()) != identifiers.size();
    for (qsizetype n = 0; n < same.size(); ++n) {
        QStringList marks;
        if (pagesDiffer && !pages[n].isEmpty()) marks << pages[n];
        if (identifiersDiffer && !identifiers[n].isEmpty()) marks << identifiers[n];
        if (!marks.isEmpty())
            rows_[size_t(same[n])].figures.key += QStringLiteral(" (") + marks.join(QStringLiteral(", ")) + ')';
    }
}

QVector<StatisticsRow> StatisticsTableRows::takeRows()
{
    // Names must be chosen before tellApart, which compares and extends them.
    for (Row& row : rows_) row.figures.key = chosenName(row);
    tellApart();
    // The unnamed row last; months in their order; then rows of more
    // outages first (not groups and RES); then by the name case-folded, and
    // last by what the row groups by.
    const B b = request_.breakdown;
    // Group and RES rows are ordered by name only. Every other breakdown except month puts more
    // outages first.
    const bool byOutages = b != B::Group && b != B::Res;
    std::vector<QString> sortNames(rows_.size());
    std::vector<char> unnamed(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        // The test is on the chosen text, which is UnnamedKeyText for the unnamed row.
        unnamed[i] = rows_[i].figures.key == UnnamedKeyText();
        if (b != B::Month) sortNames[i] = CaseFolded(rows_[i].figures.key);
    }
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const Row &rx = rows_[size_t(x)], &ry = rows_[size_t(y)];
        // Returns true only when y alone is unnamed, so the unnamed row comes after all the
        // others.
        if (unnamed[size_t(x)] != unnamed[size_t(y)]) return bool(unnamed[size_t(y)]);
        if (b == B::Month) return sortKey(rx) < sortKey(ry);
        if (byOutages && rx.figures.outages != ry.figures.outages) return rx.figures.outages > ry.figures.outages;
        const int names = sortNames[size_t(x)].compare(sortNames[size_t(y)]);
        return names != 0 ? names < 0 : sortKey(rx) < sortKey(ry);
    });
    QVector<StatisticsRow> rows;
    rows.reserve(qsizetype(order.size()));
    // The figures are moved out, and the round's rows, spellings and key index are cleared. The
    // interned texts and identifiers are kept.
    for (int i : order) rows.push_back(std::move(rows_[size_t(i)].figures));
    rows_.clear();
    moreSpellings_.clear();
    rowNumbers_.clear();
    unnamedRow_ = -1;
    return rows;
}
