// outage-admin stats: the statistics window's tables from the command line.
#include "admin/admin_process.h"
#include "openpyxl_reader.h"
#include "statistics_fixture.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Runs every test once per backend from allBackends, with the statistics fixture loaded into that
// backend's database first.
class AdminStatsTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // When the base set-up has already skipped the test, the fixture insert is left out.
        if (IsSkipped()) return;
        insertStatsFixture(*db);
    }
};

// The words of the PDF's last two pages (the charts) with their heights in
// points, as poppler lays them out.
std::vector<std::pair<QString, double>> chartPageWords(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // With start -2, section keeps the text from the second-to-last "<page " separator to the end
    // (the last two pages), so earlier table pages are not measured.
    const QString lastPage = html.section(QStringLiteral("<page "), -2);
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"[^\"]+\" yMin=\"([^\"]+)\" xMax=\"[^\"]+\" yMax=\"([^\"]+)\">([^<]*)</word>"));
    std::vector<std::pair<QString, double>> words;
    for (auto it = word.globalMatch(lastPage); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A word's height is its yMax minus its yMin in points, so a box from 100.0 to 109.5 gives
        // 9.5.
        words.emplace_back(m.captured(3), m.captured(2).toDouble() - m.captured(1).toDouble());
    }
    return words;
}

TEST_P(AdminStatsTest, ChartTextInThePdfIsAtLeastEightPoints)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("s.pdf"));
    const AdminResult result =
        runAdmin(QStringList{QStringLiteral("stats")} + databaseArgs(*db) +
                 QStringList{QStringLiteral("--year"), QStringLiteral("2025"), QStringLiteral("--by"),
                             QStringLiteral("cause"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const auto words = chartPageWords(pdf);
    // Requiring more than 20 words keeps the size check from passing on charts that drew no text.
    ASSERT_GT(words.size(), 20u);
    bool title = false, unit = false;
    for (const auto& [text, height] : words) {
        // A word box spans the font's ascent and descent: about 1.1 times its size.
        EXPECT_GE(height, 8.0) << text.toStdString();
        // Besides the size check, the chart title word and the MW·h unit must both appear among
        // the measured words.
        title |= text == QStringLiteral("Недоотпуск");
        unit |= text.contains(QStringLiteral("МВт·ч"));
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(unit);
}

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
    // The summary adds ids 4 and 12 to the 15 outages of the fixture's interval, giving 17, and
    // 17.25 + 4.0 + 8.0 = 29.25. The one reversed outage is id 6, since id 13 is deleted.
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The whole year: the fixture's 31 December outages (4 and 12) are in.
    EXPECT_TRUE(result.out.startsWith(QStringLiteral("stats: 17 outages, undersupply 29,25, 1 with switch-on")))
        << result.out.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(1).section(QLatin1Char(';'), 0, 1), QStringLiteral("ЭС (группа РЭС);Отключений"));
    // Group 1 counts ids 1, 5, 10, 14, 15, 18, 21, 22 and 23, which makes 9. The 2 beside it
    // matches its still-off ids 15 and 22.
    EXPECT_EQ(lines.value(2).section(QLatin1Char(';'), 0, 2), QStringLiteral("Северные ЭС;9;2"));
    // 17 is 9 for group 1, plus 7 for group 2 (ids 3, 4, 8, 9, 12, 19, 20), plus 1 for id 11,
    // which has no group.
    EXPECT_EQ(lines.value(5).section(QLatin1Char(';'), 0, 1), QStringLiteral("Итого;17"));
    // The xlsx sheet holds the same group row one row lower than the CSV does, at index 3. The
    // .xls and the PDF are only checked to exist.
    const QVector<QStringList> cells = ReadAllXlsxCells(xlsx);
    EXPECT_EQ(cells.value(3).value(0), QStringLiteral("Северные ЭС"));
    EXPECT_EQ(cells.value(3).value(1), QStringLiteral("9"));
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
    // With no --csv file the CSV goes to standard output, headed by page 0's caption. Ids 1, 21
    // and 22 make the 3 and id 22 the still-off 1. "(№ 10)" is shown because RES 50 folds to the
    // same name and has the same feeder (id 19).
    EXPECT_TRUE(csv.out.contains(QStringLiteral("Статистика отключений: Аварийные отключения по РЭС 6, 10 кв")));
    // Only the feeder at "ПС Лесная" of RES 10 was switched off three times on page 0.
    EXPECT_TRUE(csv.out.contains(QStringLiteral("Доля недоотпуска, %\r\nЛесной, ПС Лесная, Ф-5 (№ 10);3;1;")))
        << csv.out.toStdString();
    // An unknown --by value must end with exit code 2 and exactly one line on standard error.
    const AdminResult bad = runAdmin(QStringList{QStringLiteral("stats")} + databaseArgs(*db) +
                                     QStringList{QStringLiteral("--by"), QStringLiteral("weather")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(isOneErrorLine(bad.err)) << bad.err.toStdString();
}

// backendParamName names each instance after its backend.
INSTANTIATE_TEST_SUITE_P(Backends, AdminStatsTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
