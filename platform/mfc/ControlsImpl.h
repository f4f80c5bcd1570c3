#pragma once
// Shared between the control implementations.
#include "platform/mfc/WidgetHost.h"

namespace mfc_internal
{

// List view, tree view, tooltip, up-down, trackbar, scroll bar and tab control.
QWidget* makeCommonControl(Window* w);
void applyCommonStyle(Window* w);
LRESULT commonControlProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// What a standard control does with a message it does not handle itself.
LRESULT nativeDefaultProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace mfc_internal
