// The entry form without a database: the transfer commands over its
// controls, its text and amount fields, the layout by species, the group and
// RES lists, and the close reminder.

#include "session/session_state.h"
#include "editing/editing_fixture.h"
#include "editing/entry_form_messages.h"
#include "editing/forms/digit_mask_edit.h"
#include "editing/forms/edi_form.h"
#include "editing/forms/limited_text_edit.h"
#include "editing/forms/transfer_commands.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Each test gets a new TEdiForm tied through LocalStation to this fixture's record and state. The
// tests read what the transfer commands wrote straight from those two members, and they steer the
// form by setting state.EditMode and state.FormSpecies before a transfer or a show.
class EntryFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TEdiForm>(LocalStation(record, state, QStringLiteral("PC-T")));
        // The form keeps only the address of structureList. form is declared after structureList,
        // so it is destroyed first and never holds a dangling pointer.
        form->StructureList = &structureList;
    }

    // Loads the record into the form as the change command does.
    void loadForChange(int species)
    {
        // Loads the record as the change command does: "clearform" empties every control,
        // "record-edit" fills them from record, and FillGroupList builds ComboBox1 from
        // structureList.
        state.EditMode = kEditModeChange;
        state.FormSpecies = species;
        TransferRecord(QStringLiteral("clearform"), *form);
        TransferRecord(QStringLiteral("record-edit"), *form);
        form->FillGroupList();
        // The RES list starts empty here. Showing the form refills it for the loaded group, which
        // ChangeActivationSelectsTheOutagesGroupAndRes checks with its count of three.
        form->ComboBox2->clear();
    }

    // lines() gives the split lines and drops empty ones, so the stored "A##B#" reads back as
    // {"A", "B"}.
    static QStringList linesOf(const LimitedTextEdit* edit) { return edit->lines(); }

    Undersupply record;
    EditingState state;
    // "#" opens a group and "$" adds a RES to the group above it. Северные ЭС has two RES and
    // Южные ЭС one. Пустая has none, and Последняя has none and is also the last entry, so both
    // cases of an empty RES list are covered.
    QStringList structureList{QStringLiteral("#Северные ЭС"), QStringLiteral("$Лесной"), QStringLiteral("$Полевой"),
                              QStringLiteral("#Южные ЭС"),    QStringLiteral("$Речной"), QStringLiteral("#Пустая"),
                              QStringLiteral("#Последняя")};
    std::unique_ptr<TEdiForm> form;
};

// Each value is chosen so a conversion can be seen. The dates and times share one moment, the
// texts are in their stored "#"-ended form with an empty segment in RpTpText, RegionText is 41
// characters so the 35-character first line can be seen, and 12.5 shows the two decimal places of
// the amount mask.
Undersupply SampleRecord()
{
    Undersupply r;
    r.Species = 0;
    r.ResGroupName = structure::kNorth;
    r.ResName = structure::kField;
    // DateOff and TimeOff hold the same moment. The form shows its date part on Button1 and its
    // time part on Button2. Back in the record, DateOff keeps the day only and TimeOff the
    // fraction of a day.
    r.DateOff = r.TimeOff = at(2007, 3, 5, 7, 5);
    r.DateOn = r.TimeOn = at(2007, 3, 6, 9, 10);
    r.PodstText = QStringLiteral("ПС Южная#Т-1#");
    r.RpTpText = QStringLiteral("A##B#");
    r.FiderText = QStringLiteral("Ф-7");
    r.RegionText = QString(40, QLatin1Char('r')) + QLatin1Char('#');
    r.ReasonText = QStringLiteral("Гроза#");
    r.PowerNotGiven = 12.5;
    return r;
}

