#pragma once
// Inside the window layer: menus that the window side shows itself.
#include "platform/win/wintypes.h"

class QMenu;

namespace mfc_internal
{

// Alt+Space: the window's system menu, when it has one.
bool showSystemMenu(HWND hwnd);

// A QMenu filled from a menu handle; with `notify` the owner hears WM_INITMENUPOPUP first
// (`index` is the popup's position in its parent) and WM_MENUSELECT as the pointer moves.
void fillQMenu(QMenu* q, HMENU menu, HWND owner, bool notify, int index);
// WM_MENUSELECT to the owner for the items of `q` (made from `menu`) the pointer moves over.
void reportMenuSelect(QMenu* q, HMENU menu, HWND owner);

// ---- the menu bar of a top-level window (MenuBar.cpp)
// Builds the bar from the window's menu again (later, when a menu of it is open).
void updateMenuBar(HWND hwnd);
// Places the bar along the top of the window; its height, 0 without a bar.
int layoutMenuBar(HWND hwnd);

} // namespace mfc_internal
