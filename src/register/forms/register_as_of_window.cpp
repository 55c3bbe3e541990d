/*
 * Builds a dialog that shows one register page as it stood at a chosen moment. The top row holds a
 * date-time editor and a build button, then comes a bold caption and the RegisterPages tabs, with
 * export, print and close buttons at the bottom. BuildClick reads rows for the editor's moment and
 * the active tab through RegisterRowsAsOf and hands them to RegisterPages::FillRegister. It runs
 * once in the constructor, on every tab change and on the build button. The caller's selection
 * inputs are kept as a copy, and each build replaces only their species with the current tab.
 */
#include "register/forms/register_as_of_window.h"

#include "db/ora_message.h"
#include "exchange/forms/register_export_command.h"
#include "exchange/forms/register_print.h"
#include "platform/sql/db_error.h"
#include "register/forms/register_pages.h"
#include "register/outage_kinds.h"
#include "register/register_as_of.h"
#include "register/selection_statement.h"
#include "session/session_state.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TRegisterAsOfWindow::TRegisterAsOfWindow(TFOracleBase& base, const SelectionInputs& inputs, const QDateTime& moment,
                                         QWidget* parent)
    : QDialog(parent), base_(base), inputs_(inputs)
{
    setObjectName(QStringLiteral("RegisterAsOfWindow"));
    setWindowTitle(QStringLiteral("Ведомость на дату (по истории изменений)"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Ведомость на:"), this));
    MomentEdit = new QDateTimeEdit(moment, this);
    MomentEdit->setObjectName(QStringLiteral("MomentEdit"));
    MomentEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    MomentEdit->setCalendarPopup(true);
    top->addWidget(MomentEdit);
    BuildButton = new QPushButton(QStringLiteral("Построить"), this);
    BuildButton->setObjectName(QStringLiteral("BuildButton"));
    top->addWidget(BuildButton);
    top->addStretch(1);
    layout->addLayout(top);

    Caption = new QLabel(this);
    Caption->setObjectName(QStringLiteral("Caption"));
    QFont bold = Caption->font();
    bold.setBold(true);
    Caption->setFont(bold);
    layout->addWidget(Caption);

    Pages = new RegisterPages(this);
    Pages->setObjectName(QStringLiteral("AsOfPages"));
    Pages->SetUpRegisterGrids();
    layout->addWidget(Pages, 1);

    auto* bottom = new QHBoxLayout;
    ExportButton = new QPushButton(QStringLiteral("Сохранить в Excel"), this);
    ExportButton->setObjectName(QStringLiteral("ExportButton"));
    PrintButton = new QPushButton(QStringLiteral("Печать"), this);
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    bottom->addWidget(ExportButton);
    bottom->addWidget(PrintButton);
    bottom->addStretch(1);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(BuildButton, &QPushButton::clicked, this, &TRegisterAsOfWindow::BuildClick);
    // Export and print act on whatever page Pages shows, including its title line that starts with
    // the caption.
    connect(ExportButton, &QPushButton::clicked, this, [this] { ExportRegisterPage(this, *Pages); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintRegisterPage(this, *Pages); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    if (IsValidSpecies(inputs.species)) {
        Pages->setCurrentIndex(inputs.species);
        // Both must move: FillRegister writes into CurrentGrid, which follows setCurrentGrid
        // rather than the visible tab.
        Pages->setCurrentGrid(inputs.species);
    }
    // Connected after the initial setCurrentIndex, so that call triggers no build; the single
    // first build comes at the end of the constructor.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int species) {
        Pages->setCurrentGrid(species);
        BuildClick();
    });
    resize(1000, 640);
    BuildClick();
}

void TRegisterAsOfWindow::BuildClick()
{
    const QDateTime moment = MomentEdit->dateTime();
    // A local copy: inputs_ stays as the caller passed it, and only species follows the tab.
    SelectionInputs inputs = inputs_;
    inputs.species = Pages->currentIndex();
    // The caption is set before the read, so after a failed read it names the new moment while the
    // grid still holds the earlier rows.
    const QString caption = RegisterAsOfCaption(moment);
    Caption->setText(caption);
    std::vector<RegisterAsOfRow> rows;
    try {
        // On a DbError the function returns before FillRegister, so the grid is left as it was.
        rows = RegisterRowsAsOf(base_, inputs, moment);
    } catch (const DbError& error) {
        ShowOraError(error.message(), error.statementText());
        return;
    }
    const QStringList& titles = session().SpeciesTitles;
    // The session's titles are used only when there is exactly one per species; otherwise the
    // built-in page title is used.
    const QString pageTitle = titles.size() == kSpeciesCount ? titles[inputs.species] : PageTitle(inputs.species);
    // The caption heads the page's title line, so that an export or a print
    // says what it shows.
    const QString title = caption + QStringLiteral(". ") +
                          SelectionTitle(pageTitle, BuildSelectionCaption(inputs), inputs.species, inputs.mode);
    // Each row's record is copied into the working record before addRow, because AddRegisterRow
    // writes its cells from that record; rows is captured by reference and outlives the call.
    Pages->FillRegister(inputs.species, title, [&rows](Undersupply& record, const std::function<void(int)>& addRow) {
        for (const RegisterAsOfRow& row : rows) {
            record = row.record;
            addRow(row.id);
        }
    });
}

QDateTime DefaultRegisterAsOfMoment()
{
    QDateTime now = QDateTime::currentDateTime();
    // QTime(hour, minute) drops seconds and milliseconds: 14:37:52.480 becomes 14:37:00.000.
    now.setTime(QTime(now.time().hour(), now.time().minute()));
    return now;
}
