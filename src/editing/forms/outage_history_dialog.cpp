#include "editing/forms/outage_history_dialog.h"

#include "db/ora_message.h"
#include "db/oracle_base.h"
#include "platform/sql/db_error.h"
#include "platform/ui/dialog_service.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QColor kChangedValue(255, 255, 160);  // the value a version set

}  // namespace

TOutageHistoryDialog::TOutageHistoryDialog(int outageId, const std::vector<OutageHistoryLine>& lines, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OutageHistoryDialog"));
    setWindowTitle(QStringLiteral("История изменений записи %1").arg(outageId));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(lines.empty() ? QStringLiteral("История этой записи не велась.")
                                             : QStringLiteral("Версии записи, последняя сверху. Только для чтения."),
                               this);
    layout->addWidget(caption);

    Table = new QTableWidget(int(lines.size()), 7, this);
    Table->setObjectName(QStringLiteral("HistoryTable"));
    Table->setHorizontalHeaderLabels({QStringLiteral("Когда"), QStringLiteral("Кто"), QStringLiteral("Рабочее место"),
                                      QStringLiteral("Действие"), QStringLiteral("Поле"), QStringLiteral("Было"),
                                      QStringLiteral("Стало")});
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->verticalHeader()->hide();
    for (int row = 0; row < int(lines.size()); ++row) {
        const OutageHistoryLine& line = lines[size_t(row)];
        const QStringList texts = {line.when,  line.who,     line.workstation, line.action,
                                   line.field, line.oldText, line.newText};
        for (int column = 0; column < texts.size(); ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            if (line.versionStart) {
                QFont font = item->font();
                font.setBold(column < 4);
                item->setFont(font);
            }
            if (column == 6) item->setBackground(kChangedValue);
            Table->setItem(row, column, item);
        }
    }
    Table->resizeColumnsToContents();
    Table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Table, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(900, 480);
}

void ShowOutageHistory(QWidget* parent, TFOracleBase& base, int outageId)
{
    if (outageId <= 0) return;
    std::vector<HistoryRow> versions;
    try {
        if (HistoryPresent(base.ADatabase)) {
            HistoryFilter filter;
            filter.outageId = outageId;
            versions = ReadHistory(base.ADatabase, filter);
        }
    } catch (const DbError& error) {
        ShowOraError(error.message(), error.statementText());
        return;
    }
    TOutageHistoryDialog dialog(outageId, OutageHistoryLines(versions), parent);
    dialogs().showModal(dialog);
}
