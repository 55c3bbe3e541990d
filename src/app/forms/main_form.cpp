/*
 * Builds the register's main window: the menus, a tool area and the register pages below. The tool
 * area's left panel chooses what to read (group and RES lists, interval, mode, name text), and its
 * right panel shows the user and the editing buttons. The constructor only lays out widgets.
 * FormCreate must follow it: it checks the schema version, runs the login, loads the structure
 * list, sets the date format and applies the access level, and it returns false when the program
 * should not go on. Every read goes through runSelection with a snapshot of the controls. Editing
 * and AboutBox are set from outside after FormCreate; the commands check them for null.
 */
#include "app/forms/main_form.h"

#include "access/access_levels.h"
#include "access/forms/note_login.h"
#include "access/forms/password_change_form.h"
#include "app/forms/about_box.h"
#include "app/forms/tool_icons.h"
#include "app/help_document.h"
#include "app/installed_layout.h"
#include "app/page_controls.h"
#include "session/session_state.h"
#include "app/startup_values.h"
#include "db/forms/server_warning_panel.h"
#include "db/oracle_base.h"
#include "db/schema_version.h"
#include "db/server_label.h"
#include "editing/forms/editing_dialogs.h"
#include "editing/forms/outage_history_dialog.h"
#include "exchange/forms/exchange_commands.h"
#include "exchange/forms/register_export_command.h"
#include "exchange/forms/register_print.h"
#include "platform/format_settings.h"
#include "platform/host_info.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_as_of_window.h"
#include "register/forms/register_pages.h"
#include "register/forms/structure_combo.h"
#include "register/structure_list.h"
#include "statistics/forms/statistics_command.h"
#include "structure/forms/tf_config.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Fixed sizes of the tool area; both panels' lower strips use kLowerStripHeight, so they line up
// across the window.
constexpr int kToolAreaHeight = 61;
constexpr int kSelectionPanelWidth = 532;
constexpr int kLowerStripHeight = 29;
// Drop-downs show at most 20 items, and each list keeps room for at least 6 characters however
// narrow the panel gets.
constexpr int kComboVisibleItems = 20;
constexpr int kComboMinimumCharacters = 6;

const QString kIntervalHint = QStringLiteral("Выбор интервала времени");
// FormCreate applies this with setShortDateFormat and keeps the format it replaces, which
// FormDestroy puts back.
const QString kShortDateFormat = QStringLiteral("dd.MM.yyyy");  // "DD.MM.YYYY"

// The Window colour is painted only because autoFillBackground is switched on; without it a plain
// QFrame would not show the colour.
void SetBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QFrame* MakePanel(const QString& name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    return panel;
}

QComboBox* MakeStructureCombo(const QString& name, const QString& hint, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setToolTip(hint);
    box->setEditable(true);
    // NoInsert keeps typed text out of the list, so the items stay exactly as FillGroupList and
    // FillResList put them.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(kComboVisibleItems);
    // Long group names must not take the interval button's room: the list
    // keeps a few characters' width, and its drop-down still shows whole names.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(kComboMinimumCharacters);
    return box;
}

}  // namespace

// Only widgets are made here: no login, schema check or structure read happens until FormCreate is
// called.
TMainForm::TMainForm(TFOracleBase& base, MainFormEnvironment environment, QWidget* parent)
    : QMainWindow(parent), base_(base), environment_(std::move(environment))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Ведомость отключений в сетях  ОАО \"") + kCompanyName + QLatin1Char('"'));
    setWindowIcon(toolIcon(ToolIcon::Program));
    setAttribute(Qt::WA_AlwaysShowToolTips);

    buildMenus();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolArea();
    layout->addWidget(ToolArea);
    PageControl1 = new RegisterPages(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);
    InstallServerWarning(base_, *this);

    // buildMenus has to run before this loop so that N4 and N6 exist; each grid carries them as
    // its own actions, and their WidgetShortcut context makes the keys work only in the focused
    // grid.
    for (int species = 0; species < PageControl1->count(); ++species) PageControl1->grid(species)->addActions({N4, N6});

    connect(PageControl1, &QTabWidget::currentChanged, this, &TMainForm::PageControl1Change);
    // A double click on a grid runs the same change command as N4 and SpeedButton3_1.
    connect(PageControl1, &RegisterPages::gridDoubleClicked, this, &TMainForm::SpeedButton3_1Click);
}