TEST_F(EntryFormTest, RecordEditShowsTheRecordAndEditRecordTakesItBack)
{
    record = SampleRecord();
    loadForChange(0);
    EXPECT_EQ(form->Button1->text(), QStringLiteral("05.03.07"));
    EXPECT_EQ(form->Button2->text(), QStringLiteral("07:05"));
    EXPECT_EQ(form->Button3->text(), QStringLiteral("06.03.07"));
    EXPECT_EQ(form->Button4->text(), QStringLiteral("09:10"));
    EXPECT_EQ(form->Edit1->text(), structure::kField);
    EXPECT_EQ(linesOf(form->RichEdit1), QStringList({QStringLiteral("ПС Южная"), QStringLiteral("Т-1")}));
    EXPECT_EQ(linesOf(form->RichEdit2), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(linesOf(form->RichEdit3), QStringList({QStringLiteral("Ф-7")}));
    // The mask has eight positions. Unused leading digit places show as "_" and the amount always
    // shows two decimals: 12.5 becomes "___12,50".
    EXPECT_EQ(form->MaskEdit1->displayText(), QStringLiteral("___12,50"));
    EXPECT_EQ(state.LoadedGroupName, structure::kNorth);

    // Back into the record; the group list is empty, so the loaded group stands in.
    TransferRecord(QStringLiteral("clearrecord"), *form);
    // "clearrecord" first, so every value checked below comes from the controls and not from what
    // the record held before.
    TransferRecord(QStringLiteral("edit-record"), *form);
    EXPECT_EQ(record.DateOff, at(2007, 3, 5));
    // 07:05 is 7·60+5 = 425 minutes, and 425/1440 ≈ 0.2951 of a day.
    EXPECT_DOUBLE_EQ(record.TimeOff, (7 * 60 + 5) / 1440.0);
    EXPECT_EQ(record.ResGroupName.str(), structure::kNorth);
    EXPECT_EQ(record.ResName.str(), structure::kField);
    EXPECT_EQ(record.PodstText, QStringLiteral("ПС Южная#Т-1#"));
    // Texts the user did not touch keep their stored form.
    EXPECT_EQ(record.RpTpText, QStringLiteral("A##B#"));
    EXPECT_EQ(record.FiderText, QStringLiteral("Ф-7"));
    // Still 40 "r" plus "#": the unedited text is kept whole, even though its first line in
    // RegionLines holds only 35 characters.
    EXPECT_EQ(record.RegionText.size(), 41);
    // An edited one is stored from its lines, each followed by "#".
    form->RichEdit2->setPlainText(QStringLiteral("A\nB\nC"));
    TransferRecord(QStringLiteral("clearrecord"), *form);
    TransferRecord(QStringLiteral("edit-record"), *form);
    EXPECT_EQ(record.RpTpText, QStringLiteral("A#B#C#"));
    // The first region line is cut to 35 of the 40 characters. RegionText itself keeps all of
    // them.
    EXPECT_EQ(record.RegionLines[0].str(), QString(35, QLatin1Char('r')));
    EXPECT_DOUBLE_EQ(record.PowerNotGiven, 12.5);
}

TEST_F(EntryFormTest, ClearFormEmptiesEveryControl)
{
    record = SampleRecord();
    loadForChange(0);
    // Moves away from index 0, so the reset to index 0 below shows the effect of "clearform".
    form->ComboBox1->setCurrentIndex(2);
    TransferRecord(QStringLiteral("clearform"), *form);
    EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    for (int number = 1; number <= 4; ++number) EXPECT_TRUE(form->dateTimeButton(number)->text().isEmpty());
    for (int index = 0; index < 5; ++index) EXPECT_TRUE(form->richEdit(index)->toPlainText().isEmpty());
    // The register set leaves the amount blank, with only the comma in its place.
    EXPECT_EQ(form->MaskEdit1->fieldText(), QStringLiteral("     ,  "));

    // The request set's "clearform" writes a zero amount instead of a blank one.
    TransferRequest(QStringLiteral("clearform"), *form);
    EXPECT_EQ(form->MaskEdit1->fieldText(), QStringLiteral("    0,00"));

    // Other words do nothing.
    form->Edit1->setText(QStringLiteral("kept"));
    // Command words must match exactly. A different case, an inner or trailing space, an empty
    // word or an extra suffix all leave the controls as they were.
    for (const char* word : {"ClearForm", "clear form", "edit-record ", "", "record-edit2"}) {
        TransferRecord(QString::fromLatin1(word), *form);
        TransferRequest(QString::fromLatin1(word), *form);
    }
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("kept"));
}

