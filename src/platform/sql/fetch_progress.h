#pragma once
// Word from the drivers on a long fetch: while a scope is open on a thread,
// the drivers running statements on that thread report every few thousand
// rows they have fetched, so that a window can show the count and repaint.
// The observer must not run statements itself (the fetch is in progress on
// the session); with no scope open a report costs nothing.

#include <QtGlobal>
#include <functional>

namespace fetch_progress {

using Observer = std::function<void(qint64 rowsFetched)>;

class Scope {
public:
    explicit Scope(Observer observer);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Observer observer_;
    Scope* outer_;
};

// How many rows pass between two reports.
inline constexpr qint64 kReportEvery = 4096;

// Called by the drivers with the rows fetched so far.
void report(qint64 rowsFetched);

}  // namespace fetch_progress
