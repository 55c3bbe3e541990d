#pragma once
// Who changes data through a session and from which workstation, as the
// history the database writes names them.  Kept for the session and handed
// to every connection it makes (a log-on after a lost connection too); on
// PostgreSQL the server names the user itself and takes only the workstation.

#include <QString>

class DbSession;
class DbDriver;

void SetHistoryAuthor(DbSession& session, const QString& login, const QString& workstation);

// A second session that works for the same person (a background copy)
// names the same author.
void CopyHistoryAuthor(const DbSession& from, DbSession& to);

// For DbSession: hands the session's author to a new connection; forgets it
// when the session goes.
void ApplyHistoryAuthor(const DbSession* session, DbDriver& driver);
void ForgetHistoryAuthor(const DbSession* session);
