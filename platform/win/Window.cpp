/*
 * Keeps the process-wide table that maps window handles to their records, along with the
 * registered window classes, and drives creation and destruction through messages. That state is
 * guarded by kernelMutex: functions ending in Locked, and findWindowChecked, expect the caller to
 * hold it. The mutex is not recursive, so it is released before a window procedure runs, since the
 * procedure may call back into these functions. A window enters through CreateWindowEx, which
 * needs a registered class, or RegisterWindow, which does not; both end in insertWindowLocked, and
 * removals go through eraseWindowLocked.
 */
#include "platform/win/Window.h"

#include "platform/win/Error.h"
#include "platform/win/internal/WindowTable.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unistd.h>
#include <unordered_map>

using namespace winkernel;

namespace
{

struct WindowGlobals {
    std::unordered_map<uintptr_t, WindowPtr> windows;
    // Handles rise by 4 and are not reused, so a stale handle cannot come to mean a newer window.
    // The start lies above HWND_BROADCAST, which is 0xFFFF.
    uintptr_t nextHandle = 0x20000;
    struct ClassEntry {
        WNDCLASS wc;
        std::string name;
        ATOM atom;
    };
    std::unordered_map<std::string, ClassEntry> classes;
    ATOM nextAtom = 0xC000;
};

WindowGlobals& wg()
{
    // Allocated once and never freed, so the tables still exist for code that runs during static
    // destruction at exit.
    static auto* globals = new WindowGlobals;
    return *globals;
}

// Class names match without regard to case, so "Edit" and "EDIT" share one key. A null name
// becomes the empty key, which RegisterClass never stores.
std::string classKey(LPCSTR name)
{
    std::string key(name ? name : "");
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

WindowPtr findWindowChecked(HWND hwnd)
{
    WindowPtr w = findWindowLocked(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

} // namespace

namespace winkernel
{

WindowPtr findWindowLocked(HWND hwnd)
{
    auto it = wg().windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == wg().windows.end() ? nullptr : it->second;
}

HWND insertWindowLocked(WindowPtr record)
{
    uintptr_t value = wg().nextHandle;
    wg().nextHandle += 4;
    HWND hwnd = reinterpret_cast<HWND>(value);
    record->hwnd = hwnd;
    if (ThreadState* t = findThreadLocked(record->threadId))
        t->hasQueue = true;
    wg().windows.emplace(value, std::move(record));
    return hwnd;
}

void eraseWindowLocked(HWND hwnd)
{
    // This copy keeps the record alive after its map entry is gone; threadId is still needed
    // below.
    WindowPtr w = findWindowLocked(hwnd);
    if (!w)
        return;
    wg().windows.erase(reinterpret_cast<uintptr_t>(hwnd));
    if (ThreadState* t = findThreadLocked(w->threadId)) {
        auto& timers = t->timers;
        timers.erase(
            std::remove_if(timers.begin(), timers.end(), [&](const Timer& x) { return x.hwnd == hwnd; }),
            timers.end());
        auto& posted = t->posted;
        posted.erase(std::remove_if(posted.begin(), posted.end(),
                         [&](const PostedMessage& p) { return p.hwnd == hwnd; }),
            posted.end());
    }
    // Windows that still name this one as parent become parentless, so their parent chains do not
    // lead to the erased handle.
    for (auto& [value, other] : wg().windows)
        if (other->parent == hwnd)
            other->parent = nullptr;
}

bool isSelfOrDescendantLocked(HWND ancestor, HWND hwnd)
{
    // A null or unknown handle ends the walk with false. The depth limit ends it even if the
    // parent links formed a loop.
    for (int depth = 0; hwnd && depth < 1000; ++depth) {
        if (hwnd == ancestor)
            return true;
        WindowPtr w = findWindowLocked(hwnd);
        if (!w)
            return false;
        hwnd = w->parent;
    }
    return false;
}

std::vector<HWND> childrenLocked(HWND parent)
{
    std::vector<HWND> out;
    for (auto& [value, w] : wg().windows)
        if (w->parent == parent)
            out.push_back(w->hwnd);
    // The map has no useful order; since handles only rise, sorting gives creation order.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<HWND> windowsOfThreadLocked(DWORD threadId)
{
    std::vector<HWND> out;
    for (auto& [value, w] : wg().windows)
        if (w->threadId == threadId)
            out.push_back(w->hwnd);
    return out;
}

} // namespace winkernel

ATOM RegisterClass(const WNDCLASS* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lk(kernelMutex());
    std::string key = classKey(windowClass->lpszClassName);
    if (wg().classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowGlobals::ClassEntry entry { *windowClass, windowClass->lpszClassName, wg().nextAtom++ };
    auto& stored = wg().classes.emplace(key, std::move(entry)).first->second;
    // Set only once the entry is in the map, because moving a short string moves its characters.
    // Map nodes stay put when the map grows, so the pointer holds until UnregisterClass.
    stored.wc.lpszClassName = stored.name.c_str();
    stored.wc.lpszMenuName = nullptr;
    return stored.atom;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE)
{
    std::lock_guard<std::mutex> lk(kernelMutex());
    // Windows already made from the class live on, as CreateWindowEx copied the procedure and the
    // extra size into their records.
    if (!wg().classes.erase(classKey(className))) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    return TRUE;
}

// The copy's lpszClassName points into the class table and is valid only while the class stays
// registered.
BOOL GetClassInfo(HINSTANCE, LPCSTR className, LPWNDCLASS windowClass)
{
    std::lock_guard<std::mutex> lk(kernelMutex());
    auto it = wg().classes.find(classKey(className));
    if (it == wg().classes.end() || !windowClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *windowClass = it->second.wc;
    return TRUE;
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    ThreadState& self = current();
    auto record = std::make_shared<WindowRecord>();
    HWND hwnd;
    {
        // One lock covers lookup and insertion, so neither the class nor the parent can vanish in
        // between. It ends before the messages below.
        std::lock_guard<std::mutex> lk(kernelMutex());
        auto it = wg().classes.find(classKey(className));
        if (it == wg().classes.end()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (parent && parent != HWND_MESSAGE && !findWindowLocked(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        record->threadId = self.id;
        record->proc = it->second.wc.lpfnWndProc;
        // HWND_MESSAGE is a marker and not a window, so it becomes a flag with a null parent. The
        // CREATESTRUCT still carries the value as passed.
        record->messageOnly = parent == HWND_MESSAGE;
        record->parent = record->messageOnly ? nullptr : parent;
        record->style = style;
        record->exStyle = exStyle;
        record->id = reinterpret_cast<LONG_PTR>(menu);
        record->instance = instance;
        record->extra.assign(static_cast<size_t>(std::max(0, it->second.wc.cbWndExtra)), 0);
        hwnd = insertWindowLocked(record);
    }
    CREATESTRUCT cs { param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle };
    // A window refused at WM_NCCREATE is erased without further messages; one refused at WM_CREATE
    // goes through DestroyWindow and so gets WM_DESTROY and WM_NCDESTROY too.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        std::lock_guard<std::mutex> lk(kernelMutex());
        eraseWindowLocked(hwnd);
        return nullptr;
    }
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    DWORD self = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> lk(kernelMutex());
        WindowPtr w = findWindowChecked(hwnd);
        if (!w)
            return FALSE;
        if (w->threadId != self) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A WM_DESTROY handler that calls DestroyWindow again lands here, which stops endless
        // recursion.
        if (w->destroying)
            return TRUE;
        w->destroying = true;
    }
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> lk(kernelMutex());
        // Listed after WM_DESTROY, so children that the handler destroyed or made are accounted
        // for. The list is a copy because each destruction changes the table.
        children = childrenLocked(hwnd);
    }
    // A child owned by another thread refuses with ERROR_ACCESS_DENIED and survives;
    // eraseWindowLocked then clears its parent.
    for (HWND child : children)
        DestroyWindow(child);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    std::lock_guard<std::mutex> lk(kernelMutex());
    eraseWindowLocked(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    std::lock_guard<std::mutex> lk(kernelMutex());
    return findWindowLocked(hwnd) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    std::lock_guard<std::mutex> lk(kernelMutex());
    WindowPtr w = findWindowChecked(hwnd);
    if (!w)
        return 0;
    if (processId)
        *processId = static_cast<DWORD>(getpid());
    return w->threadId;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC defProc = nullptr;
    {
        std::lock_guard<std::mutex> lk(kernelMutex());
        if (WindowPtr w = findWindowLocked(hwnd))
            defProc = w->defProc;
    }
    // A registered default procedure replaces the handling below entirely, WM_CLOSE included. It
    // must not call DefWindowProc for the same window, which would lead straight back here.
    if (defProc)
        return defProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    default:
        return 0;
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    std::lock_guard<std::mutex> lk(kernelMutex());
    WindowPtr w = findWindowChecked(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA:
        return w->userData;
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->exStyle);
    case GWLP_ID:
        return w->id;
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->parent);
    default:
        // The whole value must fit: with 16 extra bytes and an 8-byte LONG_PTR, offsets 0 to 8
        // pass. memcpy allows offsets that are not aligned.
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
            LONG_PTR value;
            std::memcpy(&value, w->extra.data() + index, sizeof value);
            return value;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    std::lock_guard<std::mutex> lk(kernelMutex());
    WindowPtr w = findWindowChecked(hwnd);
    if (!w)
        return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    case GWL_STYLE:
        old = static_cast<LONG>(w->style);
        w->style = static_cast<DWORD>(value);
        return old;
    case GWL_EXSTYLE:
        old = static_cast<LONG>(w->exStyle);
        w->exStyle = static_cast<DWORD>(value);
        return old;
    case GWLP_ID:
        old = w->id;
        w->id = value;
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
            std::memcpy(&old, w->extra.data() + index, sizeof old);
            std::memcpy(w->extra.data() + index, &value, sizeof value);
            return old;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

LONG GetWindowLong(HWND hwnd, int index)
{
    // Extra bytes are checked and read at the size of LONG, so a slot too small for a LONG_PTR
    // still works.
    if (index >= 0) {
        std::lock_guard<std::mutex> lk(kernelMutex());
        WindowPtr w = findWindowChecked(hwnd);
        if (!w || static_cast<size_t>(index) + sizeof(LONG) > w->extra.size())
            return 0;
        LONG value;
        std::memcpy(&value, w->extra.data() + index, sizeof value);
        return value;
    }
    // GetWindowLongPtr takes the mutex itself, so this call must stay outside the locked branch
    // above. The result is cut to LONG.
    return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    if (index >= 0) {
        std::lock_guard<std::mutex> lk(kernelMutex());
        WindowPtr w = findWindowChecked(hwnd);
        if (!w || static_cast<size_t>(index) + sizeof(LONG) > w->extra.size())
            return 0;
        LONG old;
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

HWND GetParent(HWND hwnd)
{
    std::lock_guard<std::mutex> lk(kernelMutex());
    WindowPtr w = findWindowChecked(hwnd);
    return w ? w->parent : nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    std::lock_guard<std::mutex> lk(kernelMutex());
    // The helper counts a window as part of its own chain, but a window is not its own child.
    return parent != hwnd && isSelfOrDescendantLocked(parent, hwnd) ? TRUE : FALSE;
}

namespace platform
{

HWND RegisterWindow(const WindowRegistration& registration)
{
    ThreadState& self = current();
    auto record = std::make_shared<WindowRecord>();
    record->threadId = self.id;
    record->proc = registration.proc;
    record->defProc = registration.defProc;
    record->object = registration.object;
    record->parent = registration.parent;
    record->style = registration.style;
    record->exStyle = registration.exStyle;
    record->id = registration.id;
    record->instance = registration.instance;
    record->extra.assign(static_cast<size_t>(std::max(0, registration.extraBytes)), 0);
    // The record is private until it is inserted, so filling it needed no lock.
    std::lock_guard<std::mutex> lk(kernelMutex());
    return insertWindowLocked(record);
}

void UnregisterWindow(HWND hwnd)
{
    // There is no owner check, and an unknown handle is ignored. Children are not destroyed; they
    // become parentless.
    std::lock_guard<std::mutex> lk(kernelMutex());
    eraseWindowLocked(hwnd);
}

// An unknown handle gives null without touching the last error, the same result as a window with
// no object.
void* GetWindowObject(HWND hwnd)
{
    std::lock_guard<std::mutex> lk(kernelMutex());
    WindowPtr w = findWindowLocked(hwnd);
    return w ? w->object : nullptr;
}

void SetWindowObject(HWND hwnd, void* object)
{
    std::lock_guard<std::mutex> lk(kernelMutex());
    if (WindowPtr w = findWindowLocked(hwnd))
        w->object = object;
}

void SetWindowParent(HWND hwnd, HWND parent)
{
    std::lock_guard<std::mutex> lk(kernelMutex());
    // If B is a child of A, a request to make B the parent of A is silently ignored, because the
    // walk up from B reaches A.
    if (WindowPtr w = findWindowLocked(hwnd))
        if (!parent || !isSelfOrDescendantLocked(hwnd, parent)) // no cycles
            w->parent = parent;
}

} // namespace platform