// FormDestroy touches the date format only when FormCreate got as far as saving it, so a window
// that never finished creation is left as is.
TMainForm::~TMainForm() { FormDestroy(); }

void TMainForm::buildMenus()
{
    // Adds a named action to a menu and connects it to any TMainForm member slot; the generic slot
    // type lets each call pass a different member.
    auto action = [this](QMenu* menu, const QString& name, const QString& text, auto slot) {
        QAction* item = menu->addAction(text);
        item->setObjectName(name);
        connect(item, &QAction::triggered, this, slot);
        return item;
    };
    // Besides the menu, the menu's own action is named too, for example N3 gives N3Action, which
    // ApplyAccessLevel reaches through menuAction().
    auto menu = [this](const QString& name, const QString& text) {
        QMenu* item = menuBar()->addMenu(text);
        item->setObjectName(name);
        item->menuAction()->setObjectName(name + QStringLiteral("Action"));
        return item;
    };

    N1 = menu(QStringLiteral("N1"), QStringLiteral("&Файл"));
    N7 = action(N1, QStringLiteral("N7"), QStringLiteral("&Прочитать таблицу"), &TMainForm::N7Click);
    N7->setShortcut(QKeySequence(Qt::Key_F5));
    // The Excel and print entries reuse the tool buttons' slots, so the menu and the buttons do
    // exactly the same thing.
    N10 = action(N1, QStringLiteral("N10"), QStringLiteral("&Сохранить в Excel"), &TMainForm::SpeedButton2_6Click);
    NPrint = action(N1, QStringLiteral("NPrint"), QStringLiteral("Пе&чать"), &TMainForm::SpeedButton1Click);
    NPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    NStatistics = action(N1, QStringLiteral("NStatistics"), StatisticsCommandText(), &TMainForm::StatisticsClick);
    NRegisterAsOf = action(N1, QStringLiteral("NRegisterAsOf"), QStringLiteral("Ведомость на &дату..."),
                           &TMainForm::RegisterAsOfClick);
    N1->addSeparator();
    N2 = action(N1, QStringLiteral("N2"), QStringLiteral("&Выход"), &TMainForm::N2Click);

    N3 = menu(QStringLiteral("N3"), QStringLiteral("&Редактор"));
    N4 = action(N3, QStringLiteral("N4"), QStringLiteral("&Изменить"), &TMainForm::SpeedButton3_1Click);
    N5 = action(N3, QStringLiteral("N5"), QStringLiteral("&Добавить"), &TMainForm::SpeedButton3_2Click);
    N6 = action(N3, QStringLiteral("N6"), QStringLiteral("&Удалить"), &TMainForm::SpeedButton3_3Click);
    N3->addSeparator();
    NHistory = action(N3, QStringLiteral("NHistory"), QStringLiteral("&История изменений"), &TMainForm::HistoryClick);
    // Enter and Delete act on the selected outage only while a grid has the
    // focus: in the name field and the lists they keep their own meaning.
    // The grids take them (in the constructor); the menu shows them.
    N4->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    N4->setShortcutContext(Qt::WidgetShortcut);
    N6->setShortcut(QKeySequence(Qt::Key_Delete));
    N6->setShortcutContext(Qt::WidgetShortcut);

    N8 = menu(QStringLiteral("N8"), QStringLiteral("&Настройки"));
    N11 = N8->addAction(QStringLiteral("&Сортировать ведомость"));
    N11->setObjectName(QStringLiteral("N11"));
    N11->setEnabled(false);  // designed disabled and hidden
    N11->setVisible(false);
    N14 = action(N8, QStringLiteral("N14"), QStringLiteral("Структура &компании"), &TMainForm::SpeedButton4_1Click);
    miChangePsw =
        action(N8, QStringLiteral("miChangePsw"), QStringLiteral("Изменить пароль"), &TMainForm::miChangePswClick);

    N13 = menu(QStringLiteral("N13"), QStringLiteral("&?"));
    N12 = action(N13, QStringLiteral("N12"), QStringLiteral("&Помощь"), &TMainForm::N12Click);
    N9 = action(N13, QStringLiteral("N9"), QStringLiteral("&О программе"), &TMainForm::N9Click);
}

