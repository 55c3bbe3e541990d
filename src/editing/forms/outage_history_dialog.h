#pragma once
// "История изменений": the versions of one outage as the database recorded
// them (when, who, from which workstation, which fields from what to what),
// newest first, read-only; the changed values are highlighted.

#include "editing/outage_history_lines.h"

#include <QDialog>
#include <vector>

class QTableWidget;
class TFOracleBase;

class TOutageHistoryDialog : public QDialog {
    Q_OBJECT

public:
    TOutageHistoryDialog(int outageId, const std::vector<OutageHistoryLine>& lines, QWidget* parent = nullptr);

    QTableWidget* Table = nullptr;
};

// Reads the outage's history from the main server and shows it; a failed
// read is reported as every database failure is.
void ShowOutageHistory(QWidget* parent, TFOracleBase& base, int outageId);
