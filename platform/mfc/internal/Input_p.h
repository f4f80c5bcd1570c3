#pragma once
// Inside the window layer: Qt's input and window events as window messages, and the state
// of the mouse that the input functions share (capture, the cursor being set).
#include "platform/mfc/WinUser.h"

#include <functional>

class QCursor;
class QEvent;
class QKeyEvent;
class QWidget;

namespace mfc_internal
{

struct Window;

// ---- events (Events.cpp)
// Translates one Qt event of a window's widget. Returns true when the event was consumed;
// `native` runs Qt's own handling.
bool translateEvent(Window* w, QWidget* widget, QEvent* e, const std::function<bool(QEvent*)>& native);
// Input routing: WM_SETCURSOR, PreTranslateMessage, then the window procedure. True when
// the message was consumed (no native handling).
bool routeInput(Window* w, MSG& m, bool mouse);
// The application's PreTranslateMessage (which walks the windows), or the walk alone.
bool preTranslate(MSG& m);
// PreTranslateMessage from the target up to its top-level window; `top` gets the last
// window reached.
bool walkPreTranslateTree(MSG& m, HWND* top = nullptr);
// The virtual-key code of a key event.
UINT virtualKey(const QKeyEvent* k);

// ---- keys typed behind a menu choice or a closing modal dialog (HeldKeys.cpp)
// Installed with the GUI thread: keys that reach a window a modal dialog blocks go to the
// dialog; keys typed meanwhile wait while a chosen menu command is pending or a modal dialog
// is being taken down, then go to the window that has the focus.
void installKeyFilter();
// A menu item was chosen: keys wait until runHeldCommand has run its command.
void holdKeysForCommand();
// At the next pass of the event loop: ends one hold, runs `command` (may be empty), then the
// waiting keys go where the focus is.
void runHeldCommand(const std::function<void()>& command);
// A modal dialog is up: the waiting keys are its.
void releaseHeldKeys();
// A modal dialog has gone and gave the focus back to `window`: the waiting keys go there
// (or where the focus is) at the next pass of the event loop.
void keysReturnTo(HWND window);

// While WM_SETCURSOR is handled for a widget: the widget SetCursor sets the cursor of, and
// whether a handler set one.
struct CursorRequest {
    QWidget* target = nullptr;
    bool set = false;
};
CursorRequest& cursorRequest();

// ---- mouse capture (Input.cpp)
// A window that ends loses the capture without WM_CAPTURECHANGED.
void dropCapture(HWND hwnd, QWidget* widget);

// ---- cursors (Cursors.cpp)
QCursor qtCursor(HCURSOR cursor);

} // namespace mfc_internal
