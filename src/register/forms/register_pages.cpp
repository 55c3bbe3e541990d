#include "register/forms/register_pages.h"

#include "session/session_state.h"
#include "editing/work_record.h"
#include "platform/sql/fetch_progress.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/wrapped_text.h"
#include "register/forms/register_picture.h"
#include "register/forms/register_read_progress.h"
#include "register/outage_kinds.h"
#include "register/register_columns.h"
#include "register/register_reader.h"
#include "register/register_row.h"
#include "register/selection_statement.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif

static_assert(RegisterPages::RowTagOffset == ::RowTagOffset);

namespace {

QFont pageFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

}  // namespace

RegisterPages::RegisterPages(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("PageControl1"));
    for (int species = 0; species < kSpeciesCount; ++species) {
        pages_[species] = buildPage(species);
        addTab(pages_[species].sheet, PageCaption(species));
    }
    SetUpRegisterGrids();
}

RegisterPages::Page RegisterPages::buildPage(int species)
{
    const QString n = QString::number(species + 1);
    Page page;
    page.sheet = new QWidget;
    page.sheet->setObjectName(QStringLiteral("TabSheet") + n);
    page.sheet->setFont(pageFont());
    auto* column = new QVBoxLayout(page.sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Title panel with the bold title line in the species' colour.
    auto* titlePanel = new QFrame;
    titlePanel->setObjectName(QStringLiteral("PanelSh%1_2").arg(n));
    titlePanel->setFrameShape(QFrame::Box);
    titlePanel->setFrameShadow(QFrame::Plain);
    auto* titleRow = new QHBoxLayout(titlePanel);
    titleRow->setContentsMargins(6, 3, 6, 3);
    // A long group or RES name must not widen the window past the screen.
    page.title = new ElidedLabel(PageTitle(species));
    page.title->setObjectName(QStringLiteral("StaticText") + n);
    // The title carries typed group and RES names: never read them as markup.
    page.title->setTextFormat(Qt::PlainText);
    QFont bold = page.title->font();
    bold.setBold(true);
    page.title->setFont(bold);
    QPalette titlePalette = page.title->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(TitleColour(species)));
    page.title->setPalette(titlePalette);
    titleRow->addWidget(page.title, 1);
    page.titlePanel = titlePanel;
    column->addWidget(titlePanel);

    // Grid panel at the left, the picture centred in the space right of it.
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    page.gridPanel = new QWidget;
    page.gridPanel->setObjectName(QStringLiteral("PanelSh%1_1").arg(n));
    auto* gridLayout = new QVBoxLayout(page.gridPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    page.grid = new StringGrid;
    page.grid->setObjectName(QStringLiteral("StringGrid") + n);
    page.grid->setFont(pageFont());
    QPalette gridPalette = page.grid->palette();
    gridPalette.setColor(QPalette::Text, Qt::black);
    page.grid->setPalette(gridPalette);
    page.grid->setDrawCellHook(&RegisterPages::StringGrid1DrawCell);
    connect(page.grid, &StringGrid::gridDoubleClicked, this, &RegisterPages::StringGrid1DblClick);
    gridLayout->addWidget(page.grid);
    middle->addWidget(page.gridPanel);
    page.picture = new QLabel;
    page.picture->setObjectName(QStringLiteral("Image") + n);
    page.picture->setAlignment(Qt::AlignCenter);
    page.picture->setPixmap(RegisterPicture(species));
    page.picture->setMinimumWidth(0);
    page.picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    middle->addWidget(page.picture, 1);
    column->addLayout(middle, 1);

    // Bottom panel: the summary line centred, "ОИК  " at its right end.
    page.bottom = new QLabel;
    page.bottom->setObjectName(QStringLiteral("PanelSh%1Bottom").arg(n));
    page.bottom->setTextFormat(Qt::PlainText);
    page.bottom->setFrameShape(QFrame::Panel);
    page.bottom->setFrameShadow(QFrame::Sunken);
    page.bottom->setAlignment(Qt::AlignCenter);
    page.bottom->setFixedHeight(species < 3 ? 18 : 25);
    auto* bottomRow = new QHBoxLayout(page.bottom);
    bottomRow->setContentsMargins(0, 0, 2, 0);
    bottomRow->addStretch();
    page.oik = new QLabel(QStringLiteral("ОИК  "));
    page.oik->setObjectName(QStringLiteral("Label") + n);
    QFont oikFont(QStringLiteral("MS Sans Serif"));
    oikFont.setPixelSize(13);
    oikFont.setBold(true);
    page.oik->setFont(oikFont);
    QPalette oikPalette = page.oik->palette();
    oikPalette.setColor(QPalette::WindowText, Qt::blue);
    page.oik->setPalette(oikPalette);
    bottomRow->addWidget(page.oik);
    column->addWidget(page.bottom);
    return page;
}

void RegisterPages::SetUpRegisterGrids()
{
    for (int species = 0; species < kSpeciesCount; ++species) {
        StringGrid* g = pages_[species].grid;
        const auto& columns = RegisterColumns(species);
        g->setColCount(static_cast<int>(columns.size()));
        QStringList headers;
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            g->setColWidth(c, columns[c].width);
            headers << columns[c].header;
        }
        pages_[species].gridPanel->setFixedWidth(GridPanelWidth(species));
        g->setRowCells(0, headers);
    }
}

