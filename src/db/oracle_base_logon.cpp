// The database module's log-on with the user's own credentials.
#include "db/oracle_base.h"
#include "platform/sql/db_error.h"

bool TFOracleBase::PerUserLogon() const
{
    return !SharedAccount && DbSession::kindOf(ADatabase.database()) == DbServerKind::Postgres;
}

TFOracleBase::LogOnVerdict TFOracleBase::LogOnAs(const QString& user, const QString& password)
{
    StopSessions();
    for (DbSession* session : {&ADatabase, &BDatabase}) session->setLogon(session->database(), user, password);
    // The server's answer to these credentials before any check or thread
    // starts, so that a refusal is told as one and not as a server away.
    try {
        ADatabase.logOn();
    } catch (const DbError& error) {
        if (error.isLogonRefused()) {
            for (DbSession* session : {&ADatabase, &BDatabase}) session->setLogon(session->database(), {}, {});
            return LogOnVerdict::Refused;
        }
    }
    StartSessions(TwoServers);
    return LogOnVerdict::LoggedOn;
}
