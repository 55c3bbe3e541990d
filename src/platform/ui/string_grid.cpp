/*
 * Holds a grid of texts whose grid row 0 is drawn by the horizontal header and whose grid rows
 * from 1 on are the view's model rows, so model row r is grid row r+1 throughout. The model keeps
 * each cell as a position and length in one shared char16_t buffer, appends on every write and
 * rebuilds the buffer when dead text outweighs live text. StringGrid owns the model, a header and
 * a delegate, and both send painting to drawCell. A bulk update wraps changes in a single model
 * reset and defers column widths, row heights and selection until the outermost end.
 */
#include "platform/ui/string_grid.h"

#include <utility>

#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

// ---------------------------------------------------------------------------
// StringGridModel

StringGridModel::StringGridModel(QObject* parent) : QAbstractTableModel(parent)
{
    // A new grid has 2 columns and 2 grid rows, the header and one data row, giving 4 empty cells.
    colCount_ = 2;
    tags_.assign(2, 0);
    heights_.assign(2, kDefaultRowHeight);
    cells_.resize(4);
}

int StringGridModel::rowCount(const QModelIndex& parent) const
{
    // The header row is not a model row: 5 grid rows give 4 model rows.
    return parent.isValid() ? 0 : std::max(0, gridRowCount() - 1);
}

int StringGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount_; }

QVariant StringGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this) return {};
    const int row = index.row() + 1;
    if (!valid(index.column(), row)) return {};
    switch (role) {
        case Qt::DisplayRole:
            return cell(index.column(), row);
        case Qt::UserRole:
            // The tag belongs to the whole row, so every column of a row returns the same value.
            return tags_[row];
        default:
            return {};
    }
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= colCount_) return {};
        // Horizontal header texts are the cells of grid row 0.
        return cell(section, 0);
    }
    if (section < 0 || section >= rowCount()) return {};
    // Row labels are 1-based, matching grid row numbers.
    return section + 1;
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void StringGridModel::setGridRowCount(int count)
{
    // At least the header row and one data row are kept, so this never leaves the model with no
    // rows.
    count = std::max(2, count);
    const int old = gridRowCount();
    if (count == old) return;
    const bool notify = !inBulkUpdate();
    // Cells are stored row by row, colCount_ per row: the cell at (col, row) sits at row *
    // colCount_ + col.
    const std::size_t cellCount = std::size_t(count) * std::size_t(colCount_);
    if (count > old) {
        // Grid rows old to count-1 are model rows old-1 to count-2; growing from 3 to 5 grid rows
        // inserts model rows 2 and 3.
        if (notify) beginInsertRows(QModelIndex(), old - 1, count - 2);
        tags_.resize(count, 0);
        heights_.resize(count, kDefaultRowHeight);
        cells_.resize(cellCount);
        if (notify) endInsertRows();
    } else {
        if (notify) beginRemoveRows(QModelIndex(), count - 1, old - 2);
        // Cells past the new end give back their length to liveChars_ before the vector shrinks,
        // so liveChars_ keeps counting only text still in use.
        for (std::size_t i = cellCount; i < cells_.size(); ++i) releaseText(cells_[i]);
        tags_.resize(count);
        heights_.resize(count);
        cells_.resize(cellCount);
        compactTextsWhenWasteful();
        if (notify) endRemoveRows();
    }
}

void StringGridModel::setGridColCount(int count)
{
    count = std::max(1, count);
    const int old = colCount_;
    if (count == old) return;
    const bool notify = !inBulkUpdate();
    if (count > old) {
        if (notify) beginInsertColumns(QModelIndex(), old, count - 1);
    } else {
        if (notify) beginRemoveColumns(QModelIndex(), count, old - 1);
    }
    // A new column count shifts every cell's index, so the cells are copied into a fresh vector;
    // each row keeps its first min(old, count) columns and releases the rest, while kept cells
    // keep their positions in the buffer.
    std::vector<CellText> cells(std::size_t(gridRowCount()) * std::size_t(count));
    for (int row = 0; row < gridRowCount(); ++row) {
        for (int col = 0; col < old; ++col) {
            CellText& from = cells_[std::size_t(row) * std::size_t(old) + std::size_t(col)];
            if (col < count)
                cells[std::size_t(row) * std::size_t(count) + std::size_t(col)] = from;
            else
                releaseText(from);
        }
    }
    cells_ = std::move(cells);
    colCount_ = count;
    compactTextsWhenWasteful();
    if (notify) {
        if (count > old)
            endInsertColumns();
        else
            endRemoveColumns();
    }
}

