#pragma once
// The admin tool's side of the server's rights on PostgreSQL: the owner and
// group roles with their grants (schema/postgresql_roles.sql), and the user
// whose personnel number a command names.

#include <QString>

class DbSession;

// Runs the roles script: owner and group roles, ownership, grants.  Again on
// a database that has them changes nothing.  PostgreSQL only.
void applyRoleGrants(DbSession& session);

// The login name (QVL_USER_PSW.NAME) of a personnel number; throws
// AdminFailure when there is no such user.
QString loginOfUser(DbSession& session, int tabNum);
