// demo: a plausible register, readable by the program's own rules.
#include "admin/admin_process.h"
#include "platform/day_date.h"
#include "platform/sql/db_statement.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QRegularExpression>
#include <cmath>
#include <set>

namespace {

// Runs once per backend (see the instantiation at the end) on the db and session that BackendTest
// provides.
class AdminDemo : public BackendTest {};

// A text as the entry form stores it: lines each followed by "#".
bool isStoredForm(const QString& text)
{
    // "Гроза#" passes. "#a#" (leading mark), "a##b#" (an empty line in the middle) and "a" (no
    // closing mark) fail. An empty text fails because it does not end with "#".
    return text.endsWith(QLatin1Char('#')) && !text.contains(QLatin1String("##")) && !text.startsWith(QLatin1Char('#'));
}

TEST_P(AdminDemo, FillsAPlausibleRegister)
{
    const int outages = 600;
    const AdminResult result =
        runAdmin(QStringList{"demo"} + databaseArgs(*db) + QStringList{"--outages", QString::number(outages)});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Stdout must be exactly one line.
    EXPECT_EQ(result.out.count(QLatin1Char('\n')), 1);

    // Structure: names within the held lengths, one RES in two groups, memberships on existing rows.
    DbStatement names(&session);
    // Each row carries its own length limit in the second column: 15 for group names, 12 for RES
    // names. The loop below compares every name against the limit on its row.
    names.setSql(
        QStringLiteral("SELECT NAME_GRRES NAME, 15 LIM FROM KESTRUN_GRRES UNION ALL "
                       "SELECT NAME_RES, 12 FROM KESTRUN_RES"));
    int nameCount = 0;
    for (names.open(); !names.eof(); names.next(), ++nameCount) {
        EXPECT_FALSE(names.fieldAsText(0).isEmpty());
        EXPECT_LE(names.fieldAsText(0).size(), names.fieldAsInteger(1)) << names.fieldAsText(0).toStdString();
    }
    EXPECT_GE(nameCount, 10);
    EXPECT_GE(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUN_GRRES")), 3);
    // At least one RES must belong to more than one group.
    EXPECT_GE(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM (SELECT ID_RES FROM KESTRUN_RES_IN_GR "
                                              "GROUP BY ID_RES HAVING COUNT(*) > 1) T")),
              1);
    // No membership may be deleted or point at a group or RES that does not exist.
    EXPECT_EQ(
        db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUN_RES_IN_GR M WHERE DEL_PROP <> 0 "
                                        "OR NOT EXISTS (SELECT 1 FROM KESTRUN_GRRES G WHERE G.ID_GRRES = M.ID_GRRES) "
                                        "OR NOT EXISTS (SELECT 1 FROM KESTRUN_RES R WHERE R.ID_RES = M.ID_RES)")),
        0);

    // Outages: identifiers 1..N, live and free, six species over several years.
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS")), outages);
    // Together with the count of N, a maximum of N leaves room only for identifiers 1..N, provided
    // the identifiers are distinct positive numbers.
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT MAX(ID_KESTRUNS) FROM KESTRUNS")), outages);
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS WHERE DEL_PROP = 0 AND HWO_EDIT IS NULL")),
              outages);
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(DISTINCT SPECIES) FROM KESTRUNS")), 6);

    DbStatement rows(&session);
    rows.setSql(QStringLiteral("SELECT * FROM KESTRUNS"));
    // Read once before the loop; no outage may be switched off later than this.
    const DayDate now = day_date::now();
    std::set<int> years;
    int stillOff = 0, faultLocations = 0, withoutStructure = 0;
    for (rows.open(); !rows.eof(); rows.next()) {
        const int species = int(rows.fieldAsInteger(QStringLiteral("SPECIES")));
        SCOPED_TRACE(rows.fieldAsInteger(QStringLiteral("ID_KESTRUNS")));
        // An ASSERT, so the first out-of-range species stops the test instead of flooding the log.
        ASSERT_TRUE(species >= 0 && species <= 5);
        const DayDate off = rows.fieldAsDate(QStringLiteral("DATE_TIME_OFF"));
        const DayDate on = rows.fieldAsDate(QStringLiteral("DATE_TIME_ON"));
        EXPECT_GT(off, 0);
        EXPECT_LE(off, now);
        years.insert(day_date::toQDate(off).year());
        // An on-date of 0 marks an outage that is still off. Every other outage must be switched
        // on after it was switched off.
        if (on == 0)
            ++stillOff;
        else
            EXPECT_GT(on, off);
        const double power = rows.fieldAsFloat(QStringLiteral("POWER_NOT_GIVE"));
        EXPECT_TRUE(power >= 0 && power < 1000);
        // The power may have at most two decimals. For example, 12.34 × 100 = 1234 passes, but
        // 12.345 × 100 = 1234.5 is 0.5 from its rounding and fails.
        EXPECT_NEAR(power * 100, std::round(power * 100), 1e-6) << power;

        const qint64 group = rows.fieldAsInteger(QStringLiteral("ID_GRRES"));
        const qint64 res = rows.fieldAsInteger(QStringLiteral("ID_RES"));
        // An outage without a group is allowed only for species 3 or 5, and it must then have no
        // RES either.
        if (group == 0) {
            EXPECT_TRUE(species == 3 || species == 5);
            EXPECT_EQ(res, 0);
            ++withoutStructure;
        }

        EXPECT_TRUE(isStoredForm(rows.fieldAsText(QStringLiteral("NAME_PODST"))));
        EXPECT_TRUE(isStoredForm(rows.fieldAsText(QStringLiteral("NAME_RP_TP"))));
        EXPECT_TRUE(isStoredForm(rows.fieldAsText(QStringLiteral("FIDER"))));
        const QString region = rows.fieldAsText(QStringLiteral("REGION_OFF"));
        const QString reason = rows.fieldAsText(QStringLiteral("REASON"));
        if (species == 0) EXPECT_TRUE(isStoredForm(region) && isStoredForm(reason));
        // Species-2 outages with a region carry the fault-distance text. Its five labelled fields
        // are separated by "#", and the last field ends in "%" with no "#" after it.
        if (species == 2 && !region.isEmpty()) {
            // The fault-distance form's five lines, no "#" after the last.
            static const QRegularExpression fiveLines(
                QStringLiteral("^Фаза:  [ABC]#Общ.длина:  \\d*,\\d*#Расчетное:  \\d*,\\d*#"
                               "Действит.:  \\d*,\\d*#Погрешн.:  \\d+(,\\d+)? %$"));
            EXPECT_TRUE(fiveLines.match(region).hasMatch()) << region.toStdString();
            ++faultLocations;
        }
        if (species == 1 || species == 2) EXPECT_EQ(reason, QString());
    }
    // The register must be varied: at least four years, and some outages that are still off, that
    // have a fault location, or that have no group.
    EXPECT_GE(years.size(), 4u);
    EXPECT_GT(stillOff, 0);
    EXPECT_GT(faultLocations, 0);
    EXPECT_GT(withoutStructure, 0);
}

TEST_P(AdminDemo, RefusesARegisterThatHasRows)
{
    // A single group row is enough to make the register non-empty.
    db->exec(QStringLiteral("INSERT INTO KESTRUN_GRRES (ID_GRRES, NAME_GRRES) VALUES (1, 'Своя')"));
    const AdminResult result = runAdmin(QStringList{"demo"} + databaseArgs(*db) + QStringList{"--outages", "10"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(isOneErrorLine(result.err)) << result.err.toStdString();
    // The refusal adds nothing: there are still no outages, and the hand-inserted group remains
    // the only one.
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS")), 0);
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUN_GRRES")), 1);
}

// Each test in AdminDemo is run for every backend that allBackends() returns.
INSTANTIATE_TEST_SUITE_P(Backends, AdminDemo, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