// Height 26 fits the 29 px lower strip, whose layout takes 1 px top and bottom, leaving 27 px.
QToolButton* TMainForm::makeSpeedButton(const QString& name, const QString& hint, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoRaise(true);  // flat
    button->setIconSize(QSize(20, 20));
    button->setFixedHeight(26);
    return button;
}

void TMainForm::buildToolArea()
{
    ToolArea = MakePanel(QStringLiteral("ToolArea"), this);
    ToolArea->setFixedHeight(kToolAreaHeight);
    auto* layout = new QHBoxLayout(ToolArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildSelectionPanel());
    // The selection panel has a fixed width of 532, and the identity panel's stretch of 1 gives it
    // all the remaining width.
    layout->addWidget(buildIdentityPanel(), 1);
}

QFrame* TMainForm::buildSelectionPanel()
{
    Panel2 = MakePanel(QStringLiteral("Panel2"), ToolArea);
    Panel2->setFixedWidth(kSelectionPanelWidth);
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Raised);
    SetBackground(Panel2, QColor(0, 191, 191));

    ComboBox1_1 = MakeStructureCombo(QStringLiteral("ComboBox1_1"), QStringLiteral("Выбор группы РЭС"), Panel2);
    ComboBox1_2 = MakeStructureCombo(QStringLiteral("ComboBox1_2"), QStringLiteral("Выбор РЭС"), Panel2);
    // activated is emitted only on a user's choice, not on programmatic changes, which is why
    // FormCreate fills the RES list itself.
    connect(ComboBox1_1, &QComboBox::activated, this, &TMainForm::ComboBox1_1Change);

    SpeedButton2_1 = makeSpeedButton(QStringLiteral("SpeedButton2_1"), kIntervalHint, Panel2);
    SpeedButton2_1->setIcon(toolIcon(ToolIcon::Interval));
    SpeedButton2_1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton2_1->setText(IntervalButtonCaption(QDate::currentDate().year()));
    // The button takes the width of its whole caption; the lists give way.
    SpeedButton2_1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The filter lets eventFilter rewrite this button's tooltip before each tooltip event.
    SpeedButton2_1->installEventFilter(this);
    connect(SpeedButton2_1, &QToolButton::clicked, this, &TMainForm::SpeedButton2_1Click);

    SpeedButton2_3 = makeSpeedButton(QStringLiteral("SpeedButton2_3"),
                                     QStringLiteral("Факты отключений в заданном интервале времени"), Panel2);
    SpeedButton2_3->setIcon(toolIcon(ToolIcon::FactsInInterval));
    SpeedButton2_4 = makeSpeedButton(QStringLiteral("SpeedButton2_4"),
                                     QStringLiteral("Невключенные линии в заданном интервале времени"), Panel2);
    SpeedButton2_4->setIcon(toolIcon(ToolIcon::NotOnInInterval));
    SpeedButton2_7 = makeSpeedButton(QStringLiteral("SpeedButton2_7"),
                                     QStringLiteral("Невключенные линии на данный момент"), Panel2);
    SpeedButton2_7->setIcon(toolIcon(ToolIcon::NotOnNow));
    // The group is exclusive, so at most one mode button is checked at a time; SpeedButton2_3
    // starts checked, which CurrentMode reads as InInterval.
    ModeButtons = new QButtonGroup(this);
    ModeButtons->setExclusive(true);
    for (QToolButton* button : {SpeedButton2_3, SpeedButton2_4, SpeedButton2_7}) {
        button->setCheckable(true);
        ModeButtons->addButton(button);
    }
    SpeedButton2_3->setChecked(true);

    auto* upper = new QHBoxLayout;
    upper->setContentsMargins(3, 2, 3, 0);
    upper->setSpacing(3);
    // Stretches 3 and 2 split the room left after the fixed buttons; for example, 250 px to spare
    // gives the group list 150 px and the RES list 100 px.
    upper->addWidget(ComboBox1_1, 3);
    upper->addWidget(ComboBox1_2, 2);
    upper->addWidget(SpeedButton2_1);
    upper->addWidget(SpeedButton2_3);
    upper->addWidget(SpeedButton2_4);
    upper->addWidget(SpeedButton2_7);

    Panel2_1 = MakePanel(QStringLiteral("Panel2_1"), Panel2);
    Panel2_1->setFixedHeight(kLowerStripHeight);
    Panel2_1->setFrameShape(QFrame::NoFrame);
    SetBackground(Panel2_1, QColor(255, 188, 155));
    Edit1 = new QLineEdit(Panel2_1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("Ввести наименование подстанции или ВЛ (несколько символов)"));
    SpeedButton2_2 =
        makeSpeedButton(QStringLiteral("SpeedButton2_2"), QStringLiteral("Выборка по подстанциям или ВЛ"), Panel2_1);
    SpeedButton2_2->setText(QStringLiteral("Выборка ПС или ВЛ"));
    SpeedButton2_2->setIcon(toolIcon(ToolIcon::NameSelection));
    SpeedButton2_2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton2_5 = makeSpeedButton(QStringLiteral("SpeedButton2_5"), QStringLiteral("Выборка общая"), Panel2_1);
    SpeedButton2_5->setIcon(toolIcon(ToolIcon::GeneralSelection));
    SpeedButton2_6 = makeSpeedButton(QStringLiteral("SpeedButton2_6"), QStringLiteral("Сохранить в Excel"), Panel2_1);
    SpeedButton2_6->setIcon(toolIcon(ToolIcon::ExcelExport));
    SpeedButton1 = makeSpeedButton(QStringLiteral("SpeedButton1"), QStringLiteral("Печать"), Panel2_1);
    SpeedButton1->setIcon(toolIcon(ToolIcon::Print));
    SpeedButtonStatistics = makeSpeedButton(QStringLiteral("SpeedButtonStatistics"), StatisticsCommandText(), Panel2_1);
    SpeedButtonStatistics->setIcon(StatisticsIcon());
    connect(SpeedButtonStatistics, &QToolButton::clicked, this, &TMainForm::StatisticsClick);
    SpeedButtonHistory = makeSpeedButton(QStringLiteral("SpeedButtonHistory"),
                                         QStringLiteral("История изменений выбранной записи"), Panel2_1);
    SpeedButtonHistory->setIcon(toolIcon(ToolIcon::History));
    connect(SpeedButtonHistory, &QToolButton::clicked, this, &TMainForm::HistoryClick);
    connect(SpeedButton2_2, &QToolButton::clicked, this, &TMainForm::SpeedButton2_2Click);
    connect(SpeedButton2_5, &QToolButton::clicked, this, &TMainForm::SpeedButton2_5Click);
    connect(SpeedButton2_6, &QToolButton::clicked, this, &TMainForm::SpeedButton2_6Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TMainForm::SpeedButton1Click);

    auto* lower = new QHBoxLayout(Panel2_1);
    lower->setContentsMargins(3, 1, 3, 1);
    lower->setSpacing(3);
    lower->addWidget(Edit1, 1);
    lower->addWidget(SpeedButton2_2);
    lower->addWidget(SpeedButton2_5);
    lower->addWidget(SpeedButton2_6);
    lower->addWidget(SpeedButton1);
    lower->addWidget(SpeedButtonStatistics);
    lower->addWidget(SpeedButtonHistory);

    auto* layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // The upper row takes the panel height left over after the fixed lower strip.
    layout->addLayout(upper, 1);
    layout->addWidget(Panel2_1);
    return Panel2;
}

