#pragma once
// TMainForm: the main window of the register.  Menus, the tool area with the
// selection panel (Panel2) and the identity panel (Panel3), and the six
// register pages (PageControl1).  Its creation steps (FormCreate) run the
// login and prepare the session for the user.
//
// Menu item object names: "&Файл" N1 (N7 "&Прочитать таблицу", N10 "&Сохранить
// в Excel", NPrint "Пе&чать", NStatistics, N2 "&Выход"); "&Редактор" N3 (N4
// "&Изменить", N5 "&Добавить", N6 "&Удалить"); "&Настройки" N8 (N11
// "&Сортировать ведомость", N14 "Структура &компании", miChangePsw "Изменить
// пароль"); "&?" N13 (N12 "&Помощь", N9 "&О программе").
//
// Keys: F5 reads the page again, Ctrl+P prints it; on a grid, Enter opens the
// selected outage for change and Delete asks to delete it.

#include "register/selection_inputs.h"

#include <QDate>
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <optional>

class QAction;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class EditingDialogs;
class RegisterPages;
class TAboutBox;
class TFOracleBase;

// What the creation steps take from the machine; tests put in their own.
struct MainFormEnvironment {
    std::optional<QStringList> commandLine;            // login parameters (the program's own when unset)
    std::function<QDate()> today;                      // the current date when unset
    std::function<QString()> hostAddress;              // the host's own address when unset
    QString programExeName;                            // the executable's name when empty
    std::function<bool(const QString&)> openDocument;  // the desktop's viewer when unset
};

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(TFOracleBase& base, MainFormEnvironment environment = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The creation steps: workstation name, login, server re-check, date
    // format, start date and interval, grids, group and RES lists, identity
    // label, access level, first page.  False when the user chose to leave the
    // program at the login (nothing after the login has run then).
    bool FormCreate();
    // False, after saying why, when the database's tables are not of this
    // program's version.
    bool SchemaVersionAccepted();

    // The register selection with the inputs the controls hold now.
    SelectionInputs CurrentSelectionInputs() const;
    SelectionMode CurrentMode() const;
    // Shows or hides the panels and menus that the access level decides.
    void ApplyAccessLevel(int accessLevel);

    TFOracleBase& base() const { return base_; }

    QStringList StructureList;          // "#group" / "$RES" entries behind the two lists
    bool NameFilterOn = false;          // only while "Выборка ПС или ВЛ" reads the register
    TAboutBox* AboutBox = nullptr;      // the start-up's about box (a temporary one when unset)
    EditingDialogs* Editing = nullptr;  // the start-up's date, time, entry and interval dialogs

    // Menus and their commands.
    QMenu* N1 = nullptr;
    QAction* N7 = nullptr;
    QAction* N10 = nullptr;
    QAction* NPrint = nullptr;       // "Печать" (the print button's command)
    QAction* NStatistics = nullptr;  // "Статистика отключений"
    QAction* NRegisterAsOf = nullptr;  // "Ведомость на дату..." (from the history of changes)
    QAction* N2 = nullptr;
    QMenu* N3 = nullptr;
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;
    QAction* N6 = nullptr;
    QAction* NHistory = nullptr;  // "&История изменений" (in "&Файл" too where "&Редактор" is hidden)
    QMenu* N8 = nullptr;
    QAction* N11 = nullptr;
    QAction* N14 = nullptr;
    QAction* miChangePsw = nullptr;
    QMenu* N13 = nullptr;
    QAction* N12 = nullptr;
    QAction* N9 = nullptr;

    // Tool area.
    QFrame* ToolArea = nullptr;
    QFrame* Panel2 = nullptr;
    QComboBox* ComboBox1_1 = nullptr;
    QComboBox* ComboBox1_2 = nullptr;
    QToolButton* SpeedButton2_1 = nullptr;
    QToolButton* SpeedButton2_3 = nullptr;
    QToolButton* SpeedButton2_4 = nullptr;
    QToolButton* SpeedButton2_7 = nullptr;
    QButtonGroup* ModeButtons = nullptr;
    QFrame* Panel2_1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton2_2 = nullptr;
    QToolButton* SpeedButton2_5 = nullptr;
    QToolButton* SpeedButton2_6 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButtonStatistics = nullptr;  // "Статистика отключений"
    QToolButton* SpeedButtonHistory = nullptr;     // "История изменений" of the selected outage, at every level
    QFrame* Panel3 = nullptr;
    QLabel* lbIdent = nullptr;
    QFrame* Panel4 = nullptr;
    QFrame* Panel7 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QFrame* Panel6 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3_1 = nullptr;
    QToolButton* SpeedButton3_2 = nullptr;
    QToolButton* SpeedButton3_3 = nullptr;
    QFrame* Panel5 = nullptr;
    QToolButton* SpeedButton4_1 = nullptr;

    RegisterPages* PageControl1 = nullptr;

public slots:
    void N7Click();              // "&Прочитать таблицу"
    void N2Click();              // "&Выход"
    void N9Click();              // "&О программе"
    void N12Click();             // "&Помощь"
    void miChangePswClick();     // "Изменить пароль"
    void SpeedButton2_5Click();  // "Выборка общая"
    void SpeedButton2_2Click();  // "Выборка ПС или ВЛ"
    void PageControl1Change();
    void ComboBox1_1Change(int index);

    // Commands of the editing, exchange and structure parts of the program.
    void SpeedButton2_1Click();  // interval dialog
    void SpeedButton2_6Click();  // "Сохранить в Excel" (also N10)
    void SpeedButton1Click();    // "Печать"
    void StatisticsClick();      // "Статистика отключений" (menu and tool button)
    void HistoryClick();         // "История изменений" (menu and tool button)
    void RegisterAsOfClick();    // "Ведомость на дату..."
    void SpeedButton5Click();    // fault distance
    void SpeedButton2Click();    // mail request import
    void SpeedButton3_1Click();  // change a record (also N4 and a double click on a grid)
    void SpeedButton3_2Click();  // add a record (also N5)
    void SpeedButton3_3Click();  // delete a record (also N6)
    void SpeedButton4_1Click();  // structure tree (also N14)

signals:
    // The window was closed: the program ends.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolArea();
    QFrame* buildSelectionPanel();
    QFrame* buildIdentityPanel();
    QToolButton* makeSpeedButton(const QString& name, const QString& hint, QWidget* parent);
    void runSelection();
    QDate today() const;
    void FormDestroy();

    TFOracleBase& base_;
    MainFormEnvironment environment_;
    bool dateFormatSaved_ = false;
};
