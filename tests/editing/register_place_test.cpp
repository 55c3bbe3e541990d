// Where the register grid stands after a change, an addition and a deletion
// on both servers: the outage saved is selected and in view wherever the new
// order put it, and a deletion leaves its neighbour selected, also when other
// workstations moved the rows meanwhile.

#include "editing/editing_fixture.h"
#include "editing/entry_form_messages.h"
#include "editing/forms/digit_mask_edit.h"
#include "editing/forms/edi_form.h"
#include "editing/forms/limited_text_edit.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

constexpr int kOutages = 60;  // more than the view shows

class RegisterPlace : public EditingDatabaseTest {
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped()) return;
        // Outages 1..60 switched off an hour apart from 1 March 2024 on.
        for (int id = 1; id <= kOutages; ++id) database->insert(outage(id, at(2024, 3, 1) + id / 24.0));
    }

    StoredOutage outage(int id, DayDate off)
    {
        StoredOutage o;
        o.id = id;
        o.group = 1;
        o.res = 1;
        o.off = off;
        o.podst = QStringLiteral("ПС %1#").arg(id);
        return o;
    }

    // A workstation whose window is on screen, with the register of page 0
    // read and the view scrolled to the row of outage id, which is selected.
    std::unique_ptr<TestStation> stationAt(int id)
    {
        auto station = std::make_unique<TestStation>(*database, QStringLiteral("PC-A"));
        station->window().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&station->window()));
        EXPECT_TRUE(station->pick(0, id));
        StringGrid* grid = station->pages().CurrentGrid();
        grid->scrollTo(grid->currentIndex(), QAbstractItemView::PositionAtCenter);
        QCoreApplication::processEvents();
        return station;
    }

    static int selectedOutage(TestStation& station) { return station.pages().currentRecordId(); }

    // The selected row lies wholly inside the grid's visible area (once the
    // rows in view have been painted and grown).
    static bool selectedRowInView(TestStation& station)
    {
        StringGrid* grid = station.pages().CurrentGrid();
        for (int i = 0; i < 3; ++i) {
            grid->viewport()->repaint();
            QCoreApplication::processEvents();
        }
        const QRect row = grid->visualRect(grid->currentIndex());
        return row.isValid() && grid->viewport()->rect().contains(row);
    }
};

void expectForm(ScriptedDialogs& dialogs, std::function<void(TEdiForm&)> callback)
{
    dialogs->expectModal(QStringLiteral("EdiForm"), [callback](QDialog& dialog) {
        callback(static_cast<TEdiForm&>(dialog));
        return dialog.result();
    });
}

TEST_P(RegisterPlace, ChangedOutageStaysSelectedWhereItsNewDatePutsIt)
{
    const struct {
        int id;
        const char* date;
        DayDate stored;
        int row;
    } cases[] = {
        // A later switch-off moves the outage from the top to the end of the
        // page, out of the part in view; an earlier one back to the top.
        {5, "20.03.24", at(2024, 3, 20, 5, 0), kOutages},
        {40, "20.02.24", at(2024, 2, 20, 16, 0), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto a = stationAt(c.id);
        ScriptedDialogs dialogs;
        expectForm(dialogs, [&](TEdiForm& form) {
            form.Button1->setText(QString::fromLatin1(c.date));
            dialogs->expectMessage(kWarningCaption, kSaveQuestion, MessageButton::Yes);
            form.BitBtn3->click();
            EXPECT_FALSE(form.isVisible());
        });
        a->editing().ChangeCommand();
        ASSERT_EQ(database->read(c.id).off, c.stored);
        EXPECT_EQ(a->pages().CurrentGrid()->currentRow(), c.row);
        EXPECT_EQ(selectedOutage(*a), c.id);
        EXPECT_TRUE(selectedRowInView(*a));
    }
}

TEST_P(RegisterPlace, AddedOutageIsSelectedAndInView)
{
    const struct {
        int viewAt;  // the outage selected (and in view) when adding
        const char* date;
        const char* time;
        int row;
    } cases[] = {
        {1, "20.03.24", "10:00", kOutages + 1},  // the newest: the end of the page
        {kOutages, "01.03.24", "03:30", 4},      // between outages 3 and 4
    };
    int added = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        auto a = stationAt(c.viewAt);
        ScriptedDialogs dialogs;
        expectForm(dialogs, [&](TEdiForm& form) {
            form.Button1->setText(QString::fromLatin1(c.date));
            form.Button2->setText(QString::fromLatin1(c.time));
            form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(structure::kNorth));
            form.ComboBox1Change();
            form.ComboBox2->setCurrentIndex(form.ComboBox2->findText(structure::kForest));
            form.ComboBox2Change();
            form.RichEdit1->setPlainText(QStringLiteral("ПС Новая"));
            form.MaskEdit1->setFieldText(QStringLiteral("1,5"));
            dialogs->expectMessage(kWarningCaption, kSaveQuestion, MessageButton::Yes);
            form.BitBtn3->click();
            EXPECT_FALSE(form.isVisible());
        });
        a->editing().AddCommand();
        added = static_cast<int>(database->db().queryInteger(QStringLiteral("SELECT MAX(ID_KESTRUNS) FROM KESTRUNS")));
        ASSERT_EQ(database->read(added).podst, QStringLiteral("ПС Новая#"));
        EXPECT_EQ(a->pages().CurrentGrid()->currentRow(), c.row);
        EXPECT_EQ(selectedOutage(*a), added);
        EXPECT_TRUE(selectedRowInView(*a));
    }
}

TEST_P(RegisterPlace, DeletionSelectsTheNeighbourEvenWhenRowsMoved)
{
    auto a = stationAt(30);
    // Another workstation adds three earlier outages: every row moves down.
    for (int id = 101; id <= 103; ++id) database->insert(outage(id, at(2024, 2, 1) + id / 24.0));
    ScriptedDialogs dialogs;
    dialogs->expectMessageContaining(kWarningCaption, QStringLiteral("удалить эту запись"), MessageButton::Yes);
    a->editing().DeleteCommand();
    ASSERT_EQ(database->read(30).delProp, 1);
    EXPECT_EQ(selectedOutage(*a), 31) << "the next row";
    EXPECT_TRUE(selectedRowInView(*a));

    // The last row's neighbour is the row before it.
    StringGrid* grid = a->pages().CurrentGrid();
    grid->selectRows(grid->rowCount() - 1, grid->rowCount() - 1);
    ASSERT_EQ(selectedOutage(*a), kOutages);
    dialogs->expectMessageContaining(kWarningCaption, QStringLiteral("удалить эту запись"), MessageButton::Yes);
    a->editing().DeleteCommand();
    EXPECT_EQ(selectedOutage(*a), kOutages - 1) << "the previous row";
    EXPECT_EQ(grid->currentRow(), grid->rowCount() - 1);
    EXPECT_TRUE(selectedRowInView(*a));
}

TEST_P(RegisterPlace, DeclinedDeletionKeepsTheRow)
{
    auto a = stationAt(30);
    ScriptedDialogs dialogs;
    dialogs->expectMessageContaining(kWarningCaption, QStringLiteral("удалить эту запись"), MessageButton::No);
    a->editing().DeleteCommand();
    EXPECT_EQ(database->read(30).delProp, 0);
    EXPECT_EQ(selectedOutage(*a), 30);
}

INSTANTIATE_TEST_SUITE_P(Backends, RegisterPlace, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