StringGrid* RegisterPages::grid(int species) const { return IsValidSpecies(species) ? pages_[species].grid : nullptr; }

QLabel* RegisterPages::titleLabel(int species) const
{
    return IsValidSpecies(species) ? pages_[species].title : nullptr;
}

QLabel* RegisterPages::bottomPanel(int species) const
{
    return IsValidSpecies(species) ? pages_[species].bottom : nullptr;
}

QWidget* RegisterPages::gridPanel(int species) const
{
    return IsValidSpecies(species) ? pages_[species].gridPanel : nullptr;
}

StringGrid* RegisterPages::CurrentGrid() const { return pages_[currentSpecies_].grid; }

int RegisterPages::currentSpecies() const { return currentSpecies_; }

void RegisterPages::setCurrentGrid(int species)
{
    if (IsValidSpecies(species)) currentSpecies_ = species;
}

void RegisterPages::RememberGridPosition()
{
    const StringGrid* g = CurrentGrid();
    SavedTopRow = g->topRow();
    SavedRow = g->currentRow();
    if (SavedTopRow == 0) SavedTopRow = 1;
    if (SavedRow == 0) SavedRow = 1;
    SavedRecordId = recordIdOfRow(SavedRow);
    SavedRecordOffset = SavedRow - SavedTopRow;
}

void RegisterPages::RememberSelectedRecord()
{
    RememberGridPosition();
    SavedRow = 0;
    SavedTopRow = 0;
}

void RegisterPages::SelectRegister(const SelectionInputs& inputs, TFOracleBase* base)
{
    const int species = inputs.species;
    if (!IsValidSpecies(species)) return;
    SelectionCaption = BuildSelectionCaption(inputs);
    const QStringList& titles = session().SpeciesTitles;
    const QString pageTitle = titles.size() == kSpeciesCount ? titles[species] : PageTitle(species);
    FillRegister(species, SelectionTitle(pageTitle, SelectionCaption, species, inputs.mode),
                 [&](Undersupply& record, const std::function<void(int)>& addRow) {
                     ReadRegister(inputs, base, record, addRow);
                 });
}

void RegisterPages::FillRegister(int species, const QString& title, const RowSource& source)
{
    if (!IsValidSpecies(species)) return;
    StringGrid* g = CurrentGrid();
    titleLabel(species)->setText(title);

    // Clear the grid down to the header and one empty row; the header row and
    // row 1 keep their heights, the rows added below start at the default.
    g->beginBulkUpdate();
    g->setRowCount(2);
    g->gridModel().clearRow(1);
    OutageCount = 0;
    UndersupplyTotal = 0;

    {
        // A long read shows how far it has come (see RegisterReadProgress).
        RegisterReadProgress progress(bottomPanel(species), window());
        const fetch_progress::Scope fetching([&progress](qint64 rows) { progress.rowsFetched(rows); });
        qint64 written = 0;
        source(WorkRecord, [&](int recordId) {
            AddRegisterRow(recordId, species);
            if (++written % 1024 == 0) progress.rowsWritten(written);
        });
    }

#ifdef __GLIBC__
    // The fetched rows went back to the allocator while the grid filled:
    // hand their pages back to the system, so reading a page again does not
    // leave the program larger than reading it once.
    malloc_trim(0);
#endif

    // Drop the empty row AddRegisterRow keeps at the end.
    if (g->rowCount() > 2) g->setRowCount(g->rowCount() - 1);
    g->endBulkUpdate();
    g->setTopRow(1);

    selectRememberedRow();
    g->viewport()->update();
    bottomPanel(species)->setText(BottomLineText(OutageCount, UndersupplyTotal));
}

