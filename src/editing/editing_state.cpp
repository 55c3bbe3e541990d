/*
 * One function-local EditingState, made on the first call and shared by all callers.
 */
#include "editing/editing_state.h"

EditingState& editingState()
{
    static EditingState state;
    return state;
}