TEST_F(EntryFormTest, EmptyAmountIsReportedAndReadAsZero)
{
    ScriptedDialogs dialogs;
    // New mode, and only the date of switching off is filled in. The amount stays blank from
    // "clearform".
    state.EditMode = kEditModeNew;
    TransferRecord(QStringLiteral("clearform"), *form);
    form->Button1->setText(QStringLiteral("05.03.07"));
    // Preset to 7 so that the 0.0 below can only come from the blank amount.
    record.PowerNotGiven = 7;
    dialogs->expectMessage(kApplicationTitle, QStringLiteral("Ошибка установки недоотпуска"), MessageButton::Ok);
    // A blank amount shows its message but does not stop the transfer; outcome.stopped stays
    // false. A bad date does stop it.
    const EditRecordOutcome outcome = EditRecordFromForm(*form);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(record.PowerNotGiven, 0.0);
}

TEST_F(EntryFormTest, BadDateCaptionStopsTheTransfer)
{
    ScriptedDialogs dialogs;
    record = SampleRecord();
    loadForChange(0);
    // There is no 31 February. The date check fails, edit-record stops there, and the record keeps
    // what "clearrecord" left: DateOff 0, an empty ResName and no amount.
    form->Button1->setText(QStringLiteral("31.02.07"));
    TransferRecord(QStringLiteral("clearrecord"), *form);
    dialogs->expectMessage(kApplicationTitle, QStringLiteral("Ошибка установки даты отключения"), MessageButton::Ok);
    TransferRecord(QStringLiteral("edit-record"), *form);
    EXPECT_EQ(record.DateOff, 0.0);
    EXPECT_TRUE(record.ResName.isEmpty());
    EXPECT_EQ(record.PowerNotGiven, 0.0);
    // Texts are not cleared by "clearrecord": they keep their earlier values.
    EXPECT_EQ(record.PodstText, QStringLiteral("ПС Южная#Т-1#"));
}

TEST_F(EntryFormTest, GroupNameOfSpecies2GoesThroughEdit1)
{
    record = SampleRecord();
    record.Species = 2;
    record.ResGroupName = QStringLiteral("Южные ЭС");
    // On species 2, Edit1 shows the group name. Edit-record then stores that name into ResName.
    loadForChange(2);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Южные ЭС"));
    TransferRecord(QStringLiteral("clearrecord"), *form);
    TransferRecord(QStringLiteral("edit-record"), *form);
    EXPECT_EQ(record.ResName.str(), QStringLiteral("Южные ЭС"));
}

TEST_F(EntryFormTest, RequestSetShowsMidnightBesideADateAndTheSender)
{
    record = SampleRecord();
    // Zero times and a zero DateOn show how the request set fills the buttons. A zero time beside
    // a real date shows "00:00". A zero date leaves its caption empty. A zero time with no date
    // leaves Button4 as it was.
    record.TimeOff = 0;
    record.TimeOn = 0;
    record.DateOn = 0;
    record.SenderName = QStringLiteral("Петров");
    record.Species = 4;
    // The form's species is 1 before the transfer. The record's species 4 replaces it.
    state.FormSpecies = 1;
    // ComboBox1 needs its entries before "record-edit" can select the record's group in it.
    form->FillGroupList();
    form->Button4->setText(QStringLiteral("11:11"));

    TransferRequest(QStringLiteral("record-edit"), *form);
    EXPECT_EQ(form->StaticText1_1->text(), QStringLiteral("Петров"));
    EXPECT_EQ(state.FormSpecies, 4);
    EXPECT_EQ(form->Button1->text(), QStringLiteral("05.03.07"));
    EXPECT_EQ(form->Button2->text(), QStringLiteral("00:00"));
    EXPECT_EQ(form->Button3->text(), QString());
    EXPECT_EQ(form->Button4->text(), QStringLiteral("11:11"));  // no date, no time: stays as it was
    EXPECT_EQ(form->ComboBox1->currentText(), structure::kNorth);
    EXPECT_EQ(form->ComboBox2->currentText(), structure::kField);  // the group change ran
    EXPECT_EQ(form->Edit1->text(), structure::kField);
    EXPECT_EQ(linesOf(form->RichEdit5), QStringList({QStringLiteral("Гроза")}));

    // The register set leaves the time caption empty.
    TransferRecord(QStringLiteral("record-edit"), *form);
    EXPECT_EQ(form->Button2->text(), QString());

    // A species outside 0 to 5 keeps the form's species.
    record.Species = 7;
    TransferRequest(QStringLiteral("record-edit"), *form);
    EXPECT_EQ(state.FormSpecies, 4);
}

