/*
 * Implements the database login check and the rights check layered on it.
 * TLoginWithQuery::CheckLogin may log on as the user's own server role, then looks up the user row
 * by name, password and workstation address. On success it stamps the history author on both
 * sessions, defers to the derived CheckRights and records the address. TNoteLogin::CheckRights
 * fills the session state and reads the program rights, and its Cancel asks for confirmation and
 * ends the program on Yes. Database errors are shown in message boxes instead of propagating.
 */
#include "access/forms/note_login.h"

#include "access/failed_login.h"
#include "access/missing_database.h"
#include "access/server_roles.h"
#include "session/session_state.h"
#include "db/ora_message.h"
#include "db/oracle_base.h"
#include "platform/sql/db_error.h"
#include "platform/sql/history_author.h"
#include "platform/ui/dialog_service.h"

#include <exception>

namespace {
const QString kErrorCaption = QStringLiteral("Ошибка");
const QString kConfirmationCaption = QStringLiteral("Подтверждение");
}  // namespace

QString ConfirmCancelText()
{
    // The line break and the run of 14 spaces lay out the two lines of the question in the message
    // box.
    return QStringLiteral("Вы нажали кнопку ОТМЕНА. В Данном режиме можно только прекратить работу.\r\n") +
           QString(14, QLatin1Char(' ')) + QStringLiteral("Вы действительно хотите выйти из программы?");
}

TLoginWithQuery::TLoginWithQuery(TFOracleBase& base, QWidget* parent)
    : TLoginForm(parent), base_(base), hostAddress_(&TFOracleBase::GetHostAddress)
{
}

void TLoginWithQuery::setHostAddressSource(std::function<QString()> source) { hostAddress_ = std::move(source); }

int TLoginWithQuery::CheckLogin(const QString& name, const QString& password)
{
    int result = 0;
    // Only a to z are upper-cased. The lookup compares without regard to case on its own, so this
    // form is what the refusal shows and what the history names.
    const QString shownName = UpperLatinLetters(name);
    try {
        const QString host = hostAddress_();
        // With login roles of their own the server checks the password
        // first; its refusal is told like any other wrong login.
        const bool byServer = base_.PerUserLogon();
        // An empty name or password is refused without trying a log-on. When byServer is false
        // this is false too, and the lookup checks the stored hash.
        const bool refusedByServer =
            byServer && (name.trimmed().isEmpty() || password.isEmpty() ||
                         base_.LogOnAs(LoginRoleName(name), password) == TFOracleBase::LogOnVerdict::Refused);
        const std::optional<LoginUser> user =
            refusedByServer ? std::nullopt
                            : FindLoginUser(base_.ADatabase, shownName, password, host,
                                            byServer ? LoginPasswordCheck::Server : LoginPasswordCheck::StoredHash);
        // A server refusal and a failed lookup end alike: recorded, the same message, the password
        // emptied by FormActivate, and 0 returned.
        if (!user) {
            RecordFailedLogin(shownName, host);
            dialogs().message(this, kErrorCaption, UnknownUserMessage(shownName), MessageIcon::Error,
                              MessageButton::Cancel, MessageButton::Cancel);
            FormActivate();
            return 0;
        }
        // The history the database writes names this user and workstation
        // on both servers from now on (the login address too).
        const QString station = session().ComputerName.isEmpty() ? host : session().ComputerName;
        for (DbSession* db : {&base_.ADatabase, &base_.BDatabase}) SetHistoryAuthor(*db, shownName, station);
        // From here result holds the rights answer. RecordLoginAddress catches its own failures,
        // so it cannot replace it.
        result = CheckRights(*user);
        // Recorded whatever the rights check answered.
        RecordLoginAddress(base_, session().UserTabNum, host);
    } catch (const DbError& error) {
        // A database that was never created gets advice, in a box that fits
        // it, instead of the driver's words.
        const QString advice = MissingDatabaseAdvice(base_.ADatabase.database(), base_.StartFolder(), base_.IniPath());
        // An empty advice means the database exists, so the driver's message and statement are
        // shown instead.
        if (advice.isEmpty())
            ShowOraError(error.message(), error.statementText());
        else
            dialogs().message(this, kErrorCaption, advice, MessageIcon::Error, MessageButton::Ok, MessageButton::Ok);
    } catch (const std::exception& error) {
        // Any other standard exception is shown without statement text.
        ShowOraError(QString::fromLocal8Bit(error.what()), QString());
    }
    return result;
}

TNoteLogin::TNoteLogin(TFOracleBase& base, QWidget* parent) : TLoginWithQuery(base, parent), exeName_(ProgramExeName())
{
}

int TNoteLogin::CheckRights(const LoginUser& userRow)
{
    SessionState& state = session();
    state.UserTabNum = userRow.tabNum;
    state.UserAllName = userRow.allName;
    base_.UserTabNum = userRow.tabNum;  // the module's user check reads its own copy

    ProgramRights rights;
    // The id known so far goes in, so a failed id lookup leaves it unchanged. Whatever comes back
    // is stored in the session even on refusal.
    rights.programId = state.ProgramId;
    const RightsVerdict verdict = ReadProgramRights(userRow.tabNum, exeName_, rights, &base_);
    state.ProgramId = rights.programId;
    switch (verdict) {
        case RightsVerdict::Granted:
            state.AccessLevel = rights.accessLevel;
            state.AccessGroupName = rights.groupName;
            return 1;
        case RightsVerdict::Refused:
            dialogs().message(this, kErrorCaption, NoRightsMessage(exeName_), MessageIcon::Error, MessageButton::Cancel,
                              MessageButton::Cancel);
            return 0;
        case RightsVerdict::Failed:
            // Failed was already reported inside ReadProgramRights, so no second message is shown;
            // it still returns 0.
            break;
    }
    return 0;
}

void TNoteLogin::ConfirmCancel()
{
    const MessageButton answer = dialogs().message(this, kConfirmationCaption, ConfirmCancelText(),
                                                   MessageIcon::Question, MessageButton::Yes | MessageButton::No);
    // No keeps the dialog open for another try. Yes sets the end request and closes as Rejected.
    if (answer == MessageButton::Yes) EndProgram();
}
