/*
 * Hands out the one AppState, built on first call and kept.
 */
#include "core/common/AppState.h"

AppState& appState()
{
    static AppState s;
    return s;
}
