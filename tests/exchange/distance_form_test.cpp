// The fault-distance form on a real database: opening with the busy mark,
// computing, saving and clearing REGION_OFF, leaving, and a mark lost while
// the form was open.

#include "exchange/forms/distance_form.h"
#include "exchange/forms/exchange_commands.h"

#include "qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/typing.h"

#include "editing/editing_fixture.h"
#include "editing/entry_form_messages.h"
#include "editing/forms/digit_mask_edit.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <set>

namespace {

constexpr int kId = 7;
// Five labelled values joined by '#': phase, total length, computed distance, actual distance and
// error percent, as REGION_OFF holds them; the actual 12 is written "12," and the error 0,71
// differs from what the three lengths would give.
const QString kStored = QStringLiteral("Фаза:  B#Общ.длина:  42,5#Расчетное:  12,3#Действит.:  12,#Погрешн.:  0,71 %");

// Each test runs on a fresh database holding one 110 kV outage, with one workstation over it.
class DistanceFormTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // A backend that cannot be reached skips the test instead of failing it.
        OUTAGE_SKIP_UNLESS_AVAILABLE(GetParam());
        database = std::make_unique<EditingDatabase>(GetParam());
        StoredOutage outage;
        outage.id = kId;
        outage.group = 1;
        // The same value serves as the outage's kind and as the register page that pick and
        // showPage open.
        outage.species = kLineSpecies110;
        outage.off = at(2024, 3, 14, 7, 45);
        outage.on = at(2024, 3, 14, 18, 30);
        // The parts after '#' reach the form's grid, the second part appearing in row 1, column 3.
        outage.podst = QStringLiteral("ВЛ-110 Южная#отпайка на ПС Лесная#");
        // This text holds no distance, so the form opens with zeros; tests that must save nothing
        // check it is still there afterwards.
        outage.region = QStringLiteral("старое место");
        outage.reason = QStringLiteral("гроза#");
        outage.power = 1.25;
        database->insert(outage);
        // The busy mark taken while the form is open carries this workstation name.
        station = std::make_unique<TestStation>(*database, QStringLiteral("WS-1"));
    }

    // Picks the outage on the 110 kV page and opens the form; form runs inside.
    void open(const std::function<int(TDistanceForm&)>& form)
    {
        // The row must be picked first: without a picked row the command refuses with
        // NotMarkedRowText instead of opening the form.
        ASSERT_TRUE(station->pick(kLineSpecies110, kId));
        // The scripted expectation lives only until open returns; the lambda's return value
        // becomes the modal form's result.
        ScriptedDialogs dialogs;
        dialogs->expectModal(QStringLiteral("DistanceForm"),
                             [&](QDialog& dialog) { return form(static_cast<TDistanceForm&>(dialog)); });
        // The command opens the form modally, so the lambda has run by the time this call returns.
        FaultDistanceCommand(station->editing());
    }

    std::unique_ptr<EditingDatabase> database;
    std::unique_ptr<TestStation> station;
};

TEST_P(DistanceFormTest, ComputeSaveStoresTheFiveLinesAndFreesTheMark)
{
    open([&](TDistanceForm& form) {
        EXPECT_EQ(database->read(kId).mark, QStringLiteral("WS-1"));  // held while open
        EXPECT_EQ(form.StringGrid1->item(0, 0)->text(), QStringLiteral("14.03.2024"));
        EXPECT_EQ(form.StringGrid1->item(0, 1)->text(), QStringLiteral("07:45:00"));
        EXPECT_EQ(form.StringGrid1->item(0, 2)->text(), structure::kNorth);
        EXPECT_EQ(form.StringGrid1->item(1, 3)->text(), QStringLiteral("отпайка на ПС Лесная"));
        EXPECT_EQ(form.MaskEdit1->fieldText(), QStringLiteral("000,00"));  // "старое место" holds no distance

        form.ComboBox1->setEditText(QStringLiteral("B"));
        form.MaskEdit1->setFieldText(QStringLiteral("042,50"));
        form.MaskEdit2->setFieldText(QStringLiteral("012,30"));
        form.MaskEdit3->setFieldText(QStringLiteral("012,00"));
        form.BitBtn1->click();
        // |12,3 − 12| * 100 / 42,5 = 0,7058...: the shown percent is cut, not rounded, to two
        // decimals, and the trailing zero of 0,70 is dropped.
        EXPECT_EQ(form.Edit1->text(), QStringLiteral("0,7"));
        form.BitBtn2->click();
        EXPECT_FALSE(form.isVisible());
        return form.result();
    });
    const StoredOutage stored = database->read(kId);
    // The lengths are stored with trailing zeros dropped, 42,50 as "42,5" and 12,00 as "12,",
    // followed by the computed error.
    EXPECT_EQ(stored.region,
              QStringLiteral("Фаза:  B#Общ.длина:  42,5#Расчетное:  12,3#Действит.:  12,#Погрешн.:  0,7 %"));
    // Everything else as it was read.
    EXPECT_EQ(stored.podst, QStringLiteral("ВЛ-110 Южная#отпайка на ПС Лесная#"));
    EXPECT_EQ(stored.reason, QStringLiteral("гроза#"));
    EXPECT_EQ(stored.group, 1);
    EXPECT_EQ(stored.species, kLineSpecies110);
    EXPECT_DOUBLE_EQ(stored.off, at(2024, 3, 14, 7, 45));
    EXPECT_DOUBLE_EQ(stored.on, at(2024, 3, 14, 18, 30));
    EXPECT_DOUBLE_EQ(stored.power, 1.25);
    // Saving also frees the mark that opening took.
    EXPECT_EQ(stored.mark, QString());
    // The register was read again and shows the place of damage.
    StringGrid& grid = *station->pages().CurrentGrid();
    // The register shows the stored text with each '#' turned into a space.
    EXPECT_TRUE(grid.cell(9, 1).startsWith(QStringLiteral("Фаза:  B Общ.длина:  42,5")))
        << grid.cell(9, 1).toStdString();
}

