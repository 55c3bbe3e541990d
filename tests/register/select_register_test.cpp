// SelectRegister on SQLite and PostgreSQL over one small fixture: the modes
// and their bounds to the minute, the group, RES and name filters, the cells
// and tags written, the title and bottom lines, and the grid position kept
// or set by a selection.

#include "editing/work_record.h"
#include "platform/sql/db_statement.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"
#include "register/register_row.h"
#include "register/register_test_support.h"
#include "register/selection_statement.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace fixture;

class SelectRegisterTest : public ::testing::TestWithParam<Backend> {
protected:
    static void TearDownTestSuite() { RegisterDatabase::releaseShared(); }

    void SetUp() override
    {
        OUTAGE_SKIP_UNLESS_AVAILABLE(GetParam());
        base = &RegisterDatabase::shared(GetParam()).module();
        pages = std::make_unique<RegisterPages>();
        pages->resize(1000, 500);
    }

    // The March interval of the fixture, in the given mode, on a page.
    static SelectionInputs march(int species, SelectionMode mode = SelectionMode::InInterval)
    {
        SelectionInputs inputs;
        inputs.species = species;
        inputs.mode = mode;
        inputs.intervalStart = at(2024, 3, 10);
        inputs.intervalEnd = at(2024, 3, 20);
        inputs.intervalCaption = QStringLiteral("10.03.24 - 20.03.24");
        return inputs;
    }

    // Reads like "&Прочитать таблицу": the position is forgotten first.
    void read(const SelectionInputs& inputs)
    {
        pages->setCurrentIndex(inputs.species);
        pages->setCurrentGrid(inputs.species);
        pages->SavedRow = 0;
        pages->SavedTopRow = 0;
        pages->SelectRegister(inputs, base);
    }

    // Record identifiers of the grid's rows, from the row tags.
    std::vector<int> shownIds() const
    {
        std::vector<int> ids;
        const StringGrid* grid = pages->CurrentGrid();
        for (int r = 1; r < grid->rowCount(); ++r)
            if (grid->rowTag(r) != 0) ids.push_back(grid->rowTag(r) - RegisterPages::RowTagOffset);
        return ids;
    }

    TFOracleBase* base = nullptr;
    std::unique_ptr<RegisterPages> pages;
};

TEST_P(SelectRegisterTest, ModesAndTheirBoundsToTheMinute)
{
    const struct {
        SelectionMode mode;
        std::vector<int> ids;
    } cases[] = {
        // 06:00 of the start date and 05:59 of the end date are in; 05:59 of
        // the start, 05:59:30 and 06:00 of the end date are out.
        {SelectionMode::InInterval, {1, 7, 5, 8, 3}},
        // Switched off by the end date and not back on by 05:59 of it.
        {SelectionMode::NotOnInInterval, {10, 12, 1, 7, 5, 8}},
        {SelectionMode::NotOnNow, {5, 11}},
    };
    for (const auto& c : cases) {
        read(march(0, c.mode));
        EXPECT_EQ(shownIds(), c.ids) << static_cast<int>(c.mode);
        // The deleted outage 6 would pass every mode.
        EXPECT_EQ(std::count(c.ids.begin(), c.ids.end(), 6), 0);
    }
}

TEST_P(SelectRegisterTest, TitleAndBottomLine)
{
    read(march(0));
    EXPECT_EQ(pages->titleLabel(0)->text(),
              QStringLiteral("Аварийные отключения по РЭС 6, 10 кв  (10.03.24 - 20.03.24) - факты отключений линий"));
    EXPECT_EQ(pages->bottomPanel(0)->text(),
              QStringLiteral("Количество отключений 5, суммарный недоотпуск 16,875 мВт*час"));
    EXPECT_EQ(pages->OutageCount, 5);

    SelectionInputs now = march(2, SelectionMode::NotOnNow);
    now.now = at(2024, 3, 15, 14, 30, 15);
    read(now);
    EXPECT_EQ(pages->titleLabel(2)->text(),
              QStringLiteral("Аварийные отключения ВЛ 110 кв  (На 15.03.2024 14:30:15) - отключены линии"));
    EXPECT_EQ(shownIds(), std::vector<int>{25});

    // A typed group name is shown as typed, never read as markup.
    SelectionInputs typed = march(1);
    typed.groupText = QStringLiteral("<i>Нет</i>");
    read(typed);
    const QLabel* title = pages->titleLabel(1);
    EXPECT_EQ(title->text(), QStringLiteral("Аварийные отключения ВЛ 35 кв  (<i>Нет</i>. 10.03.24 - 20.03.24) - "
                                            "факты отключений линий"));
    EXPECT_GE(title->sizeHint().width(), QFontMetrics(title->font()).horizontalAdvance(title->text()));
}