QFrame* TMainForm::buildIdentityPanel()
{
    Panel3 = MakePanel(QStringLiteral("Panel3"), ToolArea);
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Sunken);

    lbIdent = new ElidedLabel(QString(), Panel3);
    lbIdent->setObjectName(QStringLiteral("lbIdent"));
    lbIdent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette identPalette = lbIdent->palette();
    identPalette.setColor(QPalette::WindowText, QColor(0, 128, 128));  // teal
    lbIdent->setPalette(identPalette);
    QFont identFont = lbIdent->font();
    identFont.setBold(true);
    lbIdent->setFont(identFont);

    Panel4 = MakePanel(QStringLiteral("Panel4"), Panel3);
    Panel4->setFixedHeight(kLowerStripHeight);

    Panel7 = MakePanel(QStringLiteral("Panel7"), Panel4);
    SetBackground(Panel7, QColor(128, 128, 192));
    SpeedButton5 =
        makeSpeedButton(QStringLiteral("SpeedButton5"), QStringLiteral("Расстояние до места повреждения"), Panel7);
    SpeedButton5->setIcon(toolIcon(ToolIcon::FaultDistance));
    connect(SpeedButton5, &QToolButton::clicked, this, &TMainForm::SpeedButton5Click);
    Panel7->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* panel7Layout = new QHBoxLayout(Panel7);
    panel7Layout->setContentsMargins(2, 0, 2, 0);
    panel7Layout->addWidget(SpeedButton5);
    Panel7->hide();  // designed hidden; the page change shows it

    Panel6 = MakePanel(QStringLiteral("Panel6"), Panel4);
    SetBackground(Panel6, QColor(206, 206, 255));
    SpeedButton2 =
        makeSpeedButton(QStringLiteral("SpeedButton2"), QStringLiteral("Работа с отключениями по почте"), Panel6);
    SpeedButton2->setIcon(toolIcon(ToolIcon::MailImport));
    SpeedButton3_1 = makeSpeedButton(QStringLiteral("SpeedButton3_1"), QStringLiteral("Изменить запись"), Panel6);
    SpeedButton3_1->setIcon(toolIcon(ToolIcon::EditRecord));
    SpeedButton3_2 = makeSpeedButton(QStringLiteral("SpeedButton3_2"), QStringLiteral("Добавить запись"), Panel6);
    SpeedButton3_2->setIcon(toolIcon(ToolIcon::AddRecord));
    SpeedButton3_3 = makeSpeedButton(QStringLiteral("SpeedButton3_3"), QStringLiteral("Удалить запись"), Panel6);
    SpeedButton3_3->setIcon(toolIcon(ToolIcon::DeleteRecord));
    connect(SpeedButton2, &QToolButton::clicked, this, &TMainForm::SpeedButton2Click);
    connect(SpeedButton3_1, &QToolButton::clicked, this, &TMainForm::SpeedButton3_1Click);
    connect(SpeedButton3_2, &QToolButton::clicked, this, &TMainForm::SpeedButton3_2Click);
    connect(SpeedButton3_3, &QToolButton::clicked, this, &TMainForm::SpeedButton3_3Click);
    Panel6->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* panel6Layout = new QHBoxLayout(Panel6);
    panel6Layout->setContentsMargins(2, 0, 2, 0);
    panel6Layout->setSpacing(2);
    for (QToolButton* button : {SpeedButton2, SpeedButton3_1, SpeedButton3_2, SpeedButton3_3})
        panel6Layout->addWidget(button);

    Panel5 = MakePanel(QStringLiteral("Panel5"), Panel4);
    SpeedButton4_1 =
        makeSpeedButton(QStringLiteral("SpeedButton4_1"), QStringLiteral("Подготовка новой структуры"), Panel5);
    SpeedButton4_1->setIcon(toolIcon(ToolIcon::Structure));
    connect(SpeedButton4_1, &QToolButton::clicked, this, &TMainForm::SpeedButton4_1Click);
    auto* panel5Layout = new QHBoxLayout(Panel5);
    panel5Layout->setContentsMargins(2, 0, 2, 0);
    panel5Layout->addWidget(SpeedButton4_1);
    panel5Layout->addStretch();

    auto* strip = new QHBoxLayout(Panel4);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    strip->addWidget(Panel7);
    strip->addWidget(Panel6);
    strip->addWidget(Panel5, 1);
    // Keeps the strip's left panels at their own width when Panel5 is hidden.
    strip->addStretch(0);

    auto* layout = new QVBoxLayout(Panel3);
    layout->setContentsMargins(4, 1, 6, 1);
    layout->setSpacing(0);
    // The identity label takes all the height above the fixed 29 px button strip.
    layout->addWidget(lbIdent, 1);
    layout->addWidget(Panel4);
    return Panel3;
}

