/*
 * Holds the one KitState, built at the first Kit() call.
 */
#include "kit/core/kit_state.h"

KitState& Kit() {
    static KitState state;
    return state;
}