TEST_F(EntryFormTest, RequestClearRecordEmptiesTextsAndKeepsLineLists)
{
    record = SampleRecord();
    // Fills the line list from the "#" text, so the test can see which set empties it.
    record.PodstLines = SplitTextLinesBounded(record.PodstText);
    record.SenderName = QStringLiteral("Петров");
    TransferRequest(QStringLiteral("clearrecord"), *form);
    EXPECT_TRUE(record.PodstText.isEmpty());
    EXPECT_TRUE(record.SenderName.isEmpty());
    EXPECT_EQ(record.PodstLines[0].str(), QStringLiteral("ПС Южная"));
    EXPECT_EQ(record.Species, 0);

    record = SampleRecord();
    record.PodstLines = SplitTextLinesBounded(record.PodstText);
    // The register set does the opposite of the request set: it keeps the texts and empties the
    // line lists.
    TransferRecord(QStringLiteral("clearrecord"), *form);
    EXPECT_EQ(record.PodstText, QStringLiteral("ПС Южная#Т-1#"));
    EXPECT_TRUE(record.PodstLines[0].isEmpty());
}

TEST_F(EntryFormTest, TextFieldsHoldAtMost500Characters)
{
    LimitedTextEdit* edit = form->RichEdit1;
    // 498 characters leave room for two. Of "bcdef" only "bc" is taken, for a total of 500.
    edit->setPlainText(QString(498, QLatin1Char('a')));
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, QStringLiteral("bcdef"));
    EXPECT_EQ(edit->toPlainText(), QString(498, QLatin1Char('a')) + QStringLiteral("bc"));

    // Typing in the middle of a full field is refused; the end is not cut off.
    QTextCursor cursor = edit->textCursor();
    // Position 10 is inside a full field. The key is refused instead of pushing characters off the
    // end.
    cursor.setPosition(10);
    edit->setTextCursor(cursor);
    QTest::keyClicks(edit, QStringLiteral("Z"));
    EXPECT_EQ(edit->toPlainText().size(), 500);
    EXPECT_FALSE(edit->toPlainText().contains(QLatin1Char('Z')));
    EXPECT_TRUE(edit->toPlainText().endsWith(QStringLiteral("bc")));

    // A paste takes what still fits.
    edit->setPlainText(QStringLiteral("start"));
    edit->moveCursor(QTextCursor::End);
    // "start" is 5 characters, so 495 of the 600 pasted ones fit, for a total of 500.
    QApplication::clipboard()->setText(QString(600, QLatin1Char('p')));
    edit->paste();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("start") + QString(495, QLatin1Char('p')));
}

TEST_F(EntryFormTest, LongerStoredTextsAreShownWholeAndKeptUnlessEdited)
{
    // Another program stored 612 characters; the field takes 500 by typing.
    const QString stored = QString(300, QLatin1Char('a')) + QStringLiteral("##") + QString(310, QLatin1Char('b'));
    record = SampleRecord();
    record.PodstText = stored;
    loadForChange(0);
    LimitedTextEdit* edit = form->RichEdit1;
    EXPECT_EQ(edit->toPlainText(), QString(300, QLatin1Char('a')) + u'\n' + QString(310, QLatin1Char('b')));

    TransferRecord(QStringLiteral("clearrecord"), *form);
    // The field was not edited, so edit-record stores the text exactly as it was loaded, "##"
    // included.
    EditRecordFromForm(*form);
    EXPECT_EQ(record.PodstText, stored) << "an unchanged text is saved as stored";

    // Typing cannot make it longer, not even after a deletion.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    // Already over 500, so "xyz" is refused.
    EXPECT_EQ(edit->toPlainText().size(), 611);
    // Backspace brings it to 610, still over the 500 limit, so the "x" after it is refused as
    // well.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(edit->toPlainText(), QString(300, QLatin1Char('a')) + u'\n' + QString(309, QLatin1Char('b')));

    // An edited text is stored from its lines.
    TransferRecord(QStringLiteral("clearrecord"), *form);
    EditRecordFromForm(*form);
    // Edited, so the text is rebuilt from its lines, each followed by "#". The double "#" is lost
    // and the total is 300+1+309+1.
    EXPECT_EQ(record.PodstText, QString(300, QLatin1Char('a')) + u'#' + QString(309, QLatin1Char('b')) + u'#');
}