void StringGridModel::storeText(CellText& cell, QStringView text)
{
    // The old text is only forgotten: its characters stay in texts_ as dead text until the next
    // compaction.
    releaseText(cell);
    // Empty text leaves the cell at length 0, which every reader takes as empty without touching
    // the buffer.
    if (text.isEmpty()) return;
    cell.length = static_cast<std::uint32_t>(text.size());
    // The text is copied to the end of the buffer and the cell records where its copy starts.
    cell.position = static_cast<std::uint32_t>(texts_.append(text.utf16(), std::size_t(text.size())));
    liveChars_ += cell.length;
}

void StringGridModel::releaseText(CellText& cell)
{
    liveChars_ -= cell.length;
    cell = {};
}

void StringGridModel::compactTextsWhenWasteful()
{
    // Positions are 32 bits: rebuild long before they could run out, and
    // whenever most of the buffer is text no cell uses any more.
    const std::size_t held = texts_.size();
    // With B being kFirstBlock and 1000 live characters, the buffer is rebuilt once it holds more
    // than 2000 + B characters; at 2^31 characters it is rebuilt however little is wasted.
    const bool wasteful = held > 2 * liveChars_ + ChunkedBuffer<char16_t>::kFirstBlock;
    if (!wasteful && held < (std::size_t(1) << 31)) return;
    ChunkedBuffer<char16_t> kept;
    // Only cells holding text are copied, each to a new position in the fresh buffer, which drops
    // all dead text.
    for (CellText& cell : cells_) {
        if (cell.length == 0) continue;
        cell.position = static_cast<std::uint32_t>(kept.append(texts_.at(cell.position), cell.length));
    }
    texts_ = std::move(kept);
}

QString StringGridModel::cell(int col, int row) const { return cellView(col, row).toString(); }

QStringView StringGridModel::cellView(int col, int row) const
{
    if (!valid(col, row)) return {};
    const CellText& text = cellAt(col, row);
    if (text.length == 0) return {};
    // The view points into texts_, and a compaction replaces that buffer, so it must not be kept
    // across a write to the grid.
    return QStringView(texts_.at(text.position), qsizetype(text.length));
}

void StringGridModel::setCell(int col, int row, const QString& text)
{
    if (!valid(col, row)) return;
    storeText(cellAt(col, row), text);
    compactTextsWhenWasteful();
    cellChanged(col, row);
}

void StringGridModel::setRowCells(int row, const QStringList& cells)
{
    // The views borrow the list's strings, which live until the call returns.
    std::vector<QStringView> views(cells.begin(), cells.end());
    setRowCellViews(row, views);
}

void StringGridModel::setRowCellViews(int row, std::span<const QStringView> cells)
{
    if (row < 0 || row >= gridRowCount()) return;
    // Texts beyond the column count are dropped; with fewer texts than columns the remaining cells
    // keep what they held.
    const int n = std::min<int>(colCount_, static_cast<int>(cells.size()));
    for (int c = 0; c < n; ++c) storeText(cellAt(c, row), cells[size_t(c)]);
    // Compaction is skipped inside a bulk update and left to a later write.
    if (!inBulkUpdate()) compactTextsWhenWasteful();
    if (inBulkUpdate() || n == 0) return;
    // Changes to the header row raise headerRowChanged, which makes the grid schedule a header
    // layout.
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, 0, n - 1);
        emit headerRowChanged();
    } else {
        emit dataChanged(index(row - 1, 0), index(row - 1, n - 1), {Qt::DisplayRole});
    }
}

void StringGridModel::clearRow(int row)
{
    if (row < 0 || row >= gridRowCount()) return;
    for (int c = 0; c < colCount_; ++c) releaseText(cellAt(c, row));
    // Clearing a row also resets its tag to 0.
    tags_[row] = 0;
    if (inBulkUpdate()) return;
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, 0, colCount_ - 1);
        emit headerRowChanged();
    } else {
        emit dataChanged(index(row - 1, 0), index(row - 1, colCount_ - 1), {Qt::DisplayRole, Qt::UserRole});
    }
}

int StringGridModel::rowTag(int row) const
{
    if (row < 0 || row >= gridRowCount()) return 0;
    return tags_[row];
}

