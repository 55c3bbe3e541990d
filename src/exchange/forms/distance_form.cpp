/*
 * Builds the fault-distance dialog and runs its save cycle for the outage in the shared working
 * record. Each show reloads the fields from the record's REGION_OFF text, and BitBtn1 fills the
 * read-only error field. BitBtn2 checks the phase and stores the typed values, while BitBtn4
 * stores five empty lines; both go through storeLines, which checks the server and the busy mark
 * before SaveOutage writes. Every close passes through done, which calls FormClose to free this
 * workstation's busy mark before the dialog ends.
 */
#include "exchange/forms/distance_form.h"

#include "session/session_state.h"
#include "editing/busy_marks.h"
#include "editing/entry_form_messages.h"
#include "editing/forms/digit_mask_edit.h"
#include "editing/save_outage.h"
#include "platform/day_date.h"
#include "platform/ui/dialog_service.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kGridColumns = 4;
constexpr int kGridRows = 5;  // below the header row
constexpr int kPanelWidth = 440;
const int kColumnWidths[] = {70, 64, 84};

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

DigitMaskEdit* makeField(const QString& name, QWidget* parent)
{
    // All three number fields share the distance mask, the "999,99" form that FaultDistanceFields
    // describes.
    auto* field = new DigitMaskEdit(digit_fields::kDistance, parent);
    field->setObjectName(name);
    return field;
}

}  // namespace

