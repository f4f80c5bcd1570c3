/*
 * Defines the one shared burn state, which starts as idle.
 */
#include "controls/BurnState.h"

BurnState g_burnState = kBurnIdle;
