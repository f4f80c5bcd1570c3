#pragma once
// Inside the window layer: menus that the window side shows itself.
#include "platform/win/wintypes.h"

namespace mfc_internal
{

// Alt+Space: the window's system menu, when it has one.
bool showSystemMenu(HWND hwnd);

} // namespace mfc_internal