// Builds every widget and layout once. The fields stay empty until FormActivate fills them on
// show, and the opener must call FillOutageGrid to fill the grid.
TDistanceForm::TDistanceForm(Workstation station, QWidget* parent) : QDialog(parent), station_(std::move(station))
{
    setObjectName(QStringLiteral("DistanceForm"));
    setWindowTitle(QStringLiteral("Расстояние до места повреждения"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    StringGrid1 = new QTableWidget(kGridRows, kGridColumns, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Дата откл."), QStringLiteral("Врем. откл."),
                                            QStringLiteral(" Группа РЭС"), QStringLiteral(" Наименование ВЛ")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The grid only shows the outage and takes no input.
    StringGrid1->setEnabled(false);
    StringGrid1->setFixedWidth(kPanelWidth);
    int used = 0;
    for (int c = 0; c < 3; ++c) {
        StringGrid1->setColumnWidth(c, kColumnWidths[c]);
        used += kColumnWidths[c];
    }
    // The last column takes the rest of the panel less 20: 440 - (70 + 64 + 84) - 20 = 202.
    StringGrid1->setColumnWidth(3, kPanelWidth - used - 20);

    Label5 = makeLabel(QStringLiteral("Label5"), QStringLiteral("Фаза:"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QString(), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    Label4 = makeLabel(QStringLiteral("Label4"), QStringLiteral("Общая длина линии, км:"), this);
    MaskEdit1 = makeField(QStringLiteral("MaskEdit1"), this);
    Label1 = makeLabel(QStringLiteral("Label1"), QStringLiteral("Расчетное расстояние до МП, км:"), this);
    MaskEdit2 = makeField(QStringLiteral("MaskEdit2"), this);
    Label2 = makeLabel(QStringLiteral("Label2"), QStringLiteral("Действительное расстояние до МП, км:"), this);
    MaskEdit3 = makeField(QStringLiteral("MaskEdit3"), this);
    Label3 = makeLabel(QStringLiteral("Label3"), QStringLiteral("Относительная погрешность, %:"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);

    BitBtn1 = makeButton(QStringLiteral("BitBtn1"), QStringLiteral("Вычислить"), this);
    BitBtn2 = makeButton(QStringLiteral("BitBtn2"), QStringLiteral("&Сохранить"), this);
    // Save is the default button; makeButton turns off auto-default for every button, so focus
    // does not move the default.
    BitBtn2->setDefault(true);
    BitBtn4 = makeButton(QStringLiteral("BitBtn4"), QStringLiteral("Очистить"), this);
    BitBtn3 = makeButton(QStringLiteral("BitBtn3"), QStringLiteral("&Выйти"), this);

    auto* fields = new QGridLayout;
    const std::pair<QLabel*, QWidget*> rows[] = {
        {Label5, ComboBox1}, {Label4, MaskEdit1}, {Label1, MaskEdit2}, {Label2, MaskEdit3}, {Label3, Edit1}};
    int row = 0;
    for (const auto& [label, field] : rows) {
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1);
        ++row;
    }
    // The compute button sits beside the error field, in the row the loop gave to Label3 and
    // Edit1.
    fields->addWidget(BitBtn1, 4, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {BitBtn2, BitBtn4, BitBtn3}) buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, &TDistanceForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TDistanceForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TDistanceForm::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TDistanceForm::BitBtn4Click);
}

void TDistanceForm::FillOutageGrid()
{
    const Undersupply& record = *station_.record;
    StringGrid1->clearContents();
    const auto put = [&](int col, int row, const QString& text) {
        StringGrid1->setItem(row, col, new QTableWidgetItem(text));
    };
    // Date, time and group fill only the first row; the substation text's lines run down the last
    // column, one line per row.
    put(0, 0, day_date::formatLong(day_date::datePart(record.DateOff)));
    put(1, 0, day_date::formatLongTime(record.TimeOff));
    put(2, 0, record.ResGroupName);
    for (int i = 0; i < kTextLineCount; ++i) put(3, i, record.PodstLines[i]);
}

FaultDistanceFields TDistanceForm::fields() const
{
    FaultDistanceFields values;
    values.phase = ComboBox1->currentText();
    values.length = MaskEdit1->fieldText();
    values.computed = MaskEdit2->fieldText();
    values.actual = MaskEdit3->fieldText();
    values.errorText = Edit1->text();
    return values;
}

void TDistanceForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on every show, so the fields always start from the stored text and not from values
    // typed earlier.
    FormActivate();
}

void TDistanceForm::FormActivate()
{
    // An empty REGION_OFF text gives five empty lines, and so the defaults: an empty phase,
    // "000,00" in each number field and no error text.
    const FaultDistanceFields values = FaultFieldsFromLines(FaultLocationLinesOf(station_.record->RegionText));
    ComboBox1->setEditText(values.phase);
    MaskEdit1->setFieldText(values.length);
    MaskEdit2->setFieldText(values.computed);
    MaskEdit3->setFieldText(values.actual);
    Edit1->setText(values.errorText);
    BitBtn3->setFocus();
}

void TDistanceForm::BitBtn1Click()
{
    const std::optional<QString> error =
        ComputeFaultError(MaskEdit1->fieldText(), MaskEdit2->fieldText(), MaskEdit3->fieldText());
    // Missing or zero values clear the error field, so no earlier result stays beside the new
    // values.
    if (!error) {
        dialogs().message(this, kApplicationTitle, FaultMissingInputText(), MessageIcon::None, MessageButton::Ok);
        Edit1->clear();
        return;
    }
    Edit1->setText(*error);
}

void TDistanceForm::BitBtn2Click()
{
    // The widgets are read once, so the phase check and the stored lines see the same text.
    const FaultDistanceFields values = fields();
    // The form stays open so that the phase can be corrected.
    if (const std::optional<QString> error = FaultPhaseError(values.phase)) {
        dialogs().message(this, kApplicationTitle, *error, MessageIcon::None, MessageButton::Ok);
        return;
    }
    // Save ends with QDialog::Accepted and Clear with QDialog::Rejected; both write REGION_OFF.
    storeLines(FaultLocationLines(values), QDialog::Accepted);
}

// Five empty lines join to "####", which clears the outage's distance data.
void TDistanceForm::BitBtn4Click() { storeLines({}, QDialog::Rejected); }

void TDistanceForm::storeLines(const std::array<QString, kTextLineCount>& lines, int result)
{
    // Nothing can be stored (and no busy mark was taken) while the main server
    // takes no changes: say so and keep what was typed.
    if (!station_.mainWritable()) {
        dialogs().message(this, kWarningCaption, kServerReadOnlyText, MessageIcon::Warning, MessageButton::Ok);
        return;
    }
    Undersupply& record = *station_.record;
    const EditingState& state = *station_.state;
    // The lines go into RegionLines before the mark check, so the working record holds them even
    // when the save is refused.
    for (int i = 0; i < kTextLineCount; ++i) record.RegionLines[i] = lines[i];

    // The stored mark must still be this workstation's name. Otherwise nothing is written and the
    // form closes.
    if (ReadBusyMark(state.CurrentId, station_.base) != station_.ComputerName()) {
        dialogs().message(this, kApplicationTitle, kBusyRefusalText, MessageIcon::None, MessageButton::Ok);
        done(result);
        return;
    }
    // The outage as read when the form opened; only REGION_OFF changes.
    record.RegionText = JoinFaultLocationLines(lines);
    const SaveOutageResult saved = SaveOutage(state.CurrentId, record, station_.ComputerName(), station_.base);
    // MarkLost closes the form the same way a refused mark does; every other failure returns with
    // the form and its values still open for another try.
    switch (saved.status) {
        case SaveStatus::Saved:
            break;
        case SaveStatus::ServerReadOnly:
            dialogs().message(this, kWarningCaption, kServerReadOnlyText, MessageIcon::Warning, MessageButton::Ok);
            return;
        case SaveStatus::MarkLost:
            dialogs().message(this, kApplicationTitle, kBusyRefusalText, MessageIcon::None, MessageButton::Ok);
            done(result);
            return;
        case SaveStatus::Missing:
            dialogs().message(this, kErrorCaption, kOutageMissingText, MessageIcon::Error, MessageButton::Ok);
            return;
        case SaveStatus::UnknownGroup:
            dialogs().message(this, kApplicationTitle, UnknownGroupText(saved.detail), MessageIcon::None,
                              MessageButton::Ok);
            return;
        case SaveStatus::UnknownRes:
            dialogs().message(this, kApplicationTitle, UnknownResText(saved.detail), MessageIcon::None,
                              MessageButton::Ok);
            return;
        case SaveStatus::NoIdentifier:
        case SaveStatus::Failed:
            // The form stays open with the values, so that saving can be tried again.
            dialogs().message(this, kErrorCaption, kWriteErrorText, MessageIcon::Error, MessageButton::Ok);
            return;
    }
    // Only a successful write reads the register again, and only when the caller has set
    // ReadRegisterAgain.
    if (ReadRegisterAgain) ReadRegisterAgain();
    done(result);
}

void TDistanceForm::BitBtn3Click()
{
    const MessageButton answer = dialogs().message(this, kCloseReminderCaption, kCloseReminderText,
                                                   MessageIcon::Question, MessageButton::Yes | MessageButton::No);
    // Only the answer No closes the form; any other answer leaves it open.
    if (answer == MessageButton::No) reject();
}

void TDistanceForm::FormClose()
{
    try {
        // A failure to free the mark is reported instead of thrown, so done still closes the
        // dialog.
        FreeOwnBusyMark(station_.state->CurrentId, station_.ComputerName(), station_.base);
    } catch (const std::exception&) {
        dialogs().message(this, kApplicationTitle, kMarkFailureText, MessageIcon::None, MessageButton::Ok);
    }
}

void TDistanceForm::done(int result)
{
    // Escape and the title bar's close button reach here through QDialog::reject, so the mark is
    // freed on every way out.
    FormClose();
    QDialog::done(result);
}
