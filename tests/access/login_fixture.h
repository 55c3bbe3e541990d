#pragma once
// A register database on either server with a start folder whose sdku.ini
// points at it, a database module started on it, and helpers that put users
// and their rights into the shared user tables with plain INSERTs.  Used by
// the login, password and main window tests.

#include "session/session_state.h"
#include "db/ora_message.h"
#include "db/oracle_base.h"
#include "platform/ini_file.h"
#include "platform/password_hash.h"
#include "platform/sql/db_statement.h"
#include "support/test_database.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>

inline const QString kTestProgram = QStringLiteral("OUTAGE-REGISTER");
inline const QString kTestHost = QStringLiteral("10.20.30.40");

// A quoted SQL literal, or NULL for a missing value.
inline QString SqlText(const std::optional<QString>& value)
{
    if (!value) return QStringLiteral("NULL");
    QString text = *value;
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

class LoginFixture : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ::session() = SessionState{};
        SetOraMessageHandler([this](const QString& mainText, const QString& details, OraMessageKind) {
            oraMessages.push_back({mainText, details});
        });
        startFolder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(startFolder->isValid());
        writeSettings(startFolder->path());
        setServerRow(0, 0, 0);
        db->exec(
            QStringLiteral("INSERT INTO QVL_PROGRAMMEXE (ID_PROGRAMMEXE, PRNAME) VALUES (7, '%1')").arg(kTestProgram));
        const QStringList groups{"Диспетчер", "Наблюдатель", "Администратор", "Расчётчик", "Особая"};
        for (int level = 1; level <= groups.size(); ++level)
            db->exec(QStringLiteral(
                         "INSERT INTO QVL_GROUP_FOR_PROG (ID_GROUP, ID_PROGRAMM, GROUP_NAME) VALUES (%1, 7, '%2')")
                         .arg(level)
                         .arg(groups.at(level - 1)));
    }

    void TearDown() override
    {
        base.reset();
        SetOraMessageHandler({});
        ::session() = SessionState{};
        BackendTest::TearDown();
    }

    // sdku.ini of a start folder: one server, this test's database.
    void writeSettings(const QString& folder)
    {
        IniFile ini(QDir(folder).filePath(QStringLiteral("sdku.ini")));
        ini.writeString(QStringLiteral("Alias"), QStringLiteral("SERVER_NAME"), db->connectId());
        ini.writeString(QStringLiteral("Alias"), QStringLiteral("USER_NAME"), db->user());
        ini.writeString(QStringLiteral("Alias"), QStringLiteral("PASSWORD_"), db->password());
        // The tests' superuser account for every workstation: the program
        // checks the passwords (the tests of login roles start their own).
        ini.writeString(QStringLiteral("Alias"), QStringLiteral("SharedAccount"), QStringLiteral("1"));
    }

    void setServerRow(int main, int second, int ro)
    {
        db->exec(QStringLiteral("DELETE FROM SRV"));
        db->exec(
            QStringLiteral("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (%1, %2, %3)").arg(main).arg(second).arg(ro));
    }

    // Starts the database module in the start folder (or another folder).
    TFOracleBase& startBase(const QString& folder = {})
    {
        base.reset();
        base = std::make_unique<TFOracleBase>(folder.isEmpty() ? startFolder->path() : folder, true);
        TFOracleBase::SetDefault(base.get());
        return *base;
    }

    // A user row; the password is stored as the program stores it (its
    // hash), an empty one as it is.
    void addUser(int tabNum, std::optional<QString> name, std::optional<QString> password,
                 std::optional<QString> addresses = std::nullopt, const QString& allName = QStringLiteral("Тестовый"),
                 const QString& enabled = QStringLiteral("T"))
    {
        db->exec(QStringLiteral("INSERT INTO QVL_USER_PSW (TABNUM, NAME, PWD, IPADR, WENABLED, ALLNAME) "
                                "VALUES (%1, %2, %3, %4, '%5', %6)")
                     .arg(tabNum)
                     .arg(SqlText(name),
                          SqlText(password && !password->isEmpty() ? std::optional<QString>(HashPassword(*password))
                                                                   : password),
                          SqlText(addresses), enabled, SqlText(allName)));
    }

    // The right to run the program, in the access groups given (in this order).
    void grant(int tabNum, std::vector<int> levels)
    {
        db->exec(QStringLiteral("INSERT INTO QVL_PROG_FOR_USER (TABNUM, ID_PROGRAMM) VALUES (%1, 7)").arg(tabNum));
        for (int level : levels)
            db->exec(QStringLiteral("INSERT INTO QVL_GROUP_FOR_USER (TABNUM, ID_PROGRAMM, ID_GROUP) VALUES (%1, 7, %2)")
                         .arg(tabNum)
                         .arg(level));
    }

    QString userText(int tabNum, const QString& column)
    {
        DbStatement query(&session);
        query.setSql(QStringLiteral("SELECT %1 FROM QVL_USER_PSW WHERE TABNUM = %2").arg(column).arg(tabNum));
        query.open();
        return query.eof() ? QStringLiteral("<no row>") : query.fieldAsText(0);
    }
    bool userColumnIsNull(int tabNum, const QString& column)
    {
        DbStatement query(&session);
        query.setSql(QStringLiteral("SELECT %1 FROM QVL_USER_PSW WHERE TABNUM = %2").arg(column).arg(tabNum));
        query.open();
        return !query.eof() && query.fieldIsNull(column);
    }

    std::unique_ptr<QTemporaryDir> startFolder;
    std::unique_ptr<TFOracleBase> base;
    std::vector<std::pair<QString, QString>> oraMessages;  // main text, details
};
