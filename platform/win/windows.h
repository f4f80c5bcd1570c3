#pragma once
// The Win32-shaped core in one include.
#include "platform/win/Clock.h"
#include "platform/win/Error.h"
#include "platform/win/Messages.h"
#include "platform/win/Module.h"
#include "platform/win/Sync.h"
#include "platform/win/Thread.h"
#include "platform/win/Version.h"
#include "platform/win/Window.h"
#include "platform/win/wintypes.h"
