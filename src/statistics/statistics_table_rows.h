#pragma once
// The rows of a statistics table, merged from the rows the grouped statement
// returns.  The server groups by the stored columns; here the rows that name
// one group, RES, month, cause, protection or element are merged: texts by
// their folded form, groups and RES by identifier, everything unknown into
// one «(не указано)» row.  A row is named by the spelling of most of its
// outages, rows whose names read alike are told apart, and the rows are
// sorted as the table shows them.
//
// A year's statistics by element of a large register return one grouped row
// per few outages, so a grouped row costs a few look-ups of numbers: each
// distinct stored text and identifier is worked out once, and a table row's
// name is put together only when all rows are in.

#include "statistics/statistics_request.h"
#include "statistics/statistics_result.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <vector>

class StatisticsTableRows {
public:
    // resNames, groupNames: names of the RES and groups by identifier, as
    // shown (the breakdowns that name neither may pass them empty).
    StatisticsTableRows(const StatisticsRequest& request, QHash<QString, QString> resNames,
                        QHash<QString, QString> groupNames);

    // Every month of months gets a row, outages or not (the month breakdown).
    void addMonths(const QStringList& months);

    // One grouped row: the key columns as the statement returned them (the
    // page, a structure identifier, a text and a second text), its figures
    // (key unused) and the first outage it counts.
    void add(int species, const QString& id, const QString& text, const QString& part, const StatisticsRow& figures,
             qint64 firstId);

    // The table's rows in their order, named; the figures are summed in the
    // order the rows were added.
    QVector<StatisticsRow> takeRows();

private:
    // The number of a distinct stored text, of its shown form and of its
    // folded form.
    struct TextNumbers {
        int shown, folded;
    };
    // A structure identifier as read and the names it gives.
    struct Identifier {
        QString id, resName, groupName;
    };
    // What a table row is: the page, the number of an identifier (or of a
    // month) and the numbers of two folded texts; -1 where unused.
    struct RowKey {
        int species = -1, owner = -1, name = -1, part = -1;
        friend bool operator==(const RowKey& a, const RowKey& b)
        {
            return a.species == b.species && a.owner == b.owner && a.name == b.name && a.part == b.part;
        }
        friend size_t qHash(const RowKey& k, size_t seed = 0)
        {
            return qHashMulti(seed, k.species, k.owner, k.name, k.part);
        }
    };
    // A spelling of a row's name (the numbers of its shown texts), how many
    // outages were entered with it and the first of them; the next spelling
    // of the row, if any, by its place in moreSpellings_.
    struct Spelling {
        int name = -1, part = -1;
        qint64 outages = 0;
        qint64 firstId = 0;
        int next = -1;
    };
    struct Row {
        RowKey key;
        bool unnamed = false;
        bool spelled = false;  // whether spelling holds the row's first spelling
        StatisticsRow figures;
        // Mostly the only one: others are kept apart, so a row stays small.
        Spelling spelling;
    };

    const TextNumbers& textNumbers(const QString& stored);
    int identifierNumber(const QString& id);
    int rowFor(const RowKey& key, bool unnamed);
    QString spellingText(const Row& row, const Spelling& spelling) const;
    QString chosenName(const Row& row) const;
    QString page(const Row& row) const;
    QString identifier(const Row& row) const;
    QString sortKey(const Row& row) const;
    void tellApart();
    // Marks the rows of one shown name with what tells them apart.
    void markApart(const QVector<int>& same);

    StatisticsRequest request_;
    QHash<QString, QString> resNames_, groupNames_;

    QHash<QString, TextNumbers> texts_;
    std::vector<QString> shownTexts_, foldedTexts_;
    QHash<QString, int> shownNumbers_, foldedNumbers_;
    QHash<QString, int> identifierNumbers_;
    std::vector<Identifier> identifiers_;

    std::vector<Row> rows_;
    std::vector<Spelling> moreSpellings_;
    QHash<RowKey, int> rowNumbers_;
    int unnamedRow_ = -1;
};
