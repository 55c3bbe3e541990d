/*
 * Returns the single function-local static SessionState, created on its first call.
 */
#include "session/session_state.h"

SessionState& session()
{
    static SessionState state;
    return state;
}
