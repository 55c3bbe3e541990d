/*
 * The two command sets declared in the header are carried out by comparing the command word and
 * calling helpers. The helpers clear the working record, clear the entry form, read the form into
 * the record through EditRecord, or load the record into the form. The register set takes its
 * captions ready-made from RecordEditRegister. The request set formats dates and the amount itself
 * and also sets the sender, species and group list. Both load paths fill the five multi-line edits
 * through ShowTexts, which appends the split lines of each stored text.
 */
#include "editing/forms/transfer_commands.h"

#include "session/session_state.h"
#include "editing/forms/digit_mask_edit.h"
#include "editing/forms/edi_form.h"
#include "editing/forms/limited_text_edit.h"
#include "platform/ui/dialog_service.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kClearRecord = QStringLiteral("clearrecord");
const QString kClearForm = QStringLiteral("clearform");
const QString kEditRecord = QStringLiteral("edit-record");
const QString kRecordEdit = QStringLiteral("record-edit");

// The amount field's text after "clearform" of the request set.
const QString kRequestEmptyAmount = QStringLiteral("00000,00");

// A group list is reset to its first entry only when it has entries, so an empty list is left
// alone. The amount field takes amountText: empty for the register set, kRequestEmptyAmount for
// the request set.
void ClearForm(TEdiForm& form, const QString& amountText)
{
    for (QComboBox* list : {form.ComboBox1, form.ComboBox2})
        if (list->count() > 0) list->setCurrentIndex(0);
    form.Edit1->clear();
    for (int number = 1; number <= 4; ++number) form.dateTimeButton(number)->setText(QString());
    for (int index = 0; index < kEntryTextCount; ++index) form.richEdit(index)->clear();
    form.MaskEdit1->setFieldText(amountText);
}

// RichEdit1 .. RichEdit5 emptied and filled from the record's texts.
void ShowTexts(TEdiForm& form, const Undersupply& record, int first, int last)
{
    // These are indexed by the same number as form.richEdit, in the order podst, RP/TP, feeder,
    // region, reason. A call with first = last = kReasonText refreshes only the reason edit.
    const QString* texts[] = {&record.PodstText, &record.RpTpText, &record.FiderText, &record.RegionText,
                              &record.ReasonText};
    for (int index = first; index <= last; ++index) {
        form.richEdit(index)->clear();
        FillLinesFromText(*texts[index], form.richEdit(index));
    }
}

// The loaded group name goes into the editing state so that a later edit-record of a changed
// outage can fall back to it when the group list is empty.
void RecordEditRegisterSet(TEdiForm& form)
{
    const Undersupply& record = form.record();
    EntryFormValues values;
    RecordEditRegister(record, values);
    form.Button1->setText(values.dateOff);
    form.Button2->setText(values.timeOff);
    form.state().LoadedGroupName = record.ResGroupName;
    form.Edit1->setText(values.edit1);
    ShowTexts(form, record, kPodstText, kRegionText);
    form.Button3->setText(values.dateOn);
    form.Button4->setText(values.timeOn);
    ShowTexts(form, record, kReasonText, kReasonText);
    form.MaskEdit1->setFieldText(values.amountText);
}

void RecordEditRequestSet(TEdiForm& form)
{
    const Undersupply& record = form.record();
    form.StaticText1_1->setText(record.SenderName);
    // A species outside 0..5 leaves FormSpecies as it was.
    if (record.Species >= 0 && record.Species <= 5) form.state().FormSpecies = record.Species;
    TEdiForm::SelectEntry(form.ComboBox1, record.ResGroupName);
    form.ComboBox1Change();

    auto showPair = [](QPushButton* dateButton, QPushButton* timeButton, DayDate date, DayDate time) {
        dateButton->setText(day_date::formatShort(date));
        // The time caption is set only when RequestTimeCaption gives one for this time and the
        // date caption just written; otherwise the time button keeps its previous text.
        if (const std::optional<QString> caption = RequestTimeCaption(time, dateButton->text()))
            timeButton->setText(*caption);
    };
    showPair(form.Button1, form.Button2, record.DateOff, record.TimeOff);
    showPair(form.Button3, form.Button4, record.DateOn, record.TimeOn);
    ShowTexts(form, record, kPodstText, kReasonText);
    form.MaskEdit1->setFieldText(FormatAmountText(record.PowerNotGiven));
}