// Returns false only after a version that was read is found wrong and the problem has been shown;
// a failed read lets the start go on.
bool TMainForm::SchemaVersionAccepted()
{
    QString problem;
    try {
        problem = SchemaVersionProblem(ReadSchemaVersion(base_.ADatabase), serverLabel(base_.ADatabase.database()));
    } catch (const std::exception&) {
        return true;  // unreadable now: the log-on and the first read report the server's state
    }
    if (problem.isEmpty()) return true;
    dialogs().message(this, QStringLiteral("Ошибка"), problem, MessageIcon::Error, MessageButton::Ok);
    return false;
}

// A clock supplied by the environment replaces the system date when it is set.
QDate TMainForm::today() const { return environment_.today ? environment_.today() : QDate::currentDate(); }

// Runs once after construction, and the order matters: the schema check comes before or after the
// login as the comment below explains. Date and interval come next, then the grids, the structure
// lists and the identity and access level. A false result (wrong version, or an end asked for at
// login) makes RunApplication skip showing the window.
bool TMainForm::FormCreate()
{
    SessionState& state = session();
    // The computer name is kept to at most 31 characters.
    state.ComputerName = computerName().left(31);

    // Tables of another version are neither read nor changed; a database the
    // module could open before the log-on (SQLite, a shared account) is
    // checked before the log-on writes anything, any other right after it.
    const bool checkedBeforeLogOn = base_.ADatabase.isLoggedOn();
    if (checkedBeforeLogOn && !SchemaVersionAccepted()) return false;
    {
        // The login dialog lives only in this block, so it is gone before the post-login schema
        // check.
        TNoteLogin login(base_);
        login.UseCommandLine = true;
        if (environment_.commandLine) login.setCommandLine(*environment_.commandLine);
        if (environment_.hostAddress) login.setHostAddressSource(environment_.hostAddress);
        if (!environment_.programExeName.isEmpty()) login.setProgramExeName(environment_.programExeName);
        login.ShowModal();
        if (login.ProgramEndRequested()) return false;
    }
    if (!checkedBeforeLogOn && !SchemaVersionAccepted()) return false;

    base_.RecheckServers();
    // The interval starts at zero and is set only by SetDefaultInterval further down, once the
    // selection date is known.
    state.IntervalStart = 0;
    state.IntervalEnd = 0;

    state.SavedDateFormat = setShortDateFormat(kShortDateFormat);
    // Tells FormDestroy there is a saved format to put back.
    dateFormatSaved_ = true;

    SetSelectionDate(state, today());
    // StartYear comes from the selection year of today's date and gives the interval button its
    // caption.
    state.StartYear = state.SelYear;
    SpeedButton2_1->setText(IntervalButtonCaption(state.StartYear));
    state.WorkFolder = currentDirectory();

    PageControl1->SetUpRegisterGrids();
    state.SpeciesTitles = DesignedSpeciesTitles();

    StructureList = LoadStructureList(&base_);
    FillGroupList(ComboBox1_1, StructureList);
    // The RES list is filled for the group list's item 1 when there is more than one item; with
    // one item or none it gets an empty group text.
    FillResList(ComboBox1_2, StructureList, ComboBox1_1->count() > 1 ? ComboBox1_1->itemText(1) : QString());

    SetSelectionDate(state, today());
    SetDefaultInterval(state);

    lbIdent->setText(IdentityText(state.UserAllName, state.AccessGroupName));
    // The access level decides which panels and menus are shown; the page change below uses the
    // same level.
    ApplyAccessLevel(state.AccessLevel);

    // The first page: changing to it runs the page change, being on it does not.
    if (PageControl1->currentIndex() != 0)
        PageControl1->setCurrentIndex(0);
    else
        PageControl1Change();
    return true;
}

