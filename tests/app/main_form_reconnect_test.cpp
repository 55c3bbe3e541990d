// The main window on one PostgreSQL server without auto-connect, as a user
// meets a server that goes away and comes back: «Выборка общая» while the
// server is stopped says once that there is no connection, and so does the
// status line; after the start the next press reads the register, and the
// status line is gone.

#include "app/forms/main_form.h"
#include "session/session_state.h"
#include "db/forms/error_ora_form.h"
#include "db/ora_message.h"
#include "db/oracle_base.h"
#include "platform/password_hash.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"
#include "support/private_cluster.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDialog>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The program name is written into QVL_PROGRAMMEXE with ID 7 and is also passed as
// env.programExeName. The log-on can only match the demo user's program and group rows through
// this shared name.
const QString kProgram = QStringLiteral("OUTAGE-REGISTER");

// Connects to the private cluster as the cluster user and creates the schema. It then inserts one
// user, 'demo', with a hashed password, one group for program 7, and two KESTRUNS rows of species
// 0. These two rows are what the first selection must show.
void fillRegister(const QString& connectId)
{
    DbSession session;
    session.setLogon(connectId, TestDatabase::clusterUser(), {});
    session.logOn();
    createSchema(session);
    // The user, program-for-user and group-for-user rows reuse ID 7 of the program row and ID 1 of
    // the group row, so all of them must stay consistent if any ID changes.
    const QStringList statements{
        QStringLiteral("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 0, 0)"),
        QStringLiteral("INSERT INTO QVL_PROGRAMMEXE (ID_PROGRAMMEXE, PRNAME) VALUES (7, '%1')").arg(kProgram),
        QStringLiteral("INSERT INTO QVL_GROUP_FOR_PROG (ID_GROUP, ID_PROGRAMM, GROUP_NAME) VALUES (1, 7, 'Диспетчер')"),
        QStringLiteral("INSERT INTO QVL_USER_PSW (TABNUM, NAME, PWD, IPADR, WENABLED, ALLNAME) "
                       "VALUES (1, 'demo', '%1', NULL, 'T', 'Демо Пользователь')")
            .arg(HashPassword(QStringLiteral("demo"))),
        QStringLiteral("INSERT INTO QVL_PROG_FOR_USER (TABNUM, ID_PROGRAMM) VALUES (1, 7)"),
        QStringLiteral("INSERT INTO QVL_GROUP_FOR_USER (TABNUM, ID_PROGRAMM, ID_GROUP) VALUES (1, 7, 1)"),
        QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, DATE_TIME_OFF, NAME_PODST, DEL_PROP) "
                       "VALUES (1, 0, TO_DATE('10-03-2025 10:00', 'DD-MM-YYYY hh24:mi'), 'ПС Лесная#', 0)"),
        QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, DATE_TIME_OFF, NAME_PODST, DEL_PROP) "
                       "VALUES (2, 0, TO_DATE('11-03-2025 10:00', 'DD-MM-YYYY hh24:mi'), 'ПС Речная#', 0)"),
    };
    // Every statement gets its own DbStatement on the same session. Nothing is committed until the
    // single commit after the loop.
    for (const QString& sql : statements) {
        DbStatement statement(&session);
        statement.setSql(sql);
        statement.execute();
    }
    // The form logs on with its own session and sees only committed rows, so without this commit
    // it would read an empty register.
    session.commit();
}

