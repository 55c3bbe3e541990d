#pragma once
// What went wrong in a database call, told apart by the causes a person can
// act on, and a way for one operation of the user interface to hear of its
// failures itself instead of through the error dialog.  A form that stores
// something says in one message of its own what happened and what to do; the
// statements it ran must not put up dialogs of their own before it (nor in
// the server's English).

#include <QString>
#include <exception>
#include <optional>

struct DbFailure {
    QString message;   // the server's or the driver's own text (often English)
    QString sqlState;  // SQLSTATE-like code; empty when unknown

    static DbFailure from(const std::exception& error);
};

enum class DbFailureKind {
    ConnectionLost,  // no connection to the server: lost, refused, the server shut down
    Timeout,         // no answer in time, a lock held too long, a deadlock
    ReadOnly,        // the server takes no changes (a standby, a read-only database)
    BadValue,        // a value does not fit its column: too long, out of range, a bad character
    Constraint,      // a rule of the database refused the row: a key, NOT NULL, a check
    NoPermission,    // the server role may not do this
    Other,
};

// By the SQLSTATE (the SQLite driver gives the same codes for its failures).
DbFailureKind ClassifyDbFailure(const QString& sqlState);

// What happened, in one Russian sentence, for the message a form shows.
QString DbFailureCause(DbFailureKind kind);

// While one lives on a thread, the statement wrappers on that thread hand
// their failures to it instead of reporting them.  Captures nest: the
// innermost one takes the failures.
class DbFailureCapture {
public:
    DbFailureCapture();
    ~DbFailureCapture();
    DbFailureCapture(const DbFailureCapture&) = delete;
    DbFailureCapture& operator=(const DbFailureCapture&) = delete;

    // The first failure since the capture began: the cause (later ones
    // mostly follow from it).
    const std::optional<DbFailure>& first() const { return first_; }
    void take(const DbFailure& failure);

    // The innermost capture of this thread; null when there is none.
    static DbFailureCapture* current();

private:
    std::optional<DbFailure> first_;
    DbFailureCapture* outer_;
};
