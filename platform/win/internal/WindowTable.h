#pragma once
// The window registry (lock held for every call). Internal to platform/win.
#include "platform/win/Window.h"
#include "platform/win/internal/Kernel.h"

namespace winkernel
{

struct WindowRecord {
    HWND hwnd = nullptr;
    DWORD threadId = 0;
    WNDPROC proc = nullptr;
    WNDPROC defProc = nullptr;
    void* object = nullptr;
    HWND parent = nullptr;
    bool messageOnly = false;
    bool destroying = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<unsigned char> extra;
};
using WindowPtr = std::shared_ptr<WindowRecord>;

WindowPtr findWindowLocked(HWND hwnd);
HWND insertWindowLocked(WindowPtr record);
// Removes the record, its timers and its posted messages.
void eraseWindowLocked(HWND hwnd);
// hwnd is `ancestor` or lies below it.
bool isSelfOrDescendantLocked(HWND ancestor, HWND hwnd);
std::vector<HWND> childrenLocked(HWND parent);
// Every window of a thread (at thread exit).
std::vector<HWND> windowsOfThreadLocked(DWORD threadId);

} // namespace winkernel