// Stops the server between presses and starts it again, checking the dialog, the status line and
// the grid at each stage.
TEST(MainFormReconnect, SelectionAfterTheServerWasAwayReadsTheRegister)
{
    // Without a configured server the test is skipped instead of failed.
    if (!TestDatabase::postgresAvailable()) GTEST_SKIP() << "no PostgreSQL configured (OUTAGE_PG_MAIN)";
    PrivateCluster cluster;
    // Any later step depends on the cluster, so a failed start ends the test here.
    ASSERT_TRUE(cluster.ok());
    fillRegister(cluster.connectId());
    QTemporaryDir folder;
    {
        // The settings file names the cluster as SERVER_NAME and sets AutoConnect=0. With no timer
        // reconnecting, only the press itself can bring the connection back.
        QFile ini(folder.filePath(QStringLiteral("sdku.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Alias]\nSERVER_NAME=%1\nUSER_NAME=%2\nSharedAccount=1\n[Timer]\nAutoConnect=0\n")
                      .arg(cluster.connectId(), TestDatabase::clusterUser())
                      .toUtf8());
    }
    ::session() = SessionState{};
    // The database object reads sdku.ini from the temporary folder. It becomes the process default
    // here and is reset to null at the end, so no later test holds a pointer to this stack object.
    TFOracleBase base(folder.path());
    TFOracleBase::SetDefault(&base);
    // Database messages are routed to the ErrorOraForm dialog, which the scripted dialogs catch
    // during the outage. The handler is cleared again at the end of the test.
    InstallOraMessageDialog();
    MainFormEnvironment env;
    // A login given on the command line lets FormCreate log on without showing the login dialog.
    env.commandLine = QStringList{QStringLiteral("demo/demo@SERVER_OIK")};
    env.today = [] { return QDate(2025, 12, 31); };
    env.hostAddress = [] { return QStringLiteral("10.20.30.40"); };
    env.programExeName = kProgram;
    // The window is built on the same database object that was made the default above.
    TMainForm form(base, env);
    {
        // This scope handles any dialog raised during creation and ends before the first press.
        ScriptedDialogs dialogs;
        ASSERT_TRUE(form.FormCreate());
    }
    form.show();
    // The grid is taken once, so every row count below is read from the same grid object.
    StringGrid* grid = form.PageControl1->CurrentGrid();
    // The mouse click goes through the button's signal, the way a user's press would.
    const auto pressSelection = [&] { QTest::mouseClick(form.SpeedButton2_5, Qt::LeftButton); };
    // What the status line shows; empty while it is hidden.
    const auto statusLine = [&]() -> QString {
        // A status bar that is missing or hidden counts as an empty line.
        const auto* bar = form.findChild<QStatusBar*>();
        return bar && bar->isVisible() ? bar->currentMessage() : QString();
    };
    // With the server up, the grid holds 3 rows: the header and the two inserted outages.
    pressSelection();
    ASSERT_EQ(grid->rowCount(), 3);  // the header and two outages
    EXPECT_EQ(statusLine(), QString());

    cluster.stop();
    // Each of the three presses gets its own ScriptedDialogs with one expected ErrorOraForm. This
    // shows the message comes back on every press, not just the first.
    for (int press = 0; press < 3; ++press) {
        ScriptedDialogs dialogs;
        QString shown;
        dialogs->expectModal(QStringLiteral("ErrorOraForm"), [&](QDialog& dialog) {
            // The cast to a reference throws if the modal dialog is of another class. Returning
            // Accepted closes the dialog as an OK press would.
            shown = dynamic_cast<TErrorOraForm&>(dialog).MainText();
            return static_cast<int>(QDialog::Accepted);
        });
        pressSelection();
        // Only the prefix up to the colon is compared; whatever follows it is not checked.
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Нет связи с сервером баз данных 127.0.0.1:")))
            << shown.toStdString();
        EXPECT_TRUE(statusLine().startsWith(QStringLiteral("Нет связи с сервером баз данных 127.0.0.1:")))
            << statusLine().toStdString();
        EXPECT_EQ(grid->rowCount(), 2);  // nothing read: the header and one empty row
    }

    // The cluster is started again and must be reachable before the next press.
    ASSERT_TRUE(cluster.start());
    {
        ScriptedDialogs dialogs;  // no dialog at all
        pressSelection();
    }
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(statusLine(), QString());
    // After reconnecting, the database must be writable again, not just readable.
    EXPECT_TRUE(base.MainWritable);
    // Clears the process-wide message handler and default database installed above.
    SetOraMessageHandler({});
    TFOracleBase::SetDefault(nullptr);
}

}  // namespace