void StringGridModel::setRowTag(int row, int tag)
{
    if (row < 0 || row >= gridRowCount()) return;
    tags_[row] = tag;
    // The header row has no model index, so setting its tag emits nothing.
    if (!inBulkUpdate() && row > 0) emit dataChanged(index(row - 1, 0), index(row - 1, colCount_ - 1), {Qt::UserRole});
}

int StringGridModel::rowHeight(int row) const
{
    if (row < 0 || row >= gridRowCount()) return 0;
    return heights_[row];
}

void StringGridModel::setRowHeight(int row, int height)
{
    if (row < 0 || row >= gridRowCount()) return;
    // Stored heights are at least 1 pixel.
    heights_[row] = std::max(1, height);
}

void StringGridModel::beginBulkUpdate()
{
    // Only the outermost begin starts a model reset; nested calls just raise the depth.
    if (bulkDepth_++ == 0) beginResetModel();
}

void StringGridModel::endBulkUpdate()
{
    // An end without a matching begin does nothing.
    if (bulkDepth_ == 0) return;
    if (--bulkDepth_ == 0) {
        endResetModel();
        // The header row may have changed during the reset too, so the header is laid out again.
        emit headerRowChanged();
    }
}

void StringGridModel::cellChanged(int col, int row)
{
    if (inBulkUpdate()) return;
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, col, col);
        emit headerRowChanged();
    } else {
        const QModelIndex at = index(row - 1, col);
        emit dataChanged(at, at, {Qt::DisplayRole});
    }
}

// ---------------------------------------------------------------------------
// Header row and delegate

StringGridHeader::StringGridHeader(StringGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}

// The header's height is grid row 0's stored height, and its width is the total length of its
// sections.
QSize StringGridHeader::sizeHint() const { return QSize(length(), grid_->rowHeight(0)); }

void StringGridHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    QHeaderView::mouseDoubleClickEvent(event);
    emit grid_->gridDoubleClicked();
}

void StringGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid()) return;
    painter->save();
    // The header row gets the same grid lines as the rows below it.
    const QRect cellRect = rect.adjusted(0, 0, -1, -1);
    grid_->drawCell(*painter, logicalIndex, 0, cellRect);
    painter->restore();
    painter->save();
    painter->setPen(grid_->palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

StringGridDelegate::StringGridDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

void StringGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    grid_->drawCell(*painter, index.column(), index.row() + 1, option.rect);
    painter->restore();
}

QSize StringGridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The delegate reports the grid's stored column width and row height, so the view sizes cells
    // from them and not from their texts.
    return QSize(grid_->colWidth(index.column()), grid_->rowHeight(index.row() + 1));
}

// ---------------------------------------------------------------------------
// StringGrid

StringGrid::StringGrid(QWidget* parent)
    : QTableView(parent), header_(new StringGridHeader(this)), delegate_(new StringGridDelegate(this))
{
    setHorizontalHeader(header_);
    setModel(&model_);
    setItemDelegate(delegate_);

    // Fixed sections change size only through setColWidth and setRowHeight, never by dragging.
    header_->setSectionResizeMode(QHeaderView::Fixed);
    header_->setSectionsMovable(false);
    header_->setSectionsClickable(false);
    header_->setHighlightSections(false);
    header_->setStretchLastSection(false);
    header_->setMinimumSectionSize(1);
    // New columns start 64 pixels wide.
    header_->setDefaultSectionSize(64);

    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(StringGridModel::kDefaultRowHeight);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Selection covers whole rows in one contiguous block.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(true);
    setWordWrap(true);
    setCornerButtonEnabled(false);

    // Keeps selectionTop_ and selectionBottom_ in step with every change of the view's selection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateSelectionRange(); });
    // Once the user scrolls, the view stays where the user put it.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { keepCurrentVisible_ = false; });
    connect(&model_, &StringGridModel::headerRowChanged, this, [this] { scheduleHeaderUpdate(); });
}

void StringGrid::setRowCount(int count)
{
    const int old = rowCount();
    model_.setGridRowCount(count);
    // Inside a bulk update the new rows get their heights from endBulkUpdate.
    if (model_.inBulkUpdate()) return;
    // Only rows added by this call get their stored height applied; rows already there keep
    // theirs.
    for (int r = old; r < rowCount(); ++r) applyRowHeight(r);
}

