#pragma once
// A grid of text cells in the manner of the classic string grid: rows and
// columns addressed by number, row 0 a fixed header row, column 0 drawn as a
// fixed column, a tag per row, column widths and row heights set by the
// program, whole-row selection of one row or a range, no editing and no
// resizing or moving of columns by the user.
//
// It is a QTableView over StringGridModel.  Grid row 0 lives in the view's
// horizontal header (so it stays on top when the rows scroll); grid rows
// 1..rowCount()-1 are the model's rows 0..rowCount()-2.  Every cell, header
// cells included, is painted by one draw-cell hook, so that a single drawing
// rule covers fixed and ordinary cells.  Nothing is measured up front: a row
// grows only when the hook that draws it asks for it (setRowHeight).
//
// For filling many rows, wrap the changes in beginBulkUpdate/endBulkUpdate:
// the model then changes without per-row notifications and the view is
// rebuilt once at the end.

#include "platform/chunked_buffer.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <map>
#include <span>
#include <vector>

class StringGrid;

// Cells, row tags and row heights of a StringGrid.  Rows and columns here are
// grid coordinates (row 0 = header row); the Qt model interface exposes the
// rows from 1 on.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kDefaultRowHeight = 20;

    explicit StringGridModel(QObject* parent = nullptr);

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Grid coordinates.  Reading outside the grid gives empty values; writing
    // outside it is ignored.
    int gridRowCount() const { return static_cast<int>(tags_.size()); }
    void setGridRowCount(int count);  // at least 2: the header row and one row
    int gridColCount() const { return colCount_; }
    void setGridColCount(int count);  // at least 1
    QString cell(int col, int row) const;
    QStringView cellView(int col, int row) const;  // valid until the grid changes
    void setCell(int col, int row, const QString& text);
    void setRowCells(int row, const QStringList& cells);  // from column 0
    void setRowCellViews(int row, std::span<const QStringView> cells);
    void clearRow(int row);  // cells and tag
    int rowTag(int row) const;
    void setRowTag(int row, int tag);
    int rowHeight(int row) const;
    void setRowHeight(int row, int height);  // stored only; the grid applies it

    // While a bulk update runs no per-change notifications are sent; the end
    // resets the model once.  Calls nest.
    void beginBulkUpdate();
    void endBulkUpdate();
    bool inBulkUpdate() const { return bulkDepth_ > 0; }

signals:
    void headerRowChanged();

private:
    // The texts of all cells live in one chunked buffer; a cell holds where
    // its text starts and how long it is (an empty cell holds nothing).  A
    // changed cell gets its text appended anew; once the texts no longer in
    // use outweigh the rest, the buffer is rebuilt.  A page of many rows so
    // costs a few bytes per cell beyond its characters.
    struct CellText {
        std::uint32_t position = 0;
        std::uint32_t length = 0;
    };
    bool valid(int col, int row) const { return row >= 0 && row < gridRowCount() && col >= 0 && col < colCount_; }
    CellText& cellAt(int col, int row) { return cells_[std::size_t(row) * std::size_t(colCount_) + std::size_t(col)]; }
    const CellText& cellAt(int col, int row) const
    {
        return cells_[std::size_t(row) * std::size_t(colCount_) + std::size_t(col)];
    }
    void storeText(CellText& cell, QStringView text);
    void releaseText(CellText& cell);
    void compactTextsWhenWasteful();
    void cellChanged(int col, int row);

    std::vector<CellText> cells_;  // row after row, colCount_ cells each
    std::vector<int> tags_;
    std::vector<int> heights_;
    ChunkedBuffer<char16_t> texts_;
    std::size_t liveChars_ = 0;  // characters of texts_ that cells still use
    int colCount_ = 1;
    int bulkDepth_ = 0;
};

// Paints grid row 0 through the grid's draw-cell hook.
class StringGridHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit StringGridHeader(StringGrid* grid);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    // The header row is the grid's row 0: a double click on it is one on the grid.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    StringGrid* grid_;
};

// Paints the ordinary rows through the grid's draw-cell hook.
class StringGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit StringGridDelegate(StringGrid* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    StringGrid* grid_;
};

class StringGrid : public QTableView {
    Q_OBJECT

public:
    // Draws one cell: grid column and row (row 0 = header row) into rect,
    // which is the cell without its grid lines.
    using DrawCellHook = std::function<void(StringGrid& grid, QPainter& painter, int col, int row, const QRect& rect)>;

    explicit StringGrid(QWidget* parent = nullptr);

    StringGridModel& gridModel() { return model_; }
    const StringGridModel& gridModel() const { return model_; }

    int rowCount() const { return model_.gridRowCount(); }
    void setRowCount(int count);
    int colCount() const { return model_.gridColCount(); }
    void setColCount(int count);

    QString cell(int col, int row) const { return model_.cell(col, row); }
    void setCell(int col, int row, const QString& text) { model_.setCell(col, row, text); }
    void setRowCells(int row, const QStringList& cells) { model_.setRowCells(row, cells); }
    // The same from views, without a string per cell (for filling many rows).
    void setRowCellViews(int row, std::span<const QStringView> cells) { model_.setRowCellViews(row, cells); }
    int rowTag(int row) const { return model_.rowTag(row); }
    void setRowTag(int row, int tag) { model_.setRowTag(row, tag); }

    int colWidth(int col) const;
    void setColWidth(int col, int width);
    int rowHeight(int row) const { return model_.rowHeight(row); }
    void setRowHeight(int row, int height);

    // The current row (the one the commands act on); 1 when nothing is
    // current, 0 only in a grid without rows to select.
    int currentRow() const;
    // Selects rows top..bottom (whole rows) and makes top the current row.
    void selectRows(int top, int bottom);
    int selectionTop() const { return selectionTop_; }
    int selectionBottom() const { return selectionBottom_; }
    bool rowSelected(int row) const { return row >= selectionTop_ && row <= selectionBottom_ && row > 0; }

    // First visible row below the header, and how many rows from it fit
    // wholly into the visible area.
    int topRow() const;
    void setTopRow(int row);
    // Keeps the current row in view while painting grows the rows around it,
    // until the user scrolls or another position is set.
    void keepCurrentRowVisible();
    int visibleRowCount() const;

    void beginBulkUpdate();
    void endBulkUpdate();

    void setDrawCellHook(DrawCellHook hook) { hook_ = std::move(hook); }
    // Runs the hook (or the plain drawing when none is set) for one cell.
    void drawCell(QPainter& painter, int col, int row, const QRect& rect);
    // The plain drawing: white cell, or button face for the fixed ones, and
    // the text word-wrapped.
    static void drawPlainCell(StringGrid& grid, QPainter& painter, int col, int row, const QRect& rect);

signals:
    // A double click anywhere on the grid.
    void gridDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void applyRowHeight(int row);
    void applyAllRowHeights();
    void updateSelectionRange();
    void scheduleHeaderUpdate();

    StringGridModel model_;
    StringGridHeader* header_;
    StringGridDelegate* delegate_;
    DrawCellHook hook_;
    int selectionTop_ = 0;
    int selectionBottom_ = -1;
    // Widths set while a bulk update hides new columns from the header; they
    // are applied when the update ends.
    std::map<int, int> pendingColWidths_;
    int bulkTop_ = 0;
    int bulkBottom_ = 0;
    bool headerUpdatePending_ = false;
    bool keepCurrentVisible_ = false;
    bool keepVisiblePending_ = false;
    void scheduleKeepCurrentVisible();
};
