// The journal's apply rules on the other server: a change is stored only
// where the rows are as the change found them on the main server; otherwise
// it is a conflict and nothing is written, and what the server refuses is
// told as a refusal.

#include "db/db_test_support.h"
#include "db/mirror_journal.h"
#include "db/server_number.h"

#include <gtest/gtest.h>

namespace {

const MirrorTable& groups() { return *mirror_tables::find(QStringLiteral("KESTRUN_GRRES")); }
const MirrorTable& members() { return *mirror_tables::find(QStringLiteral("KESTRUN_RES_IN_GR")); }

MirrorRow group(qint64 id, const QString& name, qint64 deleted = 0)
{
    return {id, name, QStringLiteral("2024-03-01 08:15:00"), deleted, QVariant()};
}

MirrorRow member(qint64 group, qint64 res)
{
    return {group, res, qint64(0), QStringLiteral("2024-03-01 08:15:00"), QVariant()};
}

struct Case {
    const char* name;
    const MirrorTable& table;
    MirrorRows target;  // rows under the key on the other server
    MirrorRows before;  // as the change found them on the main server
    MirrorRows after;   // as the main server stored them
    mirror_journal::ApplyResult::Outcome outcome;
    MirrorRows expected;  // under the key afterwards
};

class ApplyRules : public ::testing::TestWithParam<Backend> {};

TEST_P(ApplyRules, StoredOnlyWhereTheRowsAreAsTheChangeFoundThem)
{
    OUTAGE_SKIP_UNLESS_AVAILABLE(GetParam());
    using R = mirror_journal::ApplyResult;
    const MirrorRow north = group(7, QStringLiteral("Северная")), renamed = group(7, QStringLiteral("Север 'новая'"));
    const MirrorRow elsewhere = group(7, QStringLiteral("Изменена там")),
                    deleted = group(7, QStringLiteral("Северная"), 1);
    const Case cases[] = {
        {"insert", groups(), {}, {}, {north}, R::Stored, {north}},
        {"insert already there", groups(), {north}, {}, {north}, R::AlreadyThere, {north}},
        {"insert over another row", groups(), {elsewhere}, {}, {north}, R::Conflict, {elsewhere}},
        {"update", groups(), {north}, {north}, {renamed}, R::Stored, {renamed}},
        {"update changed there meanwhile", groups(), {elsewhere}, {north}, {renamed}, R::Conflict, {elsewhere}},
        {"update of a missing row", groups(), {}, {north}, {renamed}, R::Conflict, {}},
        {"mark deleted", groups(), {north}, {north}, {deleted}, R::Stored, {deleted}},
        {"delete", members(), {member(7, 3)}, {member(7, 3)}, {}, R::Stored, {}},
        {"delete of a missing row", members(), {}, {member(7, 3)}, {}, R::Conflict, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db(GetParam());
        DbSession to;
        db.logOn(to);
        for (const MirrorRow& row : c.target) mirror_rows::insertRow(to, c.table, row);
        to.commit();

        MirrorChange change;
        change.changeKey = mirror_journal::newChangeKey();
        change.table = &c.table;
        change.key = mirror_rows::keyOf(c.table, c.before.empty() ? c.after.front() : c.before.front());
        change.before = c.before;
        change.after = c.after;
        change.operation = mirror_change::operationOf(c.table, c.before, c.after);
        ASSERT_TRUE(mirror_journal::ensureTables(to));
        const R result = mirror_journal::apply(to, change);
        to.commit();
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_TRUE(mirror_rows::sameRows(c.table, result.target, c.target));
        EXPECT_TRUE(mirror_rows::sameRows(c.table, mirror_rows::readByKey(to, c.table, change.key, false), c.expected));
        // Stored or found stored: marked, so that no replay applies it again.
        EXPECT_EQ(db.queryInteger(QStringLiteral("SELECT COUNT(*) FROM OUTAGE_MIRROR_APPLIED")),
                  c.outcome == R::Conflict ? 0 : 1);
    }
}

// What the server refuses (here a name that a unique index there forbids)
// is a refusal, not a failure of the server.
TEST_P(ApplyRules, RefusedValuesAreARefusal)
{
    OUTAGE_SKIP_UNLESS_AVAILABLE(GetParam());
    TestDatabase db(GetParam());
    db.exec(QStringLiteral("CREATE UNIQUE INDEX GRRES_NAME ON KESTRUN_GRRES (NAME_GRRES)"));
    DbSession to;
    db.logOn(to);
    ASSERT_TRUE(mirror_journal::ensureTables(to));
    mirror_rows::insertRow(to, groups(), group(3, QStringLiteral("Северная")));
    to.commit();
    MirrorChange change;
    change.changeKey = mirror_journal::newChangeKey();
    change.table = &groups();
    change.key = {qint64(7)};
    change.before = MirrorRows{};
    change.after = {group(7, QStringLiteral("Северная"))};
    change.operation = QStringLiteral("insert");
    try {
        mirror_journal::apply(to, change);
        FAIL() << "the server took a name its index forbids";
    } catch (const std::exception& error) {
        EXPECT_TRUE(mirror_journal::isRefusal(error)) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ApplyRules, ::testing::ValuesIn(allBackends()), backendParamName);

// Values travel as the main server stored them, exactly.
TEST(JournalRows, TextRoundTrip)
{
    const MirrorTable& outages = *mirror_tables::find(QStringLiteral("KESTRUNS"));
    MirrorRow row(outages.columns.size());
    row[0] = qint64(2147483647);
    row[4] = QStringLiteral("2024-02-29 23:59:59");
    row[6] = QStringLiteral("ПС \"Северная\"\r\nстрока 'два'");
    row[11] = 0.1;
    row[12] = qint64(0);
    QString why;
    const auto back = mirror_rows::rowsFromText(outages, mirror_rows::rowsText(outages, {row}), &why);
    ASSERT_TRUE(back) << why.toStdString();
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ(back->front(), row);
    const auto key = mirror_rows::keyFromText(outages, mirror_rows::keyText(outages, {qint64(17)}), &why);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->front().toLongLong(), 17);
}

// The next identifier of a server's own class, above the largest stored.
TEST(ServerNumber, NextIdentifierOfTheServersClass)
{
    const struct {
        qint64 largest;
        int number;
        qint64 next;
    } cases[] = {{0, 1, 1}, {0, 2, 2}, {1, 1, 11}, {5, 2, 12}, {12, 2, 22}, {19, 1, 21}, {20, 9, 29}, {41, 1, 51}};
    for (const auto& c : cases) EXPECT_EQ(server_number::nextAbove(c.largest, c.number), c.next) << c.largest;
}

}  // namespace
