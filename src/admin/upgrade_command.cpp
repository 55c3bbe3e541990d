// upgrade DATABASE: brings a database made by an earlier version up to this
// one, keeping every row and every user's password:
//
//   - the catch-up journal's tables when missing, SQLite's length checks;
//   - on PostgreSQL, PWD widened to hold a hash, the owner and group roles
//     with their rights, and for each user still holding a clear password in
//     PWD a login role with that password (a SCRAM verifier computed here) in
//     the group role of the user's access level, then PWD emptied;
//   - on SQLite, each clear password in PWD replaced by its Argon2id hash;
//   - the passwords earlier versions copied into the catch-up journal's
//     rows of the user table taken out of them.
//
// Running it again changes nothing: only clear passwords are converted.
#include "access/server_roles.h"
#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "admin/program_rights.h"
#include "admin/user_roles_setup.h"
#include "db/history_setup.h"
#include "db/mirror_journal.h"
#include "db/schema_version.h"
#include "db/server_number.h"
#include "platform/password_hash.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/sqlite_length_checks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <vector>

namespace {

struct StoredUser {
    qint64 tabNum = 0;
    QString name, pwd;
    bool enabled = false;
};

std::vector<StoredUser> usersWithClearPasswords(DbSession& session)
{
    DbStatement query(&session);
    query.setSql(
        QStringLiteral("SELECT TABNUM, NAME, PWD, WENABLED FROM QVL_USER_PSW WHERE PWD IS NOT NULL ORDER BY TABNUM"));
    query.open();
    std::vector<StoredUser> users;
    for (; !query.eof(); query.next()) {
        StoredUser user{query.fieldAsInteger(0), query.fieldAsText(1), query.fieldAsText(2),
                        query.fieldAsText(3) == QLatin1String("T")};
        if (!user.pwd.isEmpty() && !IsPasswordHash(user.pwd)) users.push_back(user);
    }
    query.close();
    return users;
}

qint64 integerOf(DbSession& session, const QString& sql, qint64 tabNum)
{
    DbStatement query(&session);
    query.setSql(sql);
    query.declareVariable(QStringLiteral("tabnum"), DbType::Integer);
    query.setInteger(QStringLiteral("tabnum"), tabNum);
    return firstInteger(query);
}

// The access level the login would give the user in the register program;
// 0 without one.
int levelOf(DbSession& session, qint64 tabNum)
{
    return int(integerOf(session,
                         QStringLiteral("SELECT G.ID_GROUP FROM QVL_GROUP_FOR_USER G, QVL_PROGRAMMEXE P "
                                        "WHERE G.TABNUM = :tabnum AND G.ID_PROGRAMM = P.ID_PROGRAMMEXE "
                                        "AND P.PRNAME = '") +
                             kRegisterProgramName + QLatin1Char('\''),
                         tabNum));
}

bool refusedOnServer(DbSession& session, qint64 tabNum)
{
    return integerOf(session, QStringLiteral("SELECT COUNT(*) FROM USER_PSW WHERE TABNUM = :tabnum AND WENABLED = 'F'"),
                     tabNum) > 0;
}

void setPwd(DbSession& session, qint64 tabNum, const QString& value)
{
    DbStatement update(&session);
    update.setSql(QStringLiteral("UPDATE QVL_USER_PSW SET PWD = :pwd WHERE TABNUM = :tabnum"));
    update.declareVariable(QStringLiteral("pwd"), DbType::Text);
    update.declareVariable(QStringLiteral("tabnum"), DbType::Integer);
    update.setText(QStringLiteral("pwd"), value);
    update.setInteger(QStringLiteral("tabnum"), tabNum);
    update.execute();
}

// A journal text (a JSON array of rows) without its PWD values; the text
// itself when it holds none or is not such an array.
QString withoutPasswords(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray()) return text;
    QJsonArray rows = document.array();
    bool changed = false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        for (const QString& key : row.keys()) {
            if (key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) != 0) continue;
            row.remove(key);
            changed = true;
        }
        rows[i] = row;
    }
    return changed ? QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)) : text;
}