TEST_P(SelectRegisterTest, GroupAndResFilters)
{
    const struct {
        QString group;
        QString res;
        std::vector<int> ids;
    } cases[] = {
        {kNorth, {}, {1}},
        {kSouth, {}, {5, 3}},
        {kNorth, kField, {5, 3}},  // with both set only the RES is compared
        {{}, kForest, {1}},
        {kLongGroup, {}, {}},  // longer than 15 characters: matches nothing
        {kLongGroup.left(15), {}, {8}},
        {{}, kLongRes, {}},     // longer than 12 characters
        {kGoneGroup, {}, {7}},  // names of deleted groups and RES still read
        {{}, kGoneRes, {7}},
    };
    for (const auto& c : cases) {
        SelectionInputs inputs = march(0);
        inputs.groupText = c.group;
        inputs.resText = c.res;
        read(inputs);
        EXPECT_EQ(shownIds(), c.ids) << c.group.toStdString() << " / " << c.res.toStdString();
    }
}

TEST_P(SelectRegisterTest, NameFilter)
{
    const struct {
        QString name;
        std::vector<int> ids;
    } cases[] = {
        {{}, {}},                           // an empty name shows nothing
        {QStringLiteral("южНАЯ"), {5, 3}},  // outage 5 matches only across its two lines
        {QStringLiteral("ПС ЛЕСНАЯ"), {1}},
        {QStringLiteral("нет такой"), {}},
    };
    for (const auto& c : cases) {
        SelectionInputs inputs = march(0);
        inputs.nameFilterOn = true;
        inputs.nameText = c.name;
        read(inputs);
        EXPECT_EQ(shownIds(), c.ids) << c.name.toStdString();
    }
}

// The working record keeps the last row read, line lists included, exactly
// as reading the statement row by row leaves it.
TEST_P(SelectRegisterTest, WorkRecordHoldsTheLastRowRead)
{
    for (const bool nameFilter : {false, true}) {
        SelectionInputs inputs = march(0);
        inputs.nameFilterOn = nameFilter;
        inputs.nameText = QStringLiteral("ПС");
        read(inputs);
        const Undersupply selected = WorkRecord;

        DbStatement query(&base->ADatabase);
        for (const QString& line :
             SelectionStatementLines(inputs.species, inputs.intervalStart, inputs.intervalEnd, inputs.mode))
            query.addLine(line);
        query.open();
        const RegisterResultColumns columns = RegisterResultColumns::locate(query);
        Undersupply expected;
        for (; !query.eof(); query.next()) ReadRegisterRow(query, columns, expected);

        ASSERT_FALSE(expected.PodstLines[0].isEmpty());
        EXPECT_EQ(selected.PodstText, expected.PodstText);
        EXPECT_EQ(selected.PodstLines, expected.PodstLines);
        EXPECT_EQ(selected.RpTpLines, expected.RpTpLines);
        EXPECT_EQ(selected.FiderLines, expected.FiderLines);
        EXPECT_EQ(selected.RegionLines, expected.RegionLines);
        EXPECT_EQ(selected.ReasonLines, expected.ReasonLines);
        EXPECT_EQ(selected.TimeOff, expected.TimeOff);
        EXPECT_EQ(selected.TimeOn, expected.TimeOn);
        EXPECT_EQ(selected.PowerNotGiven, expected.PowerNotGiven);
        EXPECT_EQ(selected.ResName, expected.ResName);
    }
}

TEST_P(SelectRegisterTest, EmptyResultKeepsHeaderAndOneEmptyRow)
{
    SelectionInputs inputs = march(0);
    read(inputs);  // rows from an earlier selection go
    inputs.intervalStart = at(2030, 1, 1);
    inputs.intervalEnd = at(2030, 1, 2);
    read(inputs);
    const StringGrid* grid = pages->CurrentGrid();
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->cell(0, 1), QString());
    EXPECT_EQ(grid->cell(1, 1), QString());
    EXPECT_EQ(grid->rowTag(1), 0);
    EXPECT_EQ(grid->cell(1, 0), QStringLiteral("Дата откл."));
    EXPECT_LE(pages->currentRecordId(), 0);
    EXPECT_EQ(pages->bottomPanel(0)->text(), QStringLiteral("Количество отключений 0, суммарный недоотпуск 0 мВт*час"));
}

