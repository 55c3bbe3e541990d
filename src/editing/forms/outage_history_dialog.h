#pragma once
// "История изменений": the versions of one outage as the database recorded
// them (when, who, from which workstation, which fields from what to what),
// newest first; the changed values are highlighted.  Where a restore is
// offered (an administrator's window), a version picked in the list can be
// put back as a new change of the outage.

#include "editing/outage_history_lines.h"
#include "editing/restore_version.h"

#include <QDialog>
#include <functional>
#include <vector>

class QPushButton;
class QTableWidget;
class TFOracleBase;

// Puts the outage back as the version of the given history row.
using RestoreVersionAction = std::function<RestoreResult(qint64 seq)>;

class TOutageHistoryDialog : public QDialog {
    Q_OBJECT

public:
    TOutageHistoryDialog(int outageId, const std::vector<OutageHistoryLine>& lines, QWidget* parent = nullptr,
                         RestoreVersionAction restore = {});

    QTableWidget* Table = nullptr;
    QPushButton* RestoreButton = nullptr;  // only where a restore is offered
    bool Restored = false;                 // a version was put back

public slots:
    // Asks, restores the version of the selected line and says how it went;
    // a restore closes the window.
    void RestoreClick();

private:
    std::vector<OutageHistoryLine> lines_;
    RestoreVersionAction restore_;
};

// Reads the outage's history from the main server and shows it; a failed
// read is reported as every database failure is.  With restore, the window
// offers to put a version back; true when one was.
bool ShowOutageHistory(QWidget* parent, TFOracleBase& base, int outageId, RestoreVersionAction restore = {});