TEST_F(EntryFormTest, AmountFieldTakesTypedDigits)
{
    DigitMaskEdit* amount = form->MaskEdit1;
    amount->setFieldText(QString());
    amount->setCursorPosition(0);
    // The digits before the comma fill the integer places from the right; the decimal after it
    // takes the first decimal place. fieldText pads the integer part with spaces and the decimals
    // with zeros.
    QTest::keyClicks(amount, QStringLiteral("12,5"));
    EXPECT_EQ(amount->displayText(), QStringLiteral("___12,5_"));
    EXPECT_EQ(amount->fieldText(), QStringLiteral("   12,50"));
    // Backspace removes the 5 from the decimals, so 12,50 becomes 12,00.
    QTest::keyClick(amount, Qt::Key_Backspace);
    EXPECT_EQ(amount->fieldText(), QStringLiteral("   12,00"));
    amount->setFieldText(QString());
    amount->setCursorPosition(0);
    // The letter is ignored and only 9 is taken: "____9,__", read back as "    9,00".
    QTest::keyClicks(amount, QStringLiteral("x9"));
    EXPECT_EQ(amount->displayText(), QStringLiteral("____9,__"));
    EXPECT_EQ(amount->fieldText(), QStringLiteral("    9,00"));
}

TEST_F(EntryFormTest, ActivationLaysTheFormOutForItsSpecies)
{
    // One row for each species from 0 to 5: the two labels that change with the species, and
    // whether the last two text fields and the group, Edit1 and RES controls are enabled.
    const struct {
        int species;
        const char* label21;
        const char* label24;
        bool panel24, panel25, groupList, resList;
    } cases[] = {
        {0, "Подстанция", "Район погашения", true, true, true, true},
        {1, "Наименов. ВЛ", "Район погашения", false, false, true, true},
        {2, "Наименов. ВЛ", "Место повреждения", false, false, true, false},
        {3, "Подстанция Трансформатор", "Район погашения", false, true, true, true},
        {4, "Подстанция Трансформатор", "Район погашения", false, true, true, true},
        {5, "Подстанция", "Район погашения", false, true, false, false},
    };
    state.EditMode = kEditModeNew;
    for (const auto& c : cases) {
        state.FormSpecies = c.species;
        // Showing the form runs its layout for state.FormSpecies. It is hidden at the end of each
        // case, so every case activates the form again.
        form->show();
        EXPECT_EQ(form->Label21->text(), QString::fromUtf8(c.label21)) << c.species;
        EXPECT_EQ(form->Label24->text(), QString::fromUtf8(c.label24)) << c.species;
        EXPECT_EQ(form->Label25->text(), QStringLiteral("Причина отключ.")) << c.species;
        EXPECT_EQ(form->RichEdit4->isEnabled(), c.panel24) << c.species;
        EXPECT_EQ(form->RichEdit5->isEnabled(), c.panel25) << c.species;
        EXPECT_EQ(form->ComboBox1->isEnabled(), c.groupList) << c.species;
        EXPECT_EQ(form->Edit1->isEnabled(), c.groupList) << c.species;
        EXPECT_EQ(form->ComboBox2->isEnabled(), c.resList) << c.species;
        EXPECT_TRUE(form->RichEdit1->isEnabled() && form->RichEdit3->isEnabled() && form->MaskEdit1->isEnabled());
        form->hide();
    }
    // The size does not depend on the species.
    EXPECT_EQ(form->size(), QSize(TEdiForm::kClientWidth, TEdiForm::kClientHeight));
}

