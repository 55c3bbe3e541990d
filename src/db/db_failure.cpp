/*
 * Turns exceptions into a message and an SQLSTATE, and sorts SQLSTATE codes into a few kinds, each
 * with a text for the user. DbFailureCapture objects nest as a per-thread stack: each constructor
 * pushes itself and its destructor restores the outer capture. current() therefore gives the
 * innermost capture on the calling thread, and each capture keeps only the first failure it is
 * given.
 */
#include "db/db_failure.h"

#include "platform/sql/db_error.h"

namespace {

// thread_local, so captures made on different threads never see each other.
thread_local DbFailureCapture* innermostCapture = nullptr;

}  // namespace

DbFailure DbFailure::from(const std::exception& error)
{
    // Any exception that is not a DbError carries only what() and an empty state, which
    // ClassifyDbFailure maps to Other.
    if (const auto* dbError = dynamic_cast<const DbError*>(&error)) return {dbError->message(), dbError->sqlState()};
    return {QString::fromUtf8(error.what()), {}};
}

DbFailureKind ClassifyDbFailure(const QString& sqlState)
{
    // Codes are compared upper-cased and many are matched by their first two characters: "08006"
    // falls in group 08 and gives ConnectionLost, "23505" gives Constraint, and an empty state
    // gives Other.
    const QString code = sqlState.toUpper();
    const QString group = code.left(2);
    // 57P01..57P03: the server is shutting down, crashed or still starting.
    if (group == QLatin1String("08") || code == QLatin1String("57P01") || code == QLatin1String("57P02") ||
        code == QLatin1String("57P03"))
        return DbFailureKind::ConnectionLost;
    // 57014: cancelled by the statement timeout; 55P03: lock not available
    // (also SQLite's busy database); 40xxx: deadlock or serialization.
    if (code == QLatin1String("57014") || code == QLatin1String("55P03") || group == QLatin1String("40"))
        return DbFailureKind::Timeout;
    if (code == QLatin1String("25006")) return DbFailureKind::ReadOnly;
    if (group == QLatin1String("22")) return DbFailureKind::BadValue;
    if (group == QLatin1String("23")) return DbFailureKind::Constraint;
    if (code == QLatin1String("42501")) return DbFailureKind::NoPermission;
    return DbFailureKind::Other;
}

QString DbFailureCause(DbFailureKind kind)
{
    switch (kind) {
        case DbFailureKind::ConnectionLost:
            return QStringLiteral("Нет связи с сервером базы данных.");
        case DbFailureKind::Timeout:
            return QStringLiteral("Сервер не ответил вовремя: он перегружен, или запись занята другим действием.");
        case DbFailureKind::ReadOnly:
            return QStringLiteral("Сервер в данный момент не принимает изменений.");
        case DbFailureKind::BadValue:
            return QStringLiteral(
                "Одно из значений не подходит для базы данных: слишком длинный текст, слишком большое число или "
                "недопустимый символ.");
        case DbFailureKind::Constraint:
            return QStringLiteral("Сервер отклонил запись: она нарушает правила базы данных.");
        case DbFailureKind::NoPermission:
            return QStringLiteral("У Вас нет прав на это изменение на сервере.");
        case DbFailureKind::Other:
            // Other falls through to the general text below the switch, which also covers any
            // value outside the enum.
            break;
    }
    return QStringLiteral("Сервер сообщил об ошибке.");
}

// Captures must end in the reverse order of their creation on one thread, as nested local objects
// do; otherwise current() is left pointing at a destroyed capture.
DbFailureCapture::DbFailureCapture() : outer_(innermostCapture) { innermostCapture = this; }

DbFailureCapture::~DbFailureCapture() { innermostCapture = outer_; }

void DbFailureCapture::take(const DbFailure& failure)
{
    // Later failures are ignored once a first one is held.
    if (!first_) first_ = failure;
}

DbFailureCapture* DbFailureCapture::current() { return innermostCapture; }