TEST_P(DistanceFormTest, StoredLinesComeBackAndClearingLeavesFourSeparators)
{
    // The five lines are written straight into the table, bypassing the form, to see them read
    // back into its fields.
    database->db().exec(
        QStringLiteral("UPDATE KESTRUNS SET REGION_OFF = '%1' WHERE ID_KESTRUNS = %2").arg(kStored).arg(kId));
    open([&](TDistanceForm& form) {
        EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("B"));
        EXPECT_EQ(form.MaskEdit1->fieldText(), QStringLiteral("042,50"));
        EXPECT_EQ(form.MaskEdit2->fieldText(), QStringLiteral("012,30"));
        EXPECT_EQ(form.MaskEdit3->fieldText(), QStringLiteral("012,00"));
        // The stored error is shown as it was stored, not recomputed from the three lengths, which
        // would give 0,7.
        EXPECT_EQ(form.Edit1->text(), QStringLiteral("0,71"));
        form.BitBtn4->click();
        return form.result();
    });
    // Clearing empties all five values but keeps their four '#' separators.
    EXPECT_EQ(database->read(kId).region, QStringLiteral("####"));
    EXPECT_EQ(database->read(kId).mark, QString());
}

TEST_P(DistanceFormTest, MissingValueLeaveQuestionAndNothingSaved)
{
    open([&](TDistanceForm& form) {
        ScriptedDialogService& script = static_cast<ScriptedDialogService&>(dialogs());
        // A value set beforehand makes visible that a refused computation empties the error field.
        form.Edit1->setText(QStringLiteral("5"));
        // The expectation must be set before the click, since the message box opens and closes
        // inside it.
        script.expectMessage(QStringLiteral("Отключения потребителей"), FaultMissingInputText(), MessageButton::Ok);
        form.BitBtn1->click();  // all fields "000,00"
        EXPECT_EQ(form.Edit1->text(), QString());

        // Answering Yes to the close reminder keeps the form open; only No lets it close, and
        // nothing is saved either way.
        script.expectMessage(kCloseReminderCaption, kCloseReminderText, MessageButton::Yes);
        form.BitBtn3->click();
        EXPECT_TRUE(form.isVisible());
        script.expectMessage(kCloseReminderCaption, kCloseReminderText, MessageButton::No);
        form.BitBtn3->click();
        EXPECT_FALSE(form.isVisible());
        return form.result();
    });
    EXPECT_EQ(database->read(kId).region, QStringLiteral("старое место"));
    EXPECT_EQ(database->read(kId).mark, QString());
}

TEST_P(DistanceFormTest, MarkTakenOverWhileOpenRefusesTheSave)
{
    open([&](TDistanceForm& form) {
        // Another workstation takes the mark while the form is open; the save must then be refused
        // and that mark left in place.
        database->db().exec(QStringLiteral("UPDATE KESTRUNS SET HWO_EDIT = 'WS-2' WHERE ID_KESTRUNS = %1").arg(kId));
        ScriptedDialogService& script = static_cast<ScriptedDialogService&>(dialogs());
        script.expectMessage(QStringLiteral("Отключения потребителей"), kBusyRefusalText, MessageButton::Ok);
        form.MaskEdit1->setFieldText(QStringLiteral("010,00"));
        form.BitBtn2->click();
        EXPECT_FALSE(form.isVisible());
        return form.result();
    });
    EXPECT_EQ(database->read(kId).region, QStringLiteral("старое место"));
    EXPECT_EQ(database->read(kId).mark, QStringLiteral("WS-2"));  // another workstation's mark stays
}

