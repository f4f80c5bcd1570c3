#pragma once
// Window handles: a registry from HWND to the owning thread, the window procedure and the
// GUI's object for it. Windows made here with CreateWindowEx have no pixels (message-only
// windows, and stand-in windows for tests); the GUI framework registers its real windows
// with platform::RegisterWindow.
#include "platform/win/Messages.h"

typedef WORD ATOM;

#define HWND_MESSAGE ((HWND)-3)
#define HWND_BROADCAST ((HWND)0xFFFF)

#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
#define GWLP_WNDPROC GWL_WNDPROC
#define GWLP_HINSTANCE GWL_HINSTANCE
#define GWLP_HWNDPARENT GWL_HWNDPARENT
#define GWLP_USERDATA GWL_USERDATA
#define GWLP_ID GWL_ID

#define CW_USEDEFAULT ((int)0x80000000)

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
typedef WNDCLASS* LPWNDCLASS;

struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

ATOM RegisterClass(const WNDCLASS* windowClass);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, LPWNDCLASS windowClass);

// Makes a window of a registered class owned by the calling thread, sending WM_NCCREATE and
// WM_CREATE (lParam a CREATESTRUCT). Parent HWND_MESSAGE makes a message-only window.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowEx(
        0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
// Only the owning thread may destroy a window. Sends WM_DESTROY, destroys the children,
// sends WM_NCDESTROY, then forgets the handle; its posted messages and timers go too.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
// The default handling: the window's own default procedure when the GUI registered one,
// else WM_NCCREATE gives TRUE, WM_CLOSE destroys the window, everything else gives 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// GWLP_WNDPROC, GWLP_USERDATA, GWL_STYLE, GWL_EXSTYLE, GWLP_ID, GWLP_HINSTANCE,
// GWLP_HWNDPARENT, and byte offsets into the window's extra bytes.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
HWND GetParent(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);

namespace platform
{

// A window the GUI framework made, entered into the registry.
struct WindowRegistration {
    WNDPROC proc = nullptr; // window procedure (GWLP_WNDPROC changes it later)
    WNDPROC defProc = nullptr; // what DefWindowProc does for this window; null: the core's
    void* object = nullptr; // the GUI's object behind the handle, opaque here
    HWND parent = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    int extraBytes = 0; // GetWindowLongPtr with index >= 0 (DWLP_MSGRESULT for dialogs)
};

// Enters a window owned by the calling thread; no messages are sent.
HWND RegisterWindow(const WindowRegistration& registration);
// Forgets a window without sending messages (its timers and posted messages go too).
void UnregisterWindow(HWND hwnd);
void* GetWindowObject(HWND hwnd);
void SetWindowObject(HWND hwnd, void* object);
void SetWindowParent(HWND hwnd, HWND parent);

} // namespace platform