// Takes the passwords out of the journal's and the set-aside changes' rows of
// the user table; returns how many rows changed.
int scrubJournalPasswords(DbSession& session)
{
    int changed = 0;
    const struct {
        const char* table;
        QStringList columns;
    } stores[] = {
        {mirror_journal::kJournalTable, {QStringLiteral("OLD_VALUES"), QStringLiteral("NEW_VALUES")}},
        {mirror_journal::kSetAsideTable,
         {QStringLiteral("OLD_VALUES"), QStringLiteral("NEW_VALUES"), QStringLiteral("TARGET_VALUES")}},
    };
    for (const auto& store : stores) {
        DbStatement read(&session);
        read.setSql(QStringLiteral("SELECT SEQ, %1 FROM %2 WHERE UPPER(TABLE_NAME) = 'QVL_USER_PSW'")
                        .arg(store.columns.join(QStringLiteral(", ")), QLatin1String(store.table)));
        read.open();
        std::vector<std::pair<qint64, QStringList>> rows;
        for (; !read.eof(); read.next()) {
            QStringList texts;
            for (int i = 0; i < store.columns.size(); ++i) texts << read.fieldAsText(i + 1);
            rows.emplace_back(read.fieldAsInteger(0), texts);
        }
        read.close();
        for (const auto& [seq, texts] : rows) {
            for (int i = 0; i < store.columns.size(); ++i) {
                const QString clean = withoutPasswords(texts.at(i));
                if (clean == texts.at(i)) continue;
                DbStatement update(&session);
                update.setSql(QStringLiteral("UPDATE %1 SET %2 = :V WHERE SEQ = :S")
                                  .arg(QLatin1String(store.table), store.columns.at(i)));
                update.declareVariable(QStringLiteral("V"), DbType::Text);
                update.declareVariable(QStringLiteral("S"), DbType::Integer);
                update.setText(QStringLiteral("V"), clean);
                update.setInteger(QStringLiteral("S"), seq);
                update.execute();
                ++changed;
            }
        }
    }
    return changed;
}

int runUpgrade(const AdminArguments& args)
{
    DbSession session;
    openRegisterDatabase(session, args);
    const bool postgres = session.serverKind() == DbServerKind::Postgres;
    QStringList done;
    const int version = ReadSchemaVersion(session);
    if (version > kSchemaVersion)
        throw AdminFailure(QStringLiteral("the tables are of version %1, made by a newer program; this one knows "
                                          "versions up to %2: nothing changed")
                               .arg(version)
                               .arg(kSchemaVersion));
    // The version's table is there (still naming the old version) before the
    // rights are granted on every table.
    if (version < kSchemaVersion) {
        WriteSchemaVersion(session, version);
        session.commit();
    }

    if (!mirror_journal::ensureTables(session) || !server_number::ensureTable(session))
        throw AdminFailure(QStringLiteral("cannot create the catch-up journal tables"));
    const QStringList checked = AddSqliteLengthChecks(session);
    if (!checked.isEmpty()) done << QStringLiteral("length checks added to ") + checked.join(QStringLiteral(", "));
    // After the length checks: rebuilding a table drops its triggers, and
    // this puts the history's back.
    if (AddHistory(session)) done << QStringLiteral("history of changes started, with each stored outage as it stood");

    if (postgres) {
        DbStatement widen(&session);
        widen.setSql(QStringLiteral("ALTER TABLE QVL_USER_PSW ALTER COLUMN PWD TYPE VARCHAR(128)"));
        widen.execute();
        applyRoleGrants(session);
    }

    int converted = 0;
    QStringList skipped;
    for (const StoredUser& user : usersWithClearPasswords(session)) {
        if (!postgres) {
            setPwd(session, user.tabNum, HashPassword(user.pwd));
            ++converted;
            continue;
        }
        const QString role = LoginRoleName(user.name);
        const int level = levelOf(session, user.tabNum);
        if (role.isEmpty() || level < 1 || level > 4) {
            // No login role can be made; the clear password goes all the same.
            skipped << QStringLiteral("%1 (%2)")
                           .arg(user.tabNum)
                           .arg(role.isEmpty() ? QStringLiteral("no login name") : QStringLiteral("no access group"));
        } else {
            CreateLoginRole(session, role, user.pwd, level, user.enabled && !refusedOnServer(session, user.tabNum));
            ++converted;
        }
        setPwd(session, user.tabNum, QString());
    }
    const int scrubbed = scrubJournalPasswords(session);
    // Recorded last, with the passwords: a run cut short is run again whole.
    if (version < kSchemaVersion) {
        WriteSchemaVersion(session);
        done << QStringLiteral("tables of version %1 brought to version %2").arg(version).arg(kSchemaVersion);
    }
    session.commit();
    done << (postgres ? QStringLiteral("%1 login role(s) made from stored passwords, PWD emptied")
                      : QStringLiteral("%1 stored password(s) replaced by their hashes"))
                .arg(converted);
    if (postgres) done << QStringLiteral("owner and group roles with their rights in place");
    if (scrubbed > 0) done << QStringLiteral("passwords taken out of %1 catch-up journal value(s)").arg(scrubbed);
    if (!skipped.isEmpty())
        done << QStringLiteral(
                    "no login role for personnel number(s) %1: give them with 'user set-level' and "
                    "'user password'")
                    .arg(skipped.join(QStringLiteral(", ")));
    printResultLine(
        QStringLiteral("upgrade: %1: %2").arg(describeDatabase(args.operand()), done.join(QStringLiteral("; "))));
    return 0;
}

}  // namespace

AdminCommand upgradeCommand()
{
    return AdminCommand{{"upgrade"},
                        "DATABASE",
                        "Bring a database made by an earlier version up to this one, keeping its rows and every "
                        "user's password (on PostgreSQL: login roles for the users, PWD emptied; on SQLite: "
                        "passwords hashed). Running it again changes nothing.",
                        withDatabaseOptions({}),
                        runUpgrade};
}
