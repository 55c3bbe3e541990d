#pragma once
// PageControl1: the six register pages (one per species), each with its title
// panel, grid and bottom line, plus the selection state the main window keeps
// (CurrentGrid, SavedRow, SavedTopRow) and SelectRegister itself.

#include "register/register_row.h"
#include "register/selection_inputs.h"

#include <QTabWidget>
#include <array>
#include <functional>

class QLabel;
class QPainter;
class QRect;
class StringGrid;
class TFOracleBase;

class RegisterPages : public QTabWidget {
    Q_OBJECT

public:
    static constexpr int RowTagOffset = 1000;

    explicit RegisterPages(QWidget* parent = nullptr);

    // Column counts, widths, grid panel widths and header texts of the six grids.
    void SetUpRegisterGrids();

    StringGrid* grid(int species) const;     // StringGrid1 .. StringGrid6
    QLabel* titleLabel(int species) const;   // StaticText1 .. StaticText6
    QLabel* bottomPanel(int species) const;  // PanelSh1Bottom .. PanelSh6Bottom
    QWidget* gridPanel(int species) const;   // PanelSh1_1 .. PanelSh6_1

    StringGrid* CurrentGrid() const;
    int currentSpecies() const;        // species of CurrentGrid
    void setCurrentGrid(int species);  // used by the page change

    int SavedRow = 0;
    int SavedTopRow = 0;
    // The outage to select after the next selection when the selection shows
    // it (0: none); it wins over SavedRow, and that selection forgets it.  SavedRecordOffset is how many rows
    // below the first visible row it stood, so the view stays where it was.
    int SavedRecordId = 0;
    int SavedRecordOffset = 0;
    int OutageCount = 0;
    double UndersupplyTotal = 0;
    QString SelectionCaption;

    // Remembers the position of CurrentGrid: its first visible row, its
    // selected row and that row's outage.
    void RememberGridPosition();
    // Remembers only the selected outage: a selection then shows it when it
    // still holds it, and otherwise ends on the last row.
    void RememberSelectedRecord();
    // Fills CurrentGrid from the database (the default module when base is null).
    void SelectRegister(const SelectionInputs& inputs, TFOracleBase* base = nullptr);
    // Hands rows to a page: addRow for each row while record holds its values.
    using RowSource = std::function<void(Undersupply& record, const std::function<void(int recordId)>& addRow)>;
    // Fills CurrentGrid (of species) with the rows of source under the title
    // line title, as SelectRegister fills it with the rows it reads.
    void FillRegister(int species, const QString& title, const RowSource& source);

    // Grows CurrentGrid by one row and writes the row before the new empty
    // last row from the working record, tagged with recordId + RowTagOffset
    // and marked "#" in column 0.
    void AddRegisterRow(int recordId, int pageIndex);
    // Counts the working record into OutageCount / UndersupplyTotal and writes
    // its cells into row of CurrentGrid, by the columns of pageIndex.
    void FillRegisterRow(int pageIndex, int row);

    // Record identifier of CurrentGrid's current row: its tag minus
    // RowTagOffset; a row without a record gives a value <= 0.
    int currentRecordId() const;
    // The outage of the row after the current one, or of the row before it
    // when the current row is the last; 0 when there is none.
    int neighbourRecordId() const;
    // The row of CurrentGrid that shows the outage, or 0.
    int rowOfRecord(int recordId) const;

    // The drawing rule of every cell of the six grids.
    static void StringGrid1DrawCell(StringGrid& grid, QPainter& painter, int col, int row, const QRect& rect);
    void StringGrid1DblClick();

signals:
    // A double click on any grid (the main window runs its change command).
    void gridDoubleClicked();

private:
    struct Page {
        QWidget* sheet = nullptr;
        QWidget* titlePanel = nullptr;
        QLabel* title = nullptr;
        QWidget* gridPanel = nullptr;
        StringGrid* grid = nullptr;
        QLabel* bottom = nullptr;
        QLabel* oik = nullptr;
        QLabel* picture = nullptr;
    };
    Page buildPage(int species);
    int recordIdOfRow(int row) const;
    // Selects the row of the selection just read and brings it into view.
    void selectRememberedRow();

    std::array<Page, 6> pages_;
    int currentSpecies_ = 0;
    RegisterRowCellViews rowCells_;  // reused for every row written
};
