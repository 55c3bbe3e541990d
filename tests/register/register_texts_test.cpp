// The register's texts and rules that need no database: the selection
// statement, the caption and title line, the species texts, the grid columns,
// the cells per species, the bottom line and the client-side row filter.

#include "register/outage_kinds.h"
#include "register/register_columns.h"
#include "register/register_row.h"
#include "register/row_filter.h"
#include "register/selection_statement.h"

#include <gtest/gtest.h>

namespace {

// Builds a moment from its parts; parts left out are 0, so date(2024, 3, 10) is midnight.
DayDate date(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return day_date::fromParts(y, m, d, h, mi, s); }

// The statement is a fixed head with the species in "AND SPECIES = 4", then lines for the mode,
// then the ordering. Dates given without a time become 06:00 of the start date and 05:59 of the
// end date, so 1 to 29 February reads 01.02.2024 06:00 to 29.02.2024 05:59.
TEST(SelectionStatement, LinesPerMode)
{
    const QStringList head = {
        "SELECT ID_KESTRUNS, ID_GRRES, ID_RES, SPECIES,",
        "(SELECT NAME_GRRES FROM KESTRUN_GRRES WHERE ID_GRRES = KESTRUNS.ID_GRRES) NAMEGRRES,",
        "(SELECT NAME_RES FROM KESTRUN_RES WHERE ID_RES = KESTRUNS.ID_RES) NAMERES, DATE_TIME_OFF,",
        "DATE_TIME_ON, NAME_PODST, NAME_RP_TP, FIDER, REGION_OFF,",
        "REASON, POWER_NOT_GIVE",
        "FROM KESTRUNS WHERE DEL_PROP = 0",
        "AND SPECIES = 4",
    };
    const struct {
        SelectionMode mode;
        QStringList modeLines;
    } cases[] = {
        {SelectionMode::InInterval,
         {"AND DATE_TIME_OFF >= TO_DATE('01.02.2024 06:00','DD-MM-YYYY hh24:mi')",
          "AND DATE_TIME_OFF <= TO_DATE('29.02.2024 05:59','DD-MM-YYYY hh24:mi')"}},
        {SelectionMode::NotOnInInterval,
         {"AND ((DATE_TIME_ON IS NULL) OR", "(DATE_TIME_ON >= TO_DATE('01.02.2024 06:00','DD-MM-YYYY hh24:mi')",
          "AND DATE_TIME_ON <= TO_DATE('29.02.2024 05:59','DD-MM-YYYY hh24:mi')", "))"}},
        {SelectionMode::NotOnNow, {"AND (DATE_TIME_ON IS NULL)"}},
    };
    for (const auto& c : cases) {
        const QStringList expected = head + c.modeLines + QStringList{"ORDER BY DATE_TIME_OFF"};
        EXPECT_EQ(SelectionStatementLines(4, date(2024, 2, 1), date(2024, 2, 29), c.mode), expected);
    }
}

// The caption joins the group and "<res> РЭС" with a comma, puts ". " before the interval, and
// drops whichever name is empty. In the not-switched-on-now mode, the interval caption gives way
// to "На" and the moment, and its time is left out when it is exactly midnight.
TEST(SelectionCaption, GroupResIntervalAndMoment)
{
    const DayDate afternoon = date(2024, 3, 15, 14, 30, 15);
    const DayDate midnight = date(2024, 3, 15);
    const struct {
        const char* group;
        const char* res;
        SelectionMode mode;
        DayDate now;
        const char* expected;
    } cases[] = {
        {"", "", SelectionMode::InInterval, 0, "(Год 2024)"},
        {"Северные ЭС", "", SelectionMode::InInterval, 0, "(Северные ЭС. Год 2024)"},
        {"Северные ЭС", "Лесной", SelectionMode::NotOnInInterval, 0, "(Северные ЭС, Лесной РЭС. Год 2024)"},
        {"", "Лесной", SelectionMode::InInterval, 0, "(Лесной РЭС. Год 2024)"},
        {"", "", SelectionMode::NotOnNow, afternoon, "(На 15.03.2024 14:30:15)"},
        {"", "", SelectionMode::NotOnNow, midnight, "(На 15.03.2024)"},
        {"Южные ЭС", "", SelectionMode::NotOnNow, afternoon, "(Южные ЭС. На 15.03.2024 14:30:15)"},
    };
    for (const auto& c : cases) {
        SelectionInputs inputs;
        inputs.groupText = QString::fromUtf8(c.group);
        inputs.resText = QString::fromUtf8(c.res);
        inputs.mode = c.mode;
        inputs.now = c.now;
        inputs.intervalCaption = QStringLiteral("Год 2024");
        EXPECT_EQ(BuildSelectionCaption(inputs), QString::fromUtf8(c.expected)) << c.expected;
    }
}

// The title line is the page title, two blanks, the caption, then the mode text for species 2.
TEST(SelectionCaption, TitleLineOfSpecies2NotSwitchedBackOnNow)
{
    SelectionInputs inputs;
    inputs.species = 2;
    inputs.mode = SelectionMode::NotOnNow;
    inputs.now = date(2024, 3, 15, 9, 5, 7);
    EXPECT_EQ(SelectionTitle(PageTitle(2), BuildSelectionCaption(inputs), 2, inputs.mode),
              QStringLiteral("Аварийные отключения ВЛ 110 кв  (На 15.03.2024 09:05:07) - отключены линии"));
}

TEST(Species, PageTextsAndColours)
{
    EXPECT_EQ(PageCaption(1), QStringLiteral(" Авар. откл. ВЛ 35 "));
    EXPECT_EQ(PageCaption(5), QStringLiteral("Шины ПС 110, 35"));
    EXPECT_EQ(PageTitle(3), QStringLiteral("Аварийные отключения трансформаторов на ПС 110 кв"));
    EXPECT_EQ(ModeText(0, SelectionMode::InInterval), QStringLiteral(" - факты отключений линий"));
    EXPECT_EQ(ModeText(4, SelectionMode::NotOnInInterval), QStringLiteral(" - были отключены трансформаторы"));
    EXPECT_EQ(ModeText(5, SelectionMode::NotOnNow), QStringLiteral(" - отключены секции, системы шин"));
    // Species 2, 3 and 5 share dark red, species 1 and 4 share dark blue, and only species 0 is
    // dark green.
    const Qt::GlobalColor colours[] = {Qt::darkGreen, Qt::darkBlue, Qt::darkRed,
                                       Qt::darkRed,   Qt::darkBlue, Qt::darkRed};
    for (int s = 0; s < kSpeciesCount; ++s) EXPECT_EQ(TitleColour(s), colours[s]) << s;
    EXPECT_EQ(EntryFormCaption(5, EntryFormPurpose::Add),
              QStringLiteral("Новая запись: Авар. отключ. секций, систем шин на ПС 110, 35 кв"));
    EXPECT_EQ(EntryFormCaption(0, EntryFormPurpose::Mail),
              QStringLiteral("Отключения по почте: Аварийные отключения по РЭС 6, 10 кв"));
    EXPECT_EQ(EntryFormCaption(2, EntryFormPurpose::Change),
              QStringLiteral("Редактирование данных: Аварийные отключения ВЛ 110 кв"));
}

// Column 0 of every page has an empty header. Headers keep their blanks and the "\n\r" of column 5
// on page 0 as they are.
TEST(RegisterColumns, CountsAndPanelWidths)
{
    const int counts[] = {12, 10, 11, 11, 11, 10};
    const int panels[] = {790, 650, 760, 715, 715, 635};
    for (int s = 0; s < kSpeciesCount; ++s) {
        EXPECT_EQ(static_cast<int>(RegisterColumns(s).size()), counts[s]) << s;
        EXPECT_EQ(GridPanelWidth(s), panels[s]) << s;
        EXPECT_TRUE(RegisterColumns(s)[0].header.isEmpty());
    }
    EXPECT_EQ(RegisterColumns(0)[5].header, QStringLiteral("Яч.№ \n\rФидер"));
    EXPECT_EQ(RegisterColumns(0)[10].header, QStringLiteral("Причина  откл."));
    EXPECT_EQ(RegisterColumns(2)[5].header, QStringLiteral("          Подстанция          Защита"));
    EXPECT_EQ(RegisterColumns(2)[9].width, 110);
    EXPECT_EQ(RegisterColumns(1)[9].width, 50);
}

// One record whose texts end in blanks, so the cells can be seen to keep them unchanged.
Undersupply sampleRecord()
{
    Undersupply r;
    r.DateOff = date(2024, 6, 11);
    r.TimeOff = date(2024, 6, 11, 7, 5);
    r.DateOn = date(2024, 6, 12, 9, 10);
    r.TimeOn = r.DateOn;
    r.ResName = QStringLiteral("Полевой");
    r.ResGroupName = QStringLiteral("Южные ЭС");
    r.PodstText = QStringLiteral("P1 P2 ");
    r.RpTpText = QStringLiteral("R ");
    r.FiderText = QStringLiteral("F ");
    r.RegionText = QStringLiteral("G ");
    r.ReasonText = QStringLiteral("C ");
    r.PowerNotGiven = 12.5;
    return r;
}

TEST(RegisterRow, CellsPerSpecies)
{
    // Dates show as dd.mm.yy, times as hh:mm, and power with a decimal comma. Species 2 puts the
    // group name where the others put the RES, species 5 has no RES column, and species 0 alone
    // puts the feeder before the RP/TP text.
    const QStringList expected[] = {
        {"#", "11.06.24", "07:05", "Полевой", "P1 P2 ", "F ", "R ", "G ", "12.06.24", "09:10", "C ", "12,5"},
        {"#", "11.06.24", "07:05", "Полевой", "P1 P2 ", "R ", "F ", "12.06.24", "09:10", "12,5"},
        {"#", "11.06.24", "07:05", "Южные ЭС", "P1 P2 ", "R ", "F ", "12.06.24", "09:10", "G ", "12,5"},
        {"#", "11.06.24", "07:05", "Полевой", "P1 P2 ", "R ", "F ", "12.06.24", "09:10", "C ", "12,5"},
        {"#", "11.06.24", "07:05", "Полевой", "P1 P2 ", "R ", "F ", "12.06.24", "09:10", "C ", "12,5"},
        {"#", "11.06.24", "07:05", "P1 P2 ", "R ", "F ", "12.06.24", "09:10", "C ", "12,5"},
    };
    for (int s = 0; s < kSpeciesCount; ++s) EXPECT_EQ(RegisterRowCells(sampleRecord(), s), expected[s]) << s;
}

// For species 1, cells 7 and 8 hold the switch-on date and time. A value of 0 leaves them empty,
// while a switch-off at exactly midnight still prints 00:00, so emptiness follows the value 0 and
// not the time of day.
TEST(RegisterRow, ZeroDatesLeaveTheirCellsEmpty)
{
    Undersupply r = sampleRecord();
    r.DateOn = 0;
    r.TimeOn = 0;
    r.TimeOff = date(2024, 6, 11);  // switched off at midnight: a time of 00:00
    const QStringList cells = RegisterRowCells(r, 1);
    EXPECT_EQ(cells[2], QStringLiteral("00:00"));
    EXPECT_EQ(cells[7], QString());
    EXPECT_EQ(cells[8], QString());
}

TEST(RegisterRow, BottomLine)
{
    EXPECT_EQ(BottomLineText(0, 0), QStringLiteral("Количество отключений 0, суммарный недоотпуск 0 мВт*час"));
    EXPECT_EQ(BottomLineText(3, 16.875),
              QStringLiteral("Количество отключений 3, суммарный недоотпуск 16,875 мВт*час"));
    // The sum keeps its own digits: 16.875 shows three, 1/3 is cut to eight, and 0 shows as 0.
    EXPECT_EQ(BottomLineText(1, 1.0 / 3),
              QStringLiteral("Количество отключений 1, суммарный недоотпуск 0,33333333 мВт*час"));
}

// The row filter on its own: for outages in the interval the statement bounds
// the switch-off to the minute and the filter works on whole days; for
// outages not switched back on, the filter bounds the switch-off by the
// interval's last moment, 05:59 of the end date.
TEST(RowFilter, ModesOnWholeDays)
{
    SelectionInputs inputs;
    inputs.species = 0;
    inputs.intervalStart = date(2024, 3, 10);
    inputs.intervalEnd = date(2024, 3, 20);
    const struct {
        SelectionMode mode;
        DayDate dateOff;
        DayDate dateOn;
        bool passes;
    } cases[] = {
        {SelectionMode::InInterval, date(2024, 3, 10), 0, true},
        {SelectionMode::InInterval, date(2024, 3, 20), 0, true},
        {SelectionMode::InInterval, date(2024, 3, 21), 0, false},
        {SelectionMode::InInterval, date(2024, 3, 9), 0, false},
        {SelectionMode::InInterval, 0, 0, true},
        {SelectionMode::NotOnInInterval, date(2024, 1, 5), 0, true},
        {SelectionMode::NotOnInInterval, date(2024, 3, 21), 0, false},
        {SelectionMode::NotOnInInterval, date(2024, 3, 20, 5, 59), 0, true},
        {SelectionMode::NotOnInInterval, date(2024, 3, 20, 6, 0), 0, false},
        {SelectionMode::NotOnInInterval, date(2024, 1, 5), date(2024, 3, 9, 23, 0), false},
        {SelectionMode::NotOnInInterval, date(2024, 1, 5), date(2024, 3, 10, 6, 0), true},
        {SelectionMode::NotOnNow, date(2024, 1, 5), 0, true},
        {SelectionMode::NotOnNow, date(2024, 1, 5), date(2024, 3, 12), false},
    };
    for (const auto& c : cases) {
        Undersupply r;
        // The date part goes to DateOff and the full moment to TimeOff, so both are set
        // consistently for every case.
        r.DateOff = day_date::datePart(c.dateOff);  // as the selection fills them
        r.TimeOff = c.dateOff;
        r.DateOn = c.dateOn;
        inputs.mode = c.mode;
        EXPECT_EQ(RowPassesFilter(r, 0, inputs), c.passes)
            << static_cast<int>(c.mode) << " off " << c.dateOff << " on " << c.dateOn;
    }
}

TEST(RowFilter, SpeciesGroupResAndName)
{
    Undersupply r;
    r.Species = 1;
    r.DateOff = date(2024, 3, 12);
    r.ResGroupName = QStringLiteral("Северные ЭС");
    r.ResName = QStringLiteral("Лесной");
    r.PodstLines = SplitTextLinesBounded(QStringLiteral("ВЛ Юж#ная-1#"));
    SelectionInputs base;
    base.species = 1;
    base.intervalStart = date(2024, 3, 10);
    base.intervalEnd = date(2024, 3, 20);

    // The page passed to the filter is compared with the record's species. When both group and RES
    // are set, only the RES is matched.
    const struct {
        int page;
        const char* group;
        const char* res;
        bool nameOn;
        const char* name;
        bool passes;
    } cases[] = {
        {1, "", "", false, "", true},
        {0, "", "", false, "", false},  // another species
        {1, "Северные ЭС", "", false, "", true},
        {1, "Южные ЭС", "", false, "", false},
        {1, "Южные ЭС", "Лесной", false, "", true},  // only the RES counts when both are set
        {1, "Северные ЭС", "Полевой", false, "", false},
        {1, "", "", true, "", false},      // an empty name matches nothing
        {1, "", "", true, "южНАЯ", true},  // across two lines, any case
        {1, "", "", true, "ЮЖНАЯ-1", true},
        {1, "", "", true, "северная", false},
        {1, "", "", false, "северная", true},  // the name acts only with the flag
    };
    for (const auto& c : cases) {
        SelectionInputs inputs = base;
        inputs.groupText = QString::fromUtf8(c.group);
        inputs.resText = QString::fromUtf8(c.res);
        inputs.nameFilterOn = c.nameOn;
        inputs.nameText = QString::fromUtf8(c.name);
        EXPECT_EQ(RowPassesFilter(r, c.page, inputs), c.passes)
            << c.page << " '" << c.group << "' '" << c.res << "' " << c.nameOn << " '" << c.name << "'";
    }
}

}  // namespace
