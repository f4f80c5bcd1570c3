#include "controls/BurnState.h"

int g_burnState = kBurnIdle;
