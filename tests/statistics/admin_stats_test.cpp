// outage-admin stats: the statistics window's tables from the command line.
#include "admin/admin_process.h"
#include "openpyxl_reader.h"
#include "statistics_fixture.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

class AdminStatsTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped()) return;
        insertStatsFixture(*db);
    }
};

TEST_P(AdminStatsTest, WritesTheSameTableAsCsvXlsXlsxAndPdf)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("s.csv")), xls = dir.filePath(QStringLiteral("s.xls")),
                  xlsx = dir.filePath(QStringLiteral("s.xlsx")), pdf = dir.filePath(QStringLiteral("s.pdf"));
    const AdminResult result =
        runAdmin(QStringList{QStringLiteral("stats")} + databaseArgs(*db) +
                 QStringList{QStringLiteral("--year"), QStringLiteral("2025"), QStringLiteral("--by"),
                             QStringLiteral("group"), QStringLiteral("--csv"), csv, QStringLiteral("--xls"), xls,
                             QStringLiteral("--xlsx"), xlsx, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The whole year: the fixture's 31 December outages (4 and 12) are in.
    EXPECT_TRUE(result.out.startsWith(QStringLiteral("stats: 9 outages, undersupply 19,5, 1 with switch-on")))
        << result.out.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(1).section(QLatin1Char(';'), 0, 1), QStringLiteral("ЭС (группа РЭС);Отключений"));
    EXPECT_EQ(lines.value(2).section(QLatin1Char(';'), 0, 2), QStringLiteral("Северные ЭС;3;0"));
    EXPECT_EQ(lines.value(5).section(QLatin1Char(';'), 0, 1), QStringLiteral("Итого;9"));
    const QVector<QStringList> cells = ReadAllXlsxCells(xlsx);
    EXPECT_EQ(cells.value(3).value(0), QStringLiteral("Северные ЭС"));
    EXPECT_EQ(cells.value(3).value(1), QStringLiteral("3"));
    EXPECT_TRUE(QFile::exists(xls));
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_P(AdminStatsTest, CsvGoesToStdoutAndBadOptionsAreRefused)
{
    const AdminResult csv =
        runAdmin(QStringList{QStringLiteral("stats")} + databaseArgs(*db) +
                 QStringList{QStringLiteral("--from"), QStringLiteral("01.01.2025"), QStringLiteral("--to"),
                             QStringLiteral("31.12.2025"), QStringLiteral("--page"), QStringLiteral("0"),
                             QStringLiteral("--repeated")});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    EXPECT_TRUE(csv.out.contains(QStringLiteral("Статистика отключений: Аварийные отключения по РЭС 6, 10 кв")));
    // Ф-5 was switched off twice on page 0 (ids 1 and 9; 5 is on page 1): not repeated.
    EXPECT_TRUE(
        csv.out.contains(QStringLiteral("Средняя длительность, ч;Недоотп. МВт*ч;Доля отключений, %;Доля "
                                        "недоотпуска, %\r\nИтого;0;")))
        << csv.out.toStdString();
    const AdminResult bad = runAdmin(QStringList{QStringLiteral("stats")} + databaseArgs(*db) +
                                     QStringList{QStringLiteral("--by"), QStringLiteral("weather")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(isOneErrorLine(bad.err)) << bad.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, AdminStatsTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
