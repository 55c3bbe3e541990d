#pragma once
// The register's users as PostgreSQL login roles.
//
// Each user logs on with a login role of their own, named as the login in
// lower case, a member of the one group role of their access level
// (schema/postgresql_roles.sql).  Passwords are turned into SCRAM-SHA-256
// verifiers here, by libpq, before any statement carries them: neither the
// server nor its log ever sees a clear password.  Every function needs a
// PostgreSQL session; creating, disabling and re-levelling roles needs a role
// with CREATEROLE (the administrator's); a login role may change its own
// password.  Throws DbError.

#include <QString>
#include <QStringList>

class DbSession;

// The name of a user's login role: the login in lower case (Cyrillic included).
QString LoginRoleName(const QString& login);
// The group role of an access level (1 to 4); empty for any other level.
QString GroupRoleName(int level);
// The four group roles, level 1 first.
QStringList GroupRoleNames();
// An SQL identifier in double quotes, embedded quotes doubled.
QString QuotedIdentifier(const QString& name);

// The settings every login role gets as its own defaults (a session of the
// role's own, psql included, has them without the client's help).
QStringList LoginRoleDefaults();

bool LoginRoleExists(DbSession& session, const QString& role);
// Whether the server takes this password for the role: a log-on of its own
// to the session's database (with its TLS settings and limits).  False for
// an empty role or password and away from PostgreSQL.
bool RolePasswordAdmits(const DbSession& like, const QString& role, const QString& password);
// Creates the login role (or, when it exists, gives it this password and
// allows it to log on) as a member of the level's group role only.
void CreateLoginRole(DbSession& session, const QString& role, const QString& password, int level, bool canLogOn);
void SetLoginRolePassword(DbSession& session, const QString& role, const QString& password);
// Makes the role a member of this level's group role and of no other.
void SetLoginRoleLevel(DbSession& session, const QString& role, int level);
// LOGIN or NOLOGIN; a role refused is also logged off everywhere at once.
void SetLoginRoleAllowed(DbSession& session, const QString& role, bool allowed);