// "clearrecord" of the request set: the texts empty, the line lists kept.
void ClearRequestRecord(Undersupply& record)
{
    const TextLines* lists[] = {&record.PodstLines, &record.RpTpLines, &record.FiderLines, &record.RegionLines,
                                &record.ReasonLines};
    // The five line lists are copied before ClearRecord and put back after it, so they survive
    // whatever ClearRecord does to them; the stored texts are then emptied one by one.
    std::array<TextLines, 5> kept;
    for (int i = 0; i < 5; ++i) kept[i] = *lists[i];
    ClearRecord(record);
    record.PodstLines = kept[0];
    record.RpTpLines = kept[1];
    record.FiderLines = kept[2];
    record.RegionLines = kept[3];
    record.ReasonLines = kept[4];
    for (QString* text :
         {&record.PodstText, &record.RpTpText, &record.FiderText, &record.RegionText, &record.ReasonText})
        text->clear();
}

}  // namespace

void FillLinesFromText(const QString& text, QTextEdit* richEdit)
{
    // The one-argument overload splits the stored text into lines. An empty result leaves the edit
    // untouched.
    const QStringList lines = FillLinesFromText(text);
    if (lines.isEmpty()) return;
    // A LimitedTextEdit takes all the lines in one appendLines call; any other QTextEdit gets one
    // append per line.
    if (auto* limited = qobject_cast<LimitedTextEdit*>(richEdit)) {
        limited->appendLines(lines);
        return;
    }
    for (const QString& line : lines) richEdit->append(line);
}

// Every caption and text is taken as shown, with no checking here.
EntryFormValues ReadEntryForm(const TEdiForm& form)
{
    EntryFormValues values;
    values.dateOff = form.Button1->text();
    values.timeOff = form.Button2->text();
    values.dateOn = form.Button3->text();
    values.timeOn = form.Button4->text();
    values.groupText = form.ComboBox1->currentText();
    values.edit1 = form.Edit1->text();
    for (int index = 0; index < kEntryTextCount; ++index) values.lines[index] = form.richEdit(index)->lines();
    values.amountText = form.MaskEdit1->fieldText();
    return values;
}

EditRecordOutcome EditRecordFromForm(TEdiForm& form)
{
    // The group the form was loaded with stands in for an empty group list
    // only when a stored outage is changed: a new outage must not take the
    // group of whatever outage was opened before it.
    // Likewise the texts it was loaded with are kept as stored while their
    // lines stay as shown.
    const EditingState& state = form.state();
    const bool changing = state.EditMode == kEditModeChange;
    const QString groupFallback = changing ? state.LoadedGroupName : QString();
    const EditRecordOutcome outcome =
        EditRecord(ReadEntryForm(form), form.record(), groupFallback, QDate::currentDate().year(), changing);
    // A message box appears only for a non-empty message. The outcome is returned either way.
    if (!outcome.message.isEmpty())
        dialogs().message(&form, kApplicationTitle, outcome.message, MessageIcon::None, MessageButton::Ok);
    return outcome;
}

void TransferRecord(const QString& command, TEdiForm& form)
{
    if (command == kClearRecord)
        ClearRecord(form.record());
    else if (command == kClearForm)
        ClearForm(form, QString());
    else if (command == kEditRecord)
        EditRecordFromForm(form);
    else if (command == kRecordEdit)
        RecordEditRegisterSet(form);
}

void TransferRequest(const QString& command, TEdiForm& form)
{
    // The request set has no edit-record, and its clearrecord keeps the line lists, unlike the
    // register set's plain ClearRecord.
    if (command == kClearRecord)
        ClearRequestRecord(form.record());
    else if (command == kClearForm)
        ClearForm(form, kRequestEmptyAmount);
    else if (command == kRecordEdit)
        RecordEditRequestSet(form);
}