TEST_P(DistanceFormTest, APhaseWithASeparatorIsRefusedAndTheFormStaysOpen)
{
    open([&](TDistanceForm& form) {
        ScriptedDialogService& script = static_cast<ScriptedDialogService&>(dialogs());
        // A '#' in the phase would split the stored line into too many values, so the save is
        // refused, the form stays open and the stored text is unchanged until a plain phase is
        // given.
        form.ComboBox1->setEditText(QStringLiteral("A#B"));
        form.MaskEdit1->setFieldText(QStringLiteral("042,50"));
        script.expectMessage(QStringLiteral("Отключения потребителей"), *FaultPhaseError(QStringLiteral("#")),
                             MessageButton::Ok);
        form.BitBtn2->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(database->read(kId).region, QStringLiteral("старое место"));
        form.ComboBox1->setEditText(QStringLiteral("A"));
        form.BitBtn2->click();
        EXPECT_FALSE(form.isVisible());
        return form.result();
    });
    EXPECT_TRUE(database->read(kId).region.startsWith(QStringLiteral("Фаза:  A#Общ.длина:  42,5#")));
}

TEST_P(DistanceFormTest, RowWithoutMarkAndOutageBusyElsewhereDoNotOpen)
{
    {
        // The page is shown but no row is picked, so no outage is read and the command refuses at
        // once.
        station->showPage(kLineSpecies110);  // not read: the empty row has no "#"
        ScriptedDialogs dialogs;
        dialogs->expectMessage(QStringLiteral("Отключения потребителей"), NotMarkedRowText(), MessageButton::Ok);
        FaultDistanceCommand(station->editing());
    }
    // A mark already held elsewhere makes the command refuse with the holder's name and leave the
    // mark as it is.
    database->db().exec(QStringLiteral("UPDATE KESTRUNS SET HWO_EDIT = 'WS-9' WHERE ID_KESTRUNS = %1").arg(kId));
    ASSERT_TRUE(station->pick(kLineSpecies110, kId));
    {
        ScriptedDialogs dialogs;
        dialogs->expectMessage(QStringLiteral("Отключения потребителей"),
                               QStringLiteral("Запись об отключении занята WS-9."), MessageButton::Ok);
        FaultDistanceCommand(station->editing());
    }
    EXPECT_EQ(database->read(kId).mark, QStringLiteral("WS-9"));
}

TEST_P(DistanceFormTest, FailedReadOpensNoFormOverAnotherOutage)
{
    // A second outage opened and cancelled first leaves its data in the working record, so a
    // failed read of the first outage could otherwise show the form over the second one.
    StoredOutage other;
    other.id = kId + 1;
    other.group = 2;
    other.species = kLineSpecies110;
    other.off = at(2024, 3, 15, 8, 0);
    other.podst = QStringLiteral("ВЛ-110 Северная#");
    database->insert(other);
    // The other outage opened and left: the working record still holds it.
    ASSERT_TRUE(station->pick(kLineSpecies110, kId + 1));
    {
        ScriptedDialogs dialogs;
        dialogs->expectModal(QStringLiteral("DistanceForm"), [](QDialog& form) {
            form.reject();
            return form.result();
        });
        FaultDistanceCommand(station->editing());
    }
    ASSERT_TRUE(station->pick(kLineSpecies110, kId));
    // Renaming the mark column makes reading the picked outage fail.
    database->db().exec(QStringLiteral("ALTER TABLE KESTRUNS RENAME COLUMN HWO_EDIT TO HWO_GONE"));
    {
        ScriptedDialogs dialogs;  // the error, and no form
        dialogs->expectMessage(QStringLiteral("Отключения потребителей"), kOutageReadFailedText, MessageButton::Ok);
        FaultDistanceCommand(station->editing());
    }
    // The column is restored so the checks below can read the row; the outage's data and its empty
    // mark must be untouched.
    database->db().exec(QStringLiteral("ALTER TABLE KESTRUNS RENAME COLUMN HWO_GONE TO HWO_EDIT"));
    EXPECT_EQ(database->read(kId).podst, QStringLiteral("ВЛ-110 Южная#отпайка на ПС Лесная#"));
    EXPECT_EQ(database->read(kId).mark, QString());
}

