/*
 * Shows the history lines of one outage in a read-only table, one row per line, with the first
 * four columns bold on lines that start a version and the new value highlighted. A restore button
 * appears only when a restore action is given and there are lines. RestoreClick takes the seq of
 * the current row, refuses the newest version, asks for confirmation, calls the action and closes
 * on success. ShowOutageHistory reads the rows when history is present, opens the dialog modally
 * and reports whether a restore happened.
 */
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

TOutageHistoryDialog::TOutageHistoryDialog(int outageId, const std::vector<OutageHistoryLine>& lines, QWidget* parent,
                                           RestoreVersionAction restore)
    : QDialog(parent), lines_(lines), restore_(std::move(restore))
{
    setObjectName(QStringLiteral("OutageHistoryDialog"));
    setWindowTitle(QStringLiteral("История изменений записи %1").arg(outageId));
    auto* layout = new QVBoxLayout(this);
    // There are three captions: no lines at all, lines with a restore on offer, or lines shown
    // read-only.
    auto* caption = new QLabel(lines.empty() ? QStringLiteral("История этой записи не велась.")
                             : restore_ ? QStringLiteral("Версии записи, последняя сверху. Выберите строку версии, чтобы "
                                                         "восстановить запись в ней.")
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
            // On a line that starts a version, only the first four columns (when, who,
            // workstation, action) are bold.
            if (line.versionStart) {
                QFont font = item->font();
                font.setBold(column < 4);
                item->setFont(font);
            }
            // The Стало column is always highlighted, as the value that version set.
            if (column == 6) item->setBackground(kChangedValue);
            Table->setItem(row, column, item);
        }
    }
    Table->resizeColumnsToContents();
    Table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Table, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    // The restore button exists only with a restore action and at least one line; without it the
    // window can only be closed.
    if (restore_ && !lines.empty()) {
        RestoreButton = buttons->addButton(QStringLiteral("Восстановить эту версию"), QDialogButtonBox::ActionRole);
        RestoreButton->setObjectName(QStringLiteral("RestoreButton"));
        connect(RestoreButton, &QPushButton::clicked, this, &TOutageHistoryDialog::RestoreClick);
    }
    // The Close button has the reject role, so it and Esc both close the window without a restore.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(900, 480);
}

void TOutageHistoryDialog::RestoreClick()
{
    const QString caption = QStringLiteral("История изменений");
    const int row = Table->currentRow();
    // currentRow is -1 when no row is current, so this check covers a missing selection as well as
    // a dialog without a restore action.
    if (!restore_ || row < 0 || row >= int(lines_.size())) {
        dialogs().message(this, caption, QStringLiteral("Выберите в списке версию, которую нужно восстановить."),
                          MessageIcon::Information, MessageButton::Ok);
        return;
    }
    const qint64 seq = lines_[size_t(row)].seq;
    // Lines are newest first, so the first line's seq is the current version; comparing seq rather
    // than the row refuses every line of that version, not only the first.
    if (seq == lines_.front().seq) {
        dialogs().message(this, caption, QStringLiteral("Это текущая версия записи."), MessageIcon::Information,
                          MessageButton::Ok);
        return;
    }
    QString when;
    // Several lines can share a seq; the when in the question comes from the line that starts the
    // version, and stays empty if none does.
    for (const OutageHistoryLine& line : lines_)
        if (line.seq == seq && line.versionStart) when = line.when;
    const QString question =
        QStringLiteral("Восстановить запись в том виде, какой она была после изменения от %1?\nВосстановление будет записано в историю "
                       "как новое изменение записи.")
            .arg(when);
    // Any answer but Yes leaves the outage as it is.
    if (dialogs().message(this, caption, question, MessageIcon::Question, MessageButton::Yes | MessageButton::No) !=
        MessageButton::Yes)
        return;
    const RestoreResult result = restore_(seq);
    dialogs().message(this, caption, RestoreResultText(result),
                      result.restored() ? MessageIcon::Information : MessageIcon::Warning, MessageButton::Ok);
    // After a failed restore the window stays open for another choice.
    if (!result.restored()) return;
    Restored = true;
    accept();
}

bool ShowOutageHistory(QWidget* parent, TFOracleBase& base, int outageId, RestoreVersionAction restore)
{
    // A non-positive identifier shows nothing and reports no restore.
    if (outageId <= 0) return false;
    std::vector<HistoryRow> versions;
    try {
        // Without recorded history the list stays empty, and the dialog shows its no-history
        // caption.
        if (HistoryPresent(base.ADatabase)) {
            HistoryFilter filter;
            filter.outageId = outageId;
            versions = ReadHistory(base.ADatabase, filter);
        }
    } catch (const DbError& error) {
        // A failed read is reported with its statement text, and no dialog opens.
        ShowOraError(error.message(), error.statementText());
        return false;
    }
    TOutageHistoryDialog dialog(outageId, OutageHistoryLines(versions), parent, std::move(restore));
    dialogs().showModal(dialog);
    // True only when RestoreClick succeeded before the dialog closed.
    return dialog.Restored;
}
