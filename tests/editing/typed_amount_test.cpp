// The entry form's amount field «Недоотп.» as a person uses it: a click
// anywhere in the field, then keys typed or a text pasted; what the field
// shows, what it gives to store, and what the database holds after a save.

#include "session/session_state.h"
#include "editing/editing_fixture.h"
#include "editing/entry_form_messages.h"
#include "editing/forms/dat_dlg.h"
#include "editing/forms/date_field.h"
#include "editing/forms/digit_mask_edit.h"
#include "editing/forms/edi_form.h"
#include "editing/forms/editing_dialogs.h"
#include "editing/forms/limited_text_edit.h"
#include "editing/forms/tim_dlg.h"
#include "editing/transfer_rules.h"
#include "register/forms/register_pages.h"
#include "support/scripted_dialogs.h"
#include "support/typing.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <set>

namespace {

QString Shown(const QString& fieldText)
{
    QString shown = fieldText;
    return shown.replace(QLatin1Char(' '), QLatin1Char('_'));
}

class AmountField : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TEdiForm>(LocalStation(record, state));
        form->StructureList = &structureList;
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        amount = form->MaskEdit1;
    }

    // Puts start into the field with the focus elsewhere.
    void reset(const char* start)
    {
        form->RichEdit1->setFocus();
        amount->setFieldText(QString::fromUtf8(start));
    }
    // Leaves the field for the next control, as Tab or a click elsewhere does.
    void leave() { form->RichEdit1->setFocus(); }

    Undersupply record;
    EditingState state;
    QStringList structureList;
    std::unique_ptr<TEdiForm> form;
    DigitMaskEdit* amount = nullptr;
};

struct AmountCase {
    const char* keys;   // see TypeKeys: "K" and "k" are the keypad's decimal key
    const char* field;  // what is stored and, once the field is left, shown
    double value;
};

const AmountCase kTypedAmounts[] = {
    {"45,6", "   45,60", 45.6},  {"45.6", "   45,60", 45.6}, {"45K6", "   45,60", 45.6},
    {"45k6", "   45,60", 45.6},  {"12", "   12,00", 12.0},   {"0,5", "    0,50", 0.5},
    {"12,50", "   12,50", 12.5}, {"12.5", "   12,50", 12.5}, {"12K5", "   12,50", 12.5},
};

// The field before: a new outage's empty one, a stored zero, the request form's zeros.
const char* const kStartsWithoutValue[] = {"", "0,00", "00000,00"};

void ExpectAmount(DigitMaskEdit* field, const AmountCase& c, const std::string& where)
{
    EXPECT_EQ(field->fieldText(), QString::fromUtf8(c.field)) << where;
    const std::optional<double> value = ParseAmountText(field->fieldText());
    ASSERT_TRUE(value.has_value()) << where;
    EXPECT_DOUBLE_EQ(*value, c.value) << where;
}

TEST_F(AmountField, AClickIntoTheFieldThenTypingGivesTheNumberMeant)
{
    for (const char* start : kStartsWithoutValue) {
        for (const AmountCase& c : kTypedAmounts) {
            for (int x : ClickXs(amount)) {
                const std::string where =
                    std::string("«") + start + "», click at x " + std::to_string(x) + ", typed «" + c.keys + "»";
                reset(start);
                ClickAt(amount, x);
                ASSERT_TRUE(amount->hasFocus());
                TypeKeys(amount, QString::fromUtf8(c.keys));
                ExpectAmount(amount, c, where);
                leave();
                EXPECT_EQ(amount->displayText(), Shown(QString::fromUtf8(c.field))) << where;
            }
        }
    }
}

// With the focus already in the field a click only places the cursor: the
// number still reads as meant wherever it stands.
TEST_F(AmountField, TypingFromEveryCursorPositionGivesTheNumberMeant)
{
    std::set<int> cursors;
    for (const char* start : kStartsWithoutValue) {
        for (const AmountCase& c : kTypedAmounts) {
            for (int x : ClickXs(amount)) {
                const std::string where =
                    std::string("«") + start + "», click at x " + std::to_string(x) + ", typed «" + c.keys + "»";
                reset(start);
                amount->setFocus();
                ClickAt(amount, x);
                EXPECT_FALSE(amount->hasSelectedText()) << where;
                cursors.insert(amount->cursorPosition());
                TypeKeys(amount, QString::fromUtf8(c.keys));
                ExpectAmount(amount, c, where);
                leave();
                EXPECT_EQ(amount->displayText(), Shown(QString::fromUtf8(c.field))) << where;
            }
        }
    }
    EXPECT_GE(cursors.size(), 7u) << "the clicks must reach the whole part, the comma and the decimals";
}

TEST_F(AmountField, AValueShownIsReplacedByWhatIsTypedAfterAClick)
{
    for (int x : ClickXs(amount)) {
        reset("12,50");
        ClickAt(amount, x);
        TypeKeys(amount, QStringLiteral("45,6"));
        ExpectAmount(amount, {"45,6", "   45,60", 45.6}, "click at x " + std::to_string(x));
    }
}