TEST_F(EntryFormTest, ChangeActivationSelectsTheOutagesGroupAndRes)
{
    record = SampleRecord();
    loadForChange(0);
    form->show();
    EXPECT_EQ(form->ComboBox1->currentText(), structure::kNorth);
    // The empty entry plus Лесной and Полевой, the two RES of the loaded group.
    EXPECT_EQ(form->ComboBox2->count(), 3);
    EXPECT_EQ(form->ComboBox2->currentText(), structure::kField);
    EXPECT_EQ(form->Edit1->text(), structure::kField);

    // Another group without a RES of that name empties Edit1.
    form->ComboBox1->setCurrentIndex(form->ComboBox1->findText(structure::kSouth));
    form->ComboBox1Change();
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    // Index 1 is Речной, since index 0 is the empty entry.
    form->ComboBox2->setCurrentIndex(1);
    form->ComboBox2Change();
    EXPECT_EQ(form->Edit1->text(), structure::kRiver);

    // A group without RES, also the last one of the list, offers the empty entry only.
    for (const QString& group : {QStringLiteral("Пустая"), QStringLiteral("Последняя")}) {
        form->ComboBox1->setCurrentIndex(form->ComboBox1->findText(group));
        form->ComboBox1Change();
        EXPECT_EQ(form->ComboBox2->count(), 1) << group.toStdString();
        EXPECT_EQ(form->ComboBox2->itemText(0), QString());
    }

    // On species 2 the group itself goes into Edit1.
    form->hide();
    // Hidden so that the species can change. On species 2 the group change puts the group itself
    // into Edit1.
    state.FormSpecies = 2;
    form->ComboBox1->setCurrentIndex(form->ComboBox1->findText(structure::kSouth));
    form->ComboBox1Change();
    EXPECT_EQ(form->Edit1->text(), structure::kSouth);
}

TEST_F(EntryFormTest, EscOnTheReminderKeepsTheFormAndWhatWasTyped)
{
    // The real message box: Esc, Esc must not close the form unsaved.
    DialogService* previous = DialogService::install(nullptr);
    // Level 3 is one of the levels that are asked for a reminder.
    form->station().accessLevel = 3;
    form->show();
    form->RichEdit1->setPlainText(QStringLiteral("ПС Новая"));
    bool asked = false;
    // Runs from inside the event loop of the modal box that the form's Esc opens. asked is true
    // only when a modal widget other than the form is active, and Esc is then pressed on that box.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        asked = box != nullptr && box != form.get();
        if (asked) QTest::keyClick(box, Qt::Key_Escape);
    });
    QTest::keyClick(form.get(), Qt::Key_Escape);
    DialogService::install(previous);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->RichEdit1->toPlainText(), QStringLiteral("ПС Новая"));
}

// On levels 1 and 3, Yes to the reminder keeps the form open and No lets it close, whether the
// close comes from BitBtn4 or from Esc.
TEST_F(EntryFormTest, CloseAsksLevels1And3ForAReminder)
{
    for (int level : {1, 3}) {
        form->station().accessLevel = level;
        ScriptedDialogs dialogs;
        form->show();
        dialogs->expectMessage(kCloseReminderCaption, kCloseReminderText, MessageButton::Yes);
        form->BitBtn4Click();
        EXPECT_TRUE(form->isVisible()) << level;
        dialogs->expectMessage(kCloseReminderCaption, kCloseReminderText, MessageButton::Yes);
        QTest::keyClick(form.get(), Qt::Key_Escape);  // Esc asks as well
        EXPECT_TRUE(form->isVisible()) << level;
        dialogs->expectMessage(kCloseReminderCaption, kCloseReminderText, MessageButton::No);
        form->BitBtn4Click();
        EXPECT_FALSE(form->isVisible()) << level;
        // The reminder is shown with the question icon.
        EXPECT_EQ(dialogs.service().history().back().icon, MessageIcon::Question);
    }
    // On levels 2, 4 and 0 no answer is scripted, and the form closes without a reminder.
    for (int level : {2, 4, 0}) {
        form->station().accessLevel = level;
        ScriptedDialogs dialogs;
        form->show();
        form->BitBtn4Click();
        EXPECT_FALSE(form->isVisible()) << level;
    }
}

}  // namespace
