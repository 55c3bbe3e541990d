#pragma once
// PageControl1: the six register pages (one per species), each with its title
// panel, grid and bottom line, plus the selection state the main window keeps
// (CurrentGrid, SavedRow, SavedTopRow) and SelectRegister itself.

#include "register/selection_inputs.h"

#include <QTabWidget>

class QLabel;
class StringGrid;
class TFOracleBase;

class RegisterPages : public QTabWidget {
    Q_OBJECT

public:
    static constexpr int RowTagOffset = 1000;

    explicit RegisterPages(QWidget* parent = nullptr);

    // Column counts, widths, grid panel widths and header texts of the six grids.
    void SetUpRegisterGrids();

    StringGrid* grid(int species) const;         // StringGrid1 .. StringGrid6
    QLabel* titleLabel(int species) const;       // StaticText1 .. StaticText6
    QLabel* bottomPanel(int species) const;      // PanelSh1Bottom .. PanelSh6Bottom
    QWidget* gridPanel(int species) const;       // PanelSh1_1 .. PanelSh6_1

    StringGrid* CurrentGrid() const;
    int currentSpecies() const;                  // species of CurrentGrid
    void setCurrentGrid(int species);            // used by the page change

    int SavedRow = 0;
    int SavedTopRow = 0;
    int OutageCount = 0;
    double UndersupplyTotal = 0;
    QString SelectionCaption;

    void RememberGridPosition();
    // Fills CurrentGrid from the database (the default module when base is null).
    void SelectRegister(const SelectionInputs& inputs, TFOracleBase* base = nullptr);

    // Record identifier of CurrentGrid's current row: its tag minus
    // RowTagOffset; a row without a record gives a value <= 0.
    int currentRecordId() const;

signals:
    // A double click on any grid (the main window runs its change command).
    void gridDoubleClicked();
};
