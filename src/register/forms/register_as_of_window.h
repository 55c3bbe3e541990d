#pragma once
// "Ведомость на дату": the register pages as they stood at a chosen date and
// time, rebuilt from the history of changes, under a caption that says so.
// Nothing here can be changed; a page is exported and printed as the main
// window's pages are.

#include "register/selection_inputs.h"

#include <QDateTime>
#include <QDialog>

class QDateTimeEdit;
class QLabel;
class QPushButton;
class RegisterPages;
class TFOracleBase;

class TRegisterAsOfWindow : public QDialog {
    Q_OBJECT

public:
    // inputs: the main window's selection (interval, mode, group, RES, name);
    // the page shown is inputs.species.
    TRegisterAsOfWindow(TFOracleBase& base, const SelectionInputs& inputs, const QDateTime& moment,
                        QWidget* parent = nullptr);

    QDateTimeEdit* MomentEdit = nullptr;
    QPushButton* BuildButton = nullptr;   // "Построить"
    QPushButton* ExportButton = nullptr;  // "Сохранить в Excel"
    QPushButton* PrintButton = nullptr;   // "Печать"
    QLabel* Caption = nullptr;
    RegisterPages* Pages = nullptr;

public slots:
    // Rebuilds the active page for the moment in MomentEdit; a failed read is
    // reported as every database failure is.
    void BuildClick();

private:
    TFOracleBase& base_;
    SelectionInputs inputs_;
};

// The moment the window opens at: the start of the current minute.
QDateTime DefaultRegisterAsOfMoment();