void TMainForm::FormDestroy()
{
    // The flag is cleared after restoring, so a second call leaves the format alone.
    if (dateFormatSaved_) {
        setShortDateFormat(session().SavedDateFormat);
        dateFormatSaved_ = false;
    }
    StructureList.clear();
}

void TMainForm::ApplyAccessLevel(int accessLevel)
{
    // Shows or hides the structure, editing and editor-menu parts as AccessLayoutFor gives them
    // for the level.
    const AccessLayout layout = AccessLayoutFor(accessLevel);
    Panel5->setVisible(layout.panel5);
    N14->setVisible(layout.structureMenu);
    Panel6->setVisible(layout.panel6);
    N3->menuAction()->setVisible(layout.editorMenu);
    // The keys of the add and delete commands work only where their buttons
    // are shown; the change command opens the outage at every level (read-only
    // where nothing may be changed), as a double click does.
    N5->setEnabled(layout.panel6);
    N6->setEnabled(layout.panel6);
    // Every level reads the history: without the editor menu it stands in
    // the file menu.
    if (!layout.editorMenu && !N1->actions().contains(NHistory)) N1->insertAction(N2, NHistory);
}

SelectionMode TMainForm::CurrentMode() const
{
    // With the exclusive group at most one is checked; the interval mode is the fallback when
    // neither of the other two is.
    if (SpeedButton2_4->isChecked()) return SelectionMode::NotOnInInterval;
    if (SpeedButton2_7->isChecked()) return SelectionMode::NotOnNow;
    return SelectionMode::InInterval;
}

