#pragma once
// Inside the window layer: what the control implementations share.
#include "platform/mfc/internal/WidgetHost_p.h"

namespace mfc_internal
{

// The class procedure of the controls.
LRESULT controlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// List view, tree view, tooltip, up-down, trackbar, scroll bar and tab control.
QWidget* makeCommonControl(Window* w);
void applyCommonStyle(Window* w);
LRESULT commonControlProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// What a standard control does with a message it does not handle itself.
LRESULT nativeDefaultProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The class library's object for a window of this kind (CWnd::FromHandle).
CWnd* makeTemporaryFor(int kind);

} // namespace mfc_internal
