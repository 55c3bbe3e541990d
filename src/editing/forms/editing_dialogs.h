#pragma once
// The editing dialogs of the main window and its editing commands: the date,
// time, entry and interval dialogs, created once at start-up (in that order)
// and shown modally by the change, add, delete and interval commands.
//
// The commands reach the main window only through RegisterHost: the register
// pages (current grid, remembered position, selection), the structure list,
// the selection inputs and the interval button.

#include "editing/workstation.h"
#include "register/selection_inputs.h"

#include <QStringList>
#include <functional>
#include <memory>

class QAbstractButton;
class QWidget;
class RegisterPages;
class TDatDlg;
class TEdiForm;
class TIntervalDlg;
class TMainForm;
class TTimDlg;

struct RegisterHost {
    QWidget* window = nullptr;                         // parent of the dialogs and message boxes
    RegisterPages* pages = nullptr;                    // PageControl1
    const QStringList* structureList = nullptr;        // "#group" / "$RES" entries
    std::function<SelectionInputs()> selectionInputs;  // what a register read is asked for now
    QAbstractButton* intervalButton = nullptr;         // SpeedButton2_1
};

// The host that the main window offers.
RegisterHost RegisterHostOf(TMainForm& mainForm);

class EditingDialogs {
public:
    explicit EditingDialogs(RegisterHost host, Workstation station = {});
    ~EditingDialogs();
    EditingDialogs(const EditingDialogs&) = delete;
    EditingDialogs& operator=(const EditingDialogs&) = delete;

    std::unique_ptr<TDatDlg> DatDlg;
    std::unique_ptr<TTimDlg> TimDlg;
    std::unique_ptr<TEdiForm> EdiForm;
    std::unique_ptr<TIntervalDlg> IntervalDlg;

    // SpeedButton3_1Click: change the outage of the current grid row (also
    // the menu item and a double click on a grid).
    void ChangeCommand();
    // SpeedButton3_2Click: add an outage to the active page.
    void AddCommand();
    // SpeedButton3_3Click: delete the outage of the current grid row.
    void DeleteCommand();
    // "История изменений" of the outage of the current grid row; an
    // administrator may put a version back, and the register is read again.
    void HistoryCommand();
    // SpeedButton2_1Click: the interval dialog.
    void IntervalCommand();

    // The register read again at the remembered position; a saved outage
    // (its identifier, an added one's new one) is selected and shown instead
    // when the page holds it.
    void ReadRegisterAgain(int savedOutageId = 0);

    // Runs in the change command after the outage is read and before its busy
    // mark is taken (lets tests put another workstation exactly there).
    std::function<void()> MarkAboutToBeTaken;

    const RegisterHost& host() const { return host_; }

private:
    int activePage() const;

    RegisterHost host_;
    Workstation station_;
};