// A snapshot of everything a read depends on: page, interval, mode, list texts and the name text
// with its flag.
SelectionInputs TMainForm::CurrentSelectionInputs() const
{
    const SessionState& state = session();
    SelectionInputs inputs;
    inputs.species = PageControl1->currentIndex();
    inputs.intervalStart = state.IntervalStart;
    inputs.intervalEnd = state.IntervalEnd;
    inputs.intervalCaption = SpeedButton2_1->text();
    inputs.mode = CurrentMode();
    inputs.groupText = ComboBox1_1->currentText();
    inputs.resText = ComboBox1_2->currentText();
    inputs.nameText = Edit1->text();
    inputs.nameFilterOn = NameFilterOn;
    return inputs;
}

// Every read, whether refresh, general selection or name selection, passes through here.
void TMainForm::runSelection() { PageControl1->SelectRegister(CurrentSelectionInputs(), &base_); }

void TMainForm::N7Click()
{
    // The outage selected now stays selected when the page still holds it;
    // otherwise the read ends on the newest outage, the last row.
    PageControl1->RememberSelectedRecord();
    runSelection();
}

void TMainForm::SpeedButton2_5Click() { N7Click(); }

void TMainForm::SpeedButton2_2Click()
{
    // The name text acts only through this button; the place stays where the
    // user is, at the selected outage when the narrower result holds it.
    PageControl1->RememberGridPosition();
    NameFilterOn = true;
    // The guard clears NameFilterOn when the scope ends, even if runSelection throws, so only this
    // one read uses the name text and refresh and general reads ignore it.
    struct ClearFlag {
        bool& flag;
        ~ClearFlag() { flag = false; }
    } clear{NameFilterOn};
    runSelection();
}

void TMainForm::PageControl1Change()
{
    // The page index is used as the species for both the grid and the page's controls.
    const int species = PageControl1->currentIndex();
    const PageControls controls = PageControlsFor(species, session().AccessLevel);
    Panel7->setVisible(controls.faultDistancePanel);
    PageControl1->setCurrentGrid(species);
    if (controls.clearGroupList) SelectEmptyEntry(ComboBox1_1);
    if (controls.clearResList) SelectEmptyEntry(ComboBox1_2);
    // groupListEnabled is optional; when it holds no value the group list keeps its current
    // enabled state.
    if (controls.groupListEnabled) ComboBox1_1->setEnabled(*controls.groupListEnabled);
    ComboBox1_2->setEnabled(controls.resListEnabled);
    // Remembers the position on the new page's grid once its controls are set.
    PageControl1->RememberGridPosition();
}

// The index comes from the activated signal, so the RES list is refilled for the group the user
// picked.
void TMainForm::ComboBox1_1Change(int index) { FillResList(ComboBox1_2, StructureList, ComboBox1_1->itemText(index)); }

// close() passes through closeEvent, which emits closed when the close is accepted.
void TMainForm::N2Click() { close(); }

