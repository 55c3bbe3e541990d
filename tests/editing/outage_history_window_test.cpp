// "История изменений" of the selected outage: its versions newest first, each
// with its time, author and workstation, and the fields it changed old -> new.
#include "editing/editing_fixture.h"
#include "editing/forms/outage_history_dialog.h"
#include "editing/save_outage.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/history_author.h"
#include "support/scripted_dialogs.h"

#include <QTableWidget>

namespace {

class OutageHistoryWindowTest : public EditingDatabaseTest {};

QString cell(QTableWidget& table, int row, int column)
{
    const QTableWidgetItem* item = table.item(row, column);
    return item ? item->text() : QString();
}

TEST_P(OutageHistoryWindowTest, ListsTheVersionsOfTwoWorkstationsNewestFirst)
{
    const std::unique_ptr<TFOracleBase> other = database->newModule();
    // What the log-on names on each workstation.
    SetHistoryAuthor(module->ADatabase, QStringLiteral("IVANOV"), QStringLiteral("DISP-1"));
    SetHistoryAuthor(other->ADatabase, QStringLiteral("PETROV"), QStringLiteral("DISP-2"));

    Undersupply record;
    record.Species = 0;
    record.DateOff = at(2024, 3, 10);
    record.PodstText = QStringLiteral("ПС Южная#");
    record.ReasonText = QStringLiteral("Гроза#");
    record.PowerNotGiven = 1.5;
    const SaveOutageResult saved = SaveOutage(0, record, {}, module.get());
    ASSERT_EQ(saved.status, SaveStatus::Saved);
    DbStatement change(&other->ADatabase);
    change.setSql(QStringLiteral("UPDATE KESTRUNS SET REASON = 'Ветер#25 м/с#', POWER_NOT_GIVE = 2.5 WHERE ID_KESTRUNS = %1")
                      .arg(saved.id));
    change.execute();
    other->ADatabase.commit();

    // PostgreSQL names the server's session user (here the one account both
    // workstations log on with); SQLite the user the program logged on.
    const bool postgres = GetParam() == Backend::Postgres;
    const QString ivanov = postgres ? database->db().user() : QStringLiteral("IVANOV");
    const QString petrov = postgres ? database->db().user() : QStringLiteral("PETROV");

    ScriptedDialogs dialogs;
    bool shown = false;
    dialogs->expectModal(QStringLiteral("OutageHistoryDialog"), [&](QDialog& dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("История изменений записи %1").arg(saved.id));
        QTableWidget& table = *dialog.findChild<QTableWidget*>(QStringLiteral("HistoryTable"));
        EXPECT_EQ(cell(table, 0, 1), petrov);
        // PostgreSQL adds the address it saw the workstation come from.
        EXPECT_TRUE(cell(table, 0, 2).startsWith(QStringLiteral("DISP-2"))) << cell(table, 0, 2).toStdString();
        EXPECT_EQ(cell(table, 0, 3), QStringLiteral("Изменение"));
        EXPECT_EQ(cell(table, 0, 4), QStringLiteral("Причина"));
        // Texts as the register shows them: their stored line breaks as blanks.
        EXPECT_EQ(cell(table, 0, 5), QStringLiteral("Гроза"));
        EXPECT_EQ(cell(table, 0, 6), QStringLiteral("Ветер 25 м/с"));
        EXPECT_EQ(cell(table, 1, 4), QStringLiteral("Недоотпуск"));
        EXPECT_EQ(cell(table, 1, 5), QStringLiteral("1,5"));
        EXPECT_EQ(cell(table, 1, 6), QStringLiteral("2,5"));
        EXPECT_TRUE(cell(table, 1, 1).isEmpty());  // the same version
        EXPECT_EQ(cell(table, 2, 1), ivanov);
        EXPECT_TRUE(cell(table, 2, 2).startsWith(QStringLiteral("DISP-1"))) << cell(table, 2, 2).toStdString();
        EXPECT_EQ(cell(table, 2, 3), QStringLiteral("Добавление"));
        EXPECT_TRUE(table.item(0, 1)->font().bold());
        EXPECT_NE(table.item(0, 6)->background(), table.item(0, 5)->background());  // the new value stands out
        return int(QDialog::Rejected);
    });
    ShowOutageHistory(nullptr, *module, saved.id);
    EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(Backends, OutageHistoryWindowTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
