/*
 * Keeps one process-wide message handler behind a mutex: SetOraMessageHandler replaces it, while
 * ShowOraMessage copies it under the lock and calls the copy afterwards; ShowOraError forwards
 * with the Error kind.
 */
#include "db/ora_message.h"

#include <mutex>
#include <utility>

namespace {

std::mutex handlerMutex;
OraMessageHandler& handlerSlot()
{
    static OraMessageHandler handler;
    return handler;
}

}  // namespace

void SetOraMessageHandler(OraMessageHandler handler)
{
    std::lock_guard lock(handlerMutex);
    handlerSlot() = std::move(handler);
}

void ShowOraMessage(const QString& mainText, const QString& details, OraMessageKind kind)
{
    OraMessageHandler handler;
    {
        std::lock_guard lock(handlerMutex);
        // The copy lets the handler run unlocked, so it may itself set a new handler without
        // deadlocking; while none is set, the report is dropped.
        handler = handlerSlot();
    }
    if (handler) handler(mainText, details, kind);
}

void ShowOraError(const QString& mainText, const QString& details)
{
    ShowOraMessage(mainText, details, OraMessageKind::Error);
}