void TMainForm::N9Click()
{
    // Uses the shared box made at start-up when there is one, and otherwise a box that lives only
    // for this call.
    if (AboutBox) {
        dialogs().showModal(*AboutBox);
        return;
    }
    TAboutBox box(this);
    dialogs().showModal(box);
}

void TMainForm::N12Click()
{
    // The candidates are the start folder, the program folder and the installed data folder; an
    // empty path means none of them has the file.
    const QString path = FindHelpDocument({session().StartFolder, QCoreApplication::applicationDirPath(),
                                           InstalledDataFolder(QCoreApplication::applicationDirPath())});
    if (path.isEmpty()) {
        dialogs().message(this, QStringLiteral("Предупреждение"),
                          QStringLiteral("Файл справки ") + kHelpFileName +
                              QStringLiteral(" не найден ни в рабочей папке, ни в папке программы."),
                          MessageIcon::Warning, MessageButton::Ok);
        return;
    }
    // An environment-supplied opener, when set, is used instead of the desktop service; either one
    // returns whether the file opened.
    const bool opened = environment_.openDocument ? environment_.openDocument(path)
                                                  : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened) {
        dialogs().message(this, QStringLiteral("Предупреждение"),
                          QStringLiteral("Не удалось открыть файл справки ") + path + QLatin1Char('.'),
                          MessageIcon::Warning, MessageButton::Ok);
    }
}

void TMainForm::miChangePswClick()
{
    // With a UserTabNum of 0 the command does nothing.
    if (session().UserTabNum == 0) return;
    TFormChang form(&base_, this);
    dialogs().showModal(form);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // An interval caption wider than the room left for it is shown whole in
    // the tooltip, after the button's hint.
    if (watched == SpeedButton2_1 && event->type() == QEvent::ToolTip) {
        // The caption counts as whole when the button is at least as wide as its size hint; for
        // example, width 120 against a hint of 180 makes the tooltip the hint plus ": " and the
        // caption.
        const bool whole = SpeedButton2_1->width() >= SpeedButton2_1->sizeHint().width();
        SpeedButton2_1->setToolTip(whole ? kIntervalHint
                                         : kIntervalHint + QStringLiteral(": ") + SpeedButton2_1->text());
    }
    // The base result is returned, so the tooltip is still shown, now with the new text.
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // closed is emitted only for an accepted close; RunApplication connects it to quit because
    // quitting on the last window is switched off.
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) emit closed();
}

// The commands below belong to the editing, exchange and structure parts of
// the program; they are connected here and filled in by those parts.
void TMainForm::SpeedButton2_1Click()
{
    // Editing is null until the start-up dialogs are created; until then this and the other
    // editing commands do nothing.
    if (Editing) Editing->IntervalCommand();
}
void TMainForm::SpeedButton2_6Click() { ExportRegisterPage(this, *PageControl1); }
void TMainForm::SpeedButton1Click() { PrintRegisterPage(this, *PageControl1); }
void TMainForm::StatisticsClick() { ShowStatisticsWindow(this, base_, SpeedButton2_1->text()); }
void TMainForm::RegisterAsOfClick()
{
    TRegisterAsOfWindow window(base_, CurrentSelectionInputs(), DefaultRegisterAsOfMoment(), this);
    dialogs().showModal(window);
}
void TMainForm::HistoryClick()
{
    // Without the editing dialogs the history is shown directly for the record selected on the
    // current page.
    if (Editing)
        Editing->HistoryCommand();
    else
        ShowOutageHistory(this, base_, PageControl1->currentRecordId());
}
void TMainForm::SpeedButton5Click()
{
    if (Editing) FaultDistanceCommand(*Editing);
}
void TMainForm::SpeedButton2Click()
{
    // After the mail import the callback reruns the page change, resetting the page's controls and
    // remembered position.
    if (Editing) MailImportCommand(*Editing, [this] { PageControl1Change(); });
}
void TMainForm::SpeedButton3_1Click()
{
    if (Editing) Editing->ChangeCommand();
}
void TMainForm::SpeedButton3_2Click()
{
    if (Editing) Editing->AddCommand();
}
void TMainForm::SpeedButton3_3Click()
{
    if (Editing) Editing->DeleteCommand();
}
void TMainForm::SpeedButton4_1Click() { ShowStructureTree(this); }