TEST_P(SelectRegisterTest, CellsAndTagsPerSpecies)
{
    const QStringList expected[] = {
        {"#", "11.06.24", "07:05", "Полевой", "P1 P2 ", "F ", "R ", "G ", "12.06.24", "09:10", "C ", "12,5"},
        {"#", "11.06.24", "07:05", "Полевой", "P1 P2 ", "R ", "F ", "12.06.24", "09:10", "12,5"},
        {"#", "11.06.24", "07:05", "Южные ЭС", "P1 P2 ", "R ", "F ", "12.06.24", "09:10", "G ", "12,5"},
        {"#", "11.06.24", "07:05", "Полевой", "P1 P2 ", "R ", "F ", "12.06.24", "09:10", "C ", "12,5"},
        {"#", "11.06.24", "07:05", "Полевой", "P1 P2 ", "R ", "F ", "12.06.24", "09:10", "C ", "12,5"},
        {"#", "11.06.24", "07:05", "P1 P2 ", "R ", "F ", "12.06.24", "09:10", "C ", "12,5"},
    };
    const int ids[] = {15, 20, 21, 22, 23, 24};
    for (int species = 0; species < 6; ++species) {
        SelectionInputs inputs = march(species);
        inputs.intervalStart = at(2024, 6, 1);
        inputs.intervalEnd = at(2024, 6, 30);
        read(inputs);
        const StringGrid* grid = pages->grid(species);
        ASSERT_EQ(grid->rowCount(), 2) << species;
        QStringList cells;
        for (int c = 0; c < grid->colCount(); ++c) cells << grid->cell(c, 1);
        EXPECT_EQ(cells, expected[species]) << species;
        EXPECT_EQ(grid->rowTag(1), ids[species] + 1000);
        EXPECT_EQ(pages->currentRecordId(), ids[species]);
    }
}

TEST_P(SelectRegisterTest, PositionAfterPlainReadAndReRead)
{
    pages->resize(1000, 190);
    pages->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pages.get()));
    StringGrid* grid = pages->grid(0);

    // A plain read selects the newest outage, the last row, and shows it.
    read(march(0));
    ASSERT_EQ(grid->rowCount(), 6);
    ASSERT_LT(grid->visibleRowCount(), 5) << "the view must be smaller than the result";
    EXPECT_EQ(grid->currentRow(), 5);
    EXPECT_EQ(pages->SavedRow, 5);
    EXPECT_GT(grid->topRow(), 1);
    EXPECT_EQ(grid->topRow() + grid->visibleRowCount() - 1, 5);

    // A re-read after an edit keeps the remembered place.
    grid->setTopRow(1);
    grid->selectRows(2, 2);
    pages->RememberGridPosition();
    EXPECT_EQ(pages->SavedRow, 2);
    EXPECT_EQ(pages->SavedTopRow, 1);
    pages->SelectRegister(march(0), base);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->topRow(), 1);

    // A remembered row beyond the new last row stays inside the grid.
    pages->SavedRow = 40;
    pages->SavedTopRow = 1;
    SelectionInputs fewer = march(0);
    fewer.groupText = kSouth;
    pages->SelectRegister(fewer, base);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->selectionTop(), 2);
}

TEST_P(SelectRegisterTest, FailedOpenLeavesHeaderAndEmptyRow)
{
    read(march(0));
    ASSERT_EQ(pages->grid(0)->rowCount(), 6);

    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("sdku.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Alias]\nSERVER_NAME=%1/absent.db\n").arg(folder.path()).toUtf8());
    ini.close();
    TFOracleBase dead(folder.path());
    dead.ShowDbErrors = false;
    pages->SelectRegister(march(0), &dead);

    EXPECT_EQ(pages->grid(0)->rowCount(), 2);
    EXPECT_EQ(pages->grid(0)->cell(0, 1), QString());
    EXPECT_EQ(pages->bottomPanel(0)->text(), QStringLiteral("Количество отключений 0, суммарный недоотпуск 0 мВт*час"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SelectRegisterTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