TEST_F(AmountField, APastedNumberReadsAsMeant)
{
    const struct {
        const char* clipboard;
        AmountCase expected;
    } cases[] = {
        {"45.6", {"", "   45,60", 45.6}},
        {"45,6", {"", "   45,60", 45.6}},
        {"12", {"", "   12,00", 12.0}},
        {" 1 234,5 МВт*ч", {"", " 1234,50", 1234.5}},  // what is neither digit nor separator is left out
    };
    for (const auto& c : cases) {
        for (int x : ClickXs(amount)) {
            reset("");
            QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
            amount->setFocus();
            ClickAt(amount, x);
            TypeKeys(amount, QStringLiteral("V"));
            ExpectAmount(amount, c.expected, std::string("pasted «") + c.clipboard + "» at x " + std::to_string(x));
        }
    }
}

TEST_F(AmountField, BackspaceTakesBackTheLastDigitTyped)
{
    reset("");
    ClickAt(amount, ClickXs(amount).back());
    TypeKeys(amount, QStringLiteral("12,5"));
    QTest::keyClick(amount, Qt::Key_Backspace);
    EXPECT_EQ(amount->displayText(), QStringLiteral("___12,__"));
    QTest::keyClick(amount, Qt::Key_Backspace);  // over the comma
    EXPECT_EQ(amount->displayText(), QStringLiteral("____1,__"));
    TypeKeys(amount, QStringLiteral("3,75"));
    ExpectAmount(amount, {"", "   13,75", 13.75}, "after Backspace");
}

// Through the form's save to the database and back into the form.
class TypedAmountSaved : public EditingDatabaseTest {};

void ExpectForm(ScriptedDialogs& dialogs, std::function<void(TEdiForm&)> callback)
{
    dialogs->expectModal(QStringLiteral("EdiForm"), [callback](QDialog& dialog) {
        callback(static_cast<TEdiForm&>(dialog));
        return dialog.result();
    });
}

// Clicks the form's date or time button and types into the dialog it opens.
void TypeIntoPicker(ScriptedDialogs& dialogs, TEdiForm& form, int number, const QString& keys)
{
    const bool date = number == 1 || number == 3;
    dialogs->expectModal(date ? QStringLiteral("DatDlg") : QStringLiteral("TimDlg"), [&](QDialog& dialog) {
        QWidget* field = date ? static_cast<QWidget*>(static_cast<TDatDlg&>(dialog).DateTimePicker1)
                              : static_cast<QWidget*>(static_cast<TTimDlg&>(dialog).MaskEdit1);
        TypeKeys(field, keys);
        static_cast<PickerDialog&>(dialog).OKBtn->click();
        return dialog.result();
    });
    form.dateTimeButton(number)->click();
}

TEST_P(TypedAmountSaved, TheStoredAmountIsTheNumberTypedAndShown)
{
    const AmountCase cases[] = {
        {"12.5", "   12,50", 12.5},
        {"45,6", "   45,60", 45.6},
        {"0K5", "    0,50", 0.5},
        {"12", "   12,00", 12.0},
    };
    TestStation a(*database, QStringLiteral("PC-A"));
    ScriptedDialogs dialogs;
    int id = 0;
    for (const AmountCase& c : cases) {
        a.showPage(3);
        ExpectForm(dialogs, [&](TEdiForm& form) {
            TypeIntoPicker(dialogs, form, 1, QStringLiteral("5.3.24"));
            TypeIntoPicker(dialogs, form, 2, QStringLiteral("7:05"));
            EXPECT_EQ(form.Button1->text(), QStringLiteral("05.03.24"));
            EXPECT_EQ(form.Button2->text(), QStringLiteral("07:05"));
            form.RichEdit1->setPlainText(QStringLiteral("ПС Южная"));
            ClickAt(form.MaskEdit1, form.MaskEdit1->width() * 3 / 4);  // in the decimals
            TypeKeys(form.MaskEdit1, QString::fromUtf8(c.keys));
            dialogs->expectMessage(kWarningCaption, kSaveQuestion, MessageButton::Yes);
            form.BitBtn3->click();
            EXPECT_FALSE(form.isVisible());
        });
        a.editing().AddCommand();
        // The server (number 1) gives out identifiers ending in 1.
        id = id == 0 ? 1 : id + 10;
        const StoredOutage stored = database->read(id);
        EXPECT_DOUBLE_EQ(stored.power, c.value) << c.keys;
        EXPECT_EQ(stored.off, at(2024, 3, 5, 7, 5)) << c.keys;

        // Opened again, the outage shows the amount as it was shown when typed.
        ASSERT_TRUE(a.pick(3, id));
        ExpectForm(dialogs, [&](TEdiForm& form) {
            EXPECT_EQ(form.MaskEdit1->displayText(), Shown(QString::fromUtf8(c.field))) << c.keys;
            form.reject();
        });
        a.editing().ChangeCommand();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, TypedAmountSaved, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