TEST_P(DistanceFormTest, ReadOnlyServerKeepsTheFormAndWhatWasTyped)
{
    // Read-only from the start: not even the busy mark could be taken.
    station->module().MainWritable = false;
    open([&](TDistanceForm& form) {
        ScriptedDialogService& script = static_cast<ScriptedDialogService&>(dialogs());
        form.MaskEdit1->setFieldText(QStringLiteral("042,50"));
        script.expectMessage(kWarningCaption, kServerReadOnlyText, MessageButton::Ok);
        form.BitBtn2->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.MaskEdit1->fieldText(), QStringLiteral("042,50"));
        script.expectMessage(kWarningCaption, kServerReadOnlyText, MessageButton::Ok);
        form.BitBtn4->click();  // clearing changes nothing either
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.MaskEdit1->fieldText(), QStringLiteral("042,50"));
        form.reject();
        return form.result();
    });
    EXPECT_EQ(database->read(kId).region, QStringLiteral("старое место"));
}

// Each of the three distance fields reads what is typed after a click
// anywhere in it as the number meant; the field shows the number at once.
TEST_P(DistanceFormTest, TypedDistancesReadAsMeantFromEveryClickPosition)
{
    const struct {
        const char* keys;  // "K" and "k" are the keypad's decimal key
        const char* field;
    } cases[] = {
        {"45,6", "045,60"}, {"45.6", "045,60"},  {"45K6", "045,60"}, {"45k6", "045,60"}, {"12", "012,00"},
        {"0,5", "000,50"},  {"12,50", "012,50"}, {"12,3", "012,30"}, {"1234", "123,00"},
    };
    open([&](TDistanceForm& form) {
        std::set<int> cursors;
        for (DigitMaskEdit* field : {form.MaskEdit1, form.MaskEdit2, form.MaskEdit3}) {
            for (const auto& c : cases) {
                for (int x : ClickXs(field)) {
                    // Unfocused, the click itself gives the field focus; focused first, the click
                    // only places the cursor.
                    for (bool focused : {false, true}) {
                        // The field returns to zeros before every typing, so each case starts the
                        // same.
                        field->setFieldText(QStringLiteral("000,00"));
                        if (focused) field->setFocus();  // a click then only places the cursor
                        ClickAt(field, x);
                        cursors.insert(field->cursorPosition());
                        TypeKeys(field, QString::fromUtf8(c.keys));
                        EXPECT_EQ(field->displayText(), QString::fromUtf8(c.field))
                            << field->objectName().toStdString() << ", x " << x << ", typed " << c.keys;
                        EXPECT_EQ(field->fieldText(), QString::fromUtf8(c.field));
                    }
                }
            }
        }
        // Distinct cursor positions over all clicks show that the click points reach the whole
        // digits, the comma and the decimals.
        EXPECT_GE(cursors.size(), 5u) << "the clicks must reach every part of the fields";
        form.reject();
        return form.result();
    });
}

TEST_P(DistanceFormTest, ErrorOfTypedDistancesIsComputedAndStored)
{
    open([&](TDistanceForm& form) {
        const std::pair<DigitMaskEdit*, const char*> typed[] = {
            {form.MaskEdit1, "45,6"}, {form.MaskEdit2, "12.3"}, {form.MaskEdit3, "12"}};
        for (const auto& [field, keys] : typed) {
            // A click in the middle of each field, then typing, as a person enters the three
            // lengths.
            ClickAt(field, field->width() / 2);
            TypeKeys(field, QString::fromUtf8(keys));
        }
        form.BitBtn1->click();
        EXPECT_EQ(form.Edit1->text(), QStringLiteral("0,65"));  // 0,3 * 100 / 45,6 = 0,657...
        form.BitBtn2->click();
        return form.result();
    });
    // No phase was chosen, so the phase value is empty; the error is |12,3 − 12| * 100 / 45,6 cut
    // to 0,65.
    EXPECT_EQ(database->read(kId).region,
              QStringLiteral("Фаза:  #Общ.длина:  45,6#Расчетное:  12,3#Действит.:  12,#Погрешн.:  0,65 %"));
    // Opened again, the stored lengths come back into the fields with their zeros restored.
    open([&](TDistanceForm& form) {
        EXPECT_EQ(form.MaskEdit1->displayText(), QStringLiteral("045,60"));
        EXPECT_EQ(form.MaskEdit2->displayText(), QStringLiteral("012,30"));
        EXPECT_EQ(form.MaskEdit3->displayText(), QStringLiteral("012,00"));
        form.reject();
        return form.result();
    });
}

// The whole suite runs once per available database backend.
INSTANTIATE_TEST_SUITE_P(Backends, DistanceFormTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
