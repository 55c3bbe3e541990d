#pragma once
// TEdiForm: the one window in which outages are added and changed.  The main
// window opens it modally to change the outage picked in the grid ("Red"), to
// add one to the active page ("New"), or with an outage prefilled from a
// request file ("Pst").  It lays itself out for the species it is opened for,
// offers the RES group and RES of the company structure, takes the dates and
// times through the date and time dialogs, and saves the outage.
//
// It lives from start-up to exit; its controls keep their contents between
// openings except where the commands change them.  Every close, for whatever
// reason, frees this workstation's busy mark of the current outage (or, while
// the server cannot be reached, at the next opening).
//
// A save that fails keeps the form open with everything typed and says in one
// message why and what to do; Save can be pressed again.

#include "db/db_failure.h"
#include "editing/busy_marks.h"
#include "editing/workstation.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class DigitMaskEdit;
class LimitedTextEdit;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDatDlg;
class TTimDlg;

class TEdiForm : public QDialog {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 720;
    static constexpr int kClientHeight = 317;

    explicit TEdiForm(Workstation station = {}, QWidget* parent = nullptr);
    ~TEdiForm() override;

    Workstation& station() { return station_; }
    const Workstation& station() const { return station_; }
    EditingState& state() const { return *station_.state; }
    Undersupply& record() const { return *station_.record; }

    // The dialogs that the date and time buttons open (set at start-up).
    TDatDlg* DatDlg = nullptr;
    TTimDlg* TimDlg = nullptr;
    // Which date or time button opened a dialog (1 to 4), and its caption then.
    int PickerButton = 0;
    QString PickerText;
    // The company structure behind the group and RES lists ("#group" / "$RES").
    const QStringList* StructureList = nullptr;
    // Reads the register again after a save and selects the outage saved
    // (given by its identifier).
    std::function<void(int savedOutageId)> ReadRegisterAgain;

    // Top panel.
    QFrame* Panel1 = nullptr;
    QLabel* StaticText1_1 = nullptr;        // status: busy mark or request sender
    QToolButton* SpeedButton1_1 = nullptr;  // "Освободить"
    QToolButton* HistoryButton = nullptr;   // "История изменений" of the outage changed (read-only)
    QComboBox* ComboBox1 = nullptr;         // RES group
    QComboBox* ComboBox2 = nullptr;         // RES of the group
    QLabel* StaticText2 = nullptr;          // "->"
    QLabel* Label12 = nullptr;              // "РЭС"
    QLineEdit* Edit1 = nullptr;             // the RES (the group on species 2) that is saved
    QLabel* Label13 = nullptr;              // "Дата, время отключения"
    QPushButton* Button1 = nullptr;         // outage date
    QPushButton* Button2 = nullptr;         // outage time
    QLabel* Label14 = nullptr;              // "Дата, время включения"
    QPushButton* Button3 = nullptr;         // restoration date
    QPushButton* Button4 = nullptr;         // restoration time
    QLabel* Label15 = nullptr;              // "Недоотп."
    DigitMaskEdit* MaskEdit1 = nullptr;     // energy not supplied, "!99999,99"
    QLabel* Label2 = nullptr;               // "МВт*ч"

    // Middle panel: five columns of a label and a text each.
    QFrame* Panel2 = nullptr;
    QFrame* Panel21 = nullptr;
    QFrame* Panel22 = nullptr;
    QFrame* Panel23 = nullptr;
    QFrame* Panel24 = nullptr;
    QFrame* Panel25 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label24 = nullptr;
    QLabel* Label25 = nullptr;
    LimitedTextEdit* RichEdit1 = nullptr;  // NAME_PODST
    LimitedTextEdit* RichEdit2 = nullptr;  // NAME_RP_TP
    LimitedTextEdit* RichEdit3 = nullptr;  // FIDER
    LimitedTextEdit* RichEdit4 = nullptr;  // REGION_OFF
    LimitedTextEdit* RichEdit5 = nullptr;  // REASON

    // Bottom panel.
    QFrame* Panel4 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "&Восстановить" (no action)
    QPushButton* BitBtn2 = nullptr;  // "&Очистить"
    QPushButton* BitBtn3 = nullptr;  // "&Сохранить"
    QPushButton* BitBtn4 = nullptr;  // "&Закрыть"

    // RichEdit1 .. RichEdit5 by index 0 .. 4; Button1 .. Button4 by number 1 .. 4.
    LimitedTextEdit* richEdit(int index) const;
    QPushButton* dateTimeButton(int number) const;

    // Fills ComboBox1 with the groups (the empty entry first) and selects the
    // empty entry.
    void FillGroupList();
    // Selects the entry of a list equal to text; no entry when there is none.
    static void SelectEntry(QComboBox* list, const QString& text);

    // Sets (or, with the empty text, frees) the busy mark of the current
    // outage; a failure that is not the database's own shows the mark
    // failure message.
    void WriteBusyMark(const QString& mark);
    // Takes the current outage for this workstation (atomically); a failure
    // that is not the database's own shows the mark failure message.
    BusyMarkTake TakeOwnMark();

    // Whether the fields and Save, Clear and Restore can be used; a form that
    // cannot be saved (an outage held by another workstation, a user who may
    // only look) shows its outage with all of them disabled.  Every close
    // makes the form editable again for its next opening.
    void SetEditable(bool editable);
    bool IsEditable() const { return editable_; }

    // Frees the busy marks of this workstation whose release on closing
    // failed for want of the server; those still failing are kept for later.
    void ReleaseLeftMarks();
    const QList<int>& LeftMarks() const { return leftMarks_; }

    // Every close runs FormClose first.
    void done(int result) override;

public slots:
    void FormActivate();
    void ComboBox1Change();
    void ComboBox2Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void BitBtn2Click();         // "&Очистить"
    void BitBtn3Click();         // "&Сохранить"
    void BitBtn4Click();         // "&Закрыть"
    void SpeedButton1_1Click();  // "Освободить"
    void HistoryButtonClick();   // "История изменений"
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    // Esc acts as "&Закрыть", reminder included, so that typing is not lost
    // by a slip of the key.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildTopPanel();
    void buildMiddlePanel();
    void buildBottomPanel();
    void openPicker(int number);
    void plainMessage(const QString& text);
    void applyEditable();
    // The one message of a save that a database failure stopped.
    void saveFailed(DbFailureKind kind);

    Workstation station_;
    bool editable_ = true;
    // An insert whose commit got no answer: the next save looks for it first.
    int unconfirmedInsertId_ = 0;
    // Outages whose own busy mark could not be freed on closing.
    QList<int> leftMarks_;
};

// Enables or disables a control and paints it grey while disabled, as the
// entry form's layout does with its columns and lists.
void SetUsable(QWidget* control, bool usable);