void StringGrid::setColCount(int count) { model_.setGridColCount(count); }

int StringGrid::colWidth(int col) const
{
    if (col < 0 || col >= colCount()) return 0;
    const auto pending = pendingColWidths_.find(col);
    // A width set during a bulk update is reported before the header has it.
    if (pending != pendingColWidths_.end()) return pending->second;
    return header_->sectionSize(col);
}

void StringGrid::setColWidth(int col, int width)
{
    if (col < 0 || col >= colCount()) return;
    if (model_.inBulkUpdate()) {
        pendingColWidths_[col] = std::max(0, width);
        return;
    }
    header_->resizeSection(col, std::max(0, width));
}

void StringGrid::setRowHeight(int row, int height)
{
    if (row < 0 || row >= rowCount()) return;
    model_.setRowHeight(row, height);
    // Row 0 is the header: its new height reaches the view through the header's sizeHint on the
    // next header layout.
    if (row == 0)
        scheduleHeaderUpdate();
    else if (!model_.inBulkUpdate())
        applyRowHeight(row);
}

void StringGrid::applyRowHeight(int row)
{
    // Grid row 0 has no vertical section; grid row r is section r-1.
    if (row < 1 || row >= rowCount()) return;
    const int height = model_.rowHeight(row);
    if (verticalHeader()->sectionSize(row - 1) != height) {
        verticalHeader()->resizeSection(row - 1, height);
        // A height change can push the current row out of view, so it is scrolled back unless the
        // user has scrolled since keepCurrentRowVisible.
        if (keepCurrentVisible_) scheduleKeepCurrentVisible();
    }
}

void StringGrid::keepCurrentRowVisible()
{
    keepCurrentVisible_ = true;
    scheduleKeepCurrentVisible();
}

void StringGrid::scheduleKeepCurrentVisible()
{
    // Many height changes in one pass queue only one scroll.
    if (keepVisiblePending_) return;
    keepVisiblePending_ = true;
    // Rows grow while they are painted, which pushes the rows below them
    // down; scroll again once the painting is over.  Heights only grow, so
    // this settles when every row in view has reached its height.
    QMetaObject::invokeMethod(
        this,
        [this] {
            keepVisiblePending_ = false;
            // A user scroll or setTopRow may have cleared the flag while the call waited, and then
            // nothing scrolls.
            if (!keepCurrentVisible_ || !currentIndex().isValid()) return;
            scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
        },
        Qt::QueuedConnection);
}

void StringGrid::applyAllRowHeights()
{
    for (int r = 1; r < rowCount(); ++r) applyRowHeight(r);
}

int StringGrid::currentRow() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid()) return current.row() + 1;
    // Without a current index the result is the first data row, or 0 when the grid has only its
    // header row.
    return rowCount() > 1 ? 1 : 0;
}

void StringGrid::selectRows(int top, int bottom)
{
    // last is the last grid row; when there is no data row nothing is selected.
    const int last = rowCount() - 1;
    if (last < 1) return;
    if (top > bottom) std::swap(top, bottom);
    // Both ends are clamped to the data rows: selectRows(0, 99) on 10 grid rows selects rows 1 to
    // 9.
    top = std::clamp(top, 1, last);
    bottom = std::clamp(bottom, 1, last);
    // The current cell goes to column 1 when there is one, keeping it off the fixed column 0; the
    // selection itself still spans every column.
    const int firstCol = colCount() > 1 ? 1 : 0;
    selectionModel()->setCurrentIndex(model_.index(top - 1, firstCol), QItemSelectionModel::NoUpdate);
    const QItemSelection rows(model_.index(top - 1, 0), model_.index(bottom - 1, colCount() - 1));
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    updateSelectionRange();
}

void StringGrid::updateSelectionRange()
{
    int top = 0;
    // top 0 with bottom -1 means no selection, which the loop detects as bottom < top.
    int bottom = -1;
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid()) continue;
        // The result is the span of all ranges in grid rows: model rows 2–3 and 6 give rows 3 to
        // 7.
        const int rangeTop = range.top() + 1;
        const int rangeBottom = range.bottom() + 1;
        if (bottom < top) {
            top = rangeTop;
            bottom = rangeBottom;
        } else {
            top = std::min(top, rangeTop);
            bottom = std::max(bottom, rangeBottom);
        }
    }
    selectionTop_ = top;
    selectionBottom_ = bottom;
}

