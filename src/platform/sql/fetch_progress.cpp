/*
 * Keeps a per-thread chain of open scopes whose innermost observer receives each report; closing a
 * scope restores the observer of the scope it was opened inside.
 */
#include "platform/sql/fetch_progress.h"

namespace fetch_progress {

namespace {
thread_local Scope* innermost = nullptr;
thread_local const Observer* observer = nullptr;
}  // namespace

Scope::Scope(Observer callback) : observer_(std::move(callback)), outer_(innermost)
{
    innermost = this;
    observer = &observer_;
}

Scope::~Scope()
{
    innermost = outer_;
    observer = outer_ ? &outer_->observer_ : nullptr;
}

void report(qint64 rowsFetched)
{
    if (observer && *observer) (*observer)(rowsFetched);
}

}  // namespace fetch_progress