void RegisterPages::selectRememberedRow()
{
    StringGrid* g = CurrentGrid();
    const int lastRow = g->rowCount() - 1;
    if (const int recordRow = rowOfRecord(SavedRecordId); recordRow > 0) {
        // The remembered outage is still shown: select it where it stands
        // now, as far below the first visible row as it was.
        const int offset = std::clamp(SavedRecordOffset, 0, std::max(0, g->visibleRowCount() - 1));
        SavedRow = recordRow;
        SavedTopRow = std::max(1, recordRow - offset);
        g->selectRows(SavedRow, SavedRow);
        g->setTopRow(SavedTopRow);
    } else {
        if (SavedRow == 0 || SavedRow > lastRow) SavedRow = lastRow;
        g->selectRows(SavedRow, SavedRow);
        if (SavedTopRow == 0 && g->rowCount() > g->visibleRowCount())
            SavedTopRow = g->rowCount() - g->visibleRowCount();
        if (SavedTopRow != 0 && SavedTopRow <= lastRow) g->setTopRow(SavedTopRow);
    }
    // The outage is remembered for one selection; later ones keep the row.
    SavedRecordId = 0;
    // The rows grow to their wrapped text only when painted, which pushes the
    // rows below them down: the selected row would slide out of view.
    g->keepCurrentRowVisible();
}

void RegisterPages::AddRegisterRow(int recordId, int pageIndex)
{
    StringGrid* g = CurrentGrid();
    const int n = g->rowCount();
    g->setRowCount(n + 1);
    FillRegisterRow(pageIndex, n - 1);
    g->setRowTag(n - 1, recordId + RowTagOffset);
    g->setCell(0, n - 1, QStringLiteral("#"));
}

void RegisterPages::FillRegisterRow(int pageIndex, int row)
{
    ++OutageCount;
    UndersupplyTotal += WorkRecord.PowerNotGiven;
    rowCells_.fill(WorkRecord, pageIndex);
    CurrentGrid()->setRowCellViews(row, rowCells_.cells());
}

int RegisterPages::currentRecordId() const
{
    const StringGrid* g = CurrentGrid();
    return g->rowTag(g->currentRow()) - RowTagOffset;
}

int RegisterPages::recordIdOfRow(int row) const
{
    const int id = CurrentGrid()->rowTag(row) - RowTagOffset;
    return id > 0 ? id : 0;
}

int RegisterPages::neighbourRecordId() const
{
    const int row = CurrentGrid()->currentRow();
    if (const int next = recordIdOfRow(row + 1); next > 0) return next;
    return row > 1 ? recordIdOfRow(row - 1) : 0;
}

int RegisterPages::rowOfRecord(int recordId) const
{
    if (recordId <= 0) return 0;
    const StringGrid* g = CurrentGrid();
    const int tag = recordId + RowTagOffset;
    for (int row = 1; row < g->rowCount(); ++row)
        if (g->rowTag(row) == tag) return row;
    return 0;
}

void RegisterPages::StringGrid1DrawCell(StringGrid& grid, QPainter& painter, int col, int row, const QRect& rect)
{
    // The header row text of column 5 of the first grid breaks with LF CR:
    // one line break.
    QString text = grid.cell(col, row);
    text.remove(QLatin1Char('\r'));

    Qt::Alignment horizontal = Qt::AlignLeft;
    if (row == 0 || col == 0) {
        painter.fillRect(rect, grid.palette().color(QPalette::Button));
        painter.setPen(Qt::black);
        horizontal = Qt::AlignHCenter;
    } else if (row >= grid.selectionTop() && row <= grid.selectionBottom()) {
        painter.fillRect(rect, grid.palette().color(QPalette::Highlight));
        painter.setPen(Qt::white);
    } else {
        // A silver strip along the bottom separates the rows.
        const int strip = std::min(5, rect.height());
        painter.fillRect(QRect(rect.left(), rect.bottom() - strip + 1, rect.width(), strip), QColor(192, 192, 192));
        painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), rect.height() - strip), Qt::white);
        painter.setPen(Qt::black);
    }
    QFont font = grid.font();
    font.setBold(false);
    painter.setFont(font);

    // Texts wrap between words; a name a little wider than its column is
    // drawn condensed rather than cut into pieces or losing its end.
    const QRect drawn = DrawWrappedText(painter, rect, horizontal, text);
    const int textHeight = text.isEmpty() ? 0 : drawn.height();
    if (grid.rowHeight(row) < textHeight) grid.setRowHeight(row, textHeight + (row == 0 ? 5 : 20));
}

void RegisterPages::StringGrid1DblClick() { emit gridDoubleClicked(); }