int StringGrid::topRow() const
{
    const QHeaderView* rows = verticalHeader();
    int visual = rows->visualIndexAt(0);
    // No row at the top pixel, as in an empty view, gives row 1.
    if (visual < 0) return 1;
    // Scrolled to the end, the view aligns the last row with its bottom edge
    // and the row at the top may be cut: the first whole row counts.
    if (rows->sectionViewportPosition(rows->logicalIndex(visual)) < 0 && visual + 1 < rows->count()) ++visual;
    return visual + 1;
}

void StringGrid::setTopRow(int row)
{
    // An explicit scroll position stops the current row from being kept in view.
    keepCurrentVisible_ = false;
    if (rowCount() < 2) return;
    row = std::clamp(row, 1, rowCount() - 1);
    // Pending row layout is done first, so the scroll bar's range covers the target row before its
    // value is set.
    executeDelayedItemsLayout();
    updateGeometries();
    // With per-item scrolling the scroll bar's value is the index of the top model row, so grid
    // row r is value r-1.
    verticalScrollBar()->setValue(row - 1);
}

int StringGrid::visibleRowCount() const
{
    const int available = viewport()->height();
    const int top = topRow();
    // Counting starts where the top row begins; a row only partly in view at the bottom is not
    // counted.
    int used = top < rowCount() ? std::max(0, verticalHeader()->sectionViewportPosition(top - 1)) : 0;
    int count = 0;
    for (int r = top; r < rowCount(); ++r) {
        used += rowHeight(r);
        if (used > available) break;
        ++count;
    }
    return count;
}

void StringGrid::beginBulkUpdate()
{
    if (!model_.inBulkUpdate()) {
        // The selection is saved only at the outermost begin, because the model reset it starts
        // clears the view's selection.
        bulkTop_ = selectionTop_;
        bulkBottom_ = selectionBottom_;
    }
    model_.beginBulkUpdate();
}

void StringGrid::endBulkUpdate()
{
    if (!model_.inBulkUpdate()) return;
    model_.endBulkUpdate();
    if (model_.inBulkUpdate()) return;
    // std::exchange empties pendingColWidths_ before the loop, so colWidth reads from the header
    // again; widths of columns removed during the update are dropped.
    for (const auto& [col, width] : std::exchange(pendingColWidths_, {}))
        if (col < colCount()) header_->resizeSection(col, width);
    // Row heights stored during the update reach the view only here.
    applyAllRowHeights();
    // The rows selected before the update are selected again, clamped to the rows present now.
    if (bulkTop_ >= 1 && bulkBottom_ >= bulkTop_) selectRows(bulkTop_, bulkBottom_);
    // When nothing was selected before, this records the empty selection left by the reset.
    updateSelectionRange();
}

void StringGrid::scheduleHeaderUpdate()
{
    if (headerUpdatePending_) return;
    headerUpdatePending_ = true;
    // The header row may grow while it is being painted: adjust the layout
    // once the painting is over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            headerUpdatePending_ = false;
            header_->updateGeometry();
            updateGeometries();
            header_->viewport()->update();
            viewport()->update();
        },
        Qt::QueuedConnection);
}

void StringGrid::drawCell(QPainter& painter, int col, int row, const QRect& rect)
{
    // A hook replaces the whole drawing of the cell, background included.
    if (hook_)
        hook_(*this, painter, col, row, rect);
    else
        drawPlainCell(*this, painter, col, row, rect);
}

void StringGrid::drawPlainCell(StringGrid& grid, QPainter& painter, int col, int row, const QRect& rect)
{
    // Row 0 and column 0 are fixed cells, painted in the button colour and never highlighted.
    const bool fixed = row == 0 || col == 0;
    const QPalette& palette = grid.palette();
    painter.fillRect(rect, fixed                   ? palette.color(QPalette::Button)
                           : grid.rowSelected(row) ? palette.color(QPalette::Highlight)
                                                   : palette.color(QPalette::Base));
    painter.setPen(grid.rowSelected(row) && !fixed ? palette.color(QPalette::HighlightedText)
                                                   : palette.color(QPalette::Text));
    QString text = grid.cell(col, row);
    // Carriage returns are removed, so a text with \r\n line ends breaks once per line.
    text.remove(QLatin1Char('\r'));
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // A double click on a body cell emits the same signal as one on the header row.
    emit gridDoubleClicked();
}
