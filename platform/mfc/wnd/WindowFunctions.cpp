// The Win32 window functions: family, text, visibility, geometry, invalidation, activation
// and properties.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/internal/Dialogs_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Painting_p.h"
#include "platform/mfc/internal/ScrollBars_p.h"
#include "platform/mfc/internal/Shell_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

using namespace mfc_internal;

namespace
{

// The desktop window covers every screen.
BOOL desktopRect(LPRECT r)
{
    // r must not be null; both callers check it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return FALSE;
    // The union of all screens, so left and top can be negative when a screen lies left of or
    // above the primary one.
    const QRect g = screen->virtualGeometry();
    *r = RECT { g.left(), g.top(), g.left() + g.width(), g.top() + g.height() };
    return TRUE;
}

} // namespace

int GetClassName(HWND hwnd, LPSTR buf, int max)
{
    Window* w = find(hwnd);
    if (!w || !buf || max <= 0)
        return 0;
    // Leaves room for the terminating zero: a six-letter name with max 4 gives three letters and
    // returns 3.
    int n = std::min((int)w->className.size(), max - 1);
    memcpy(buf, w->className.data(), (size_t)n);
    buf[n] = '\0';
    return n;
}

// Moves the window in three places that must agree: the platform's record, the children lists of
// both parents, and the Qt widget tree. Returns the former parent.
HWND SetParent(HWND hwnd, HWND parent)
{
    Window* w = find(hwnd);
    Window* p = find(parent);
    if (!w)
        return nullptr;
    HWND old = w->parent;
    platform::SetWindowParent(hwnd, parent);
    // Taken off the old list before it joins the new one, so that setting the same parent again
    // leaves no duplicate.
    if (Window* op = find(old))
        op->children.erase(std::remove(op->children.begin(), op->children.end(), hwnd), op->children.end());
    w->parent = parent;
    if (p) {
        p->children.push_back(hwnd);
        if (w->widget && p->widget) {
            // Qt hides a widget when its parent changes, so visibility is restored from the style.
            bool vis = w->style & WS_VISIBLE;
            w->widget->setParent(p->widget);
            w->widget->setVisible(vis);
        }
    }
    return old;
}

HWND GetDesktopWindow()
{
    // A handle of its own, below those the core gives (WindowFromPoint.cpp).
    return reinterpret_cast<HWND>(uintptr_t(0x10010));
}

HWND GetWindow(HWND hwnd, UINT cmd)
{
    Window* w = find(hwnd);
    if (!w)
        return nullptr;
    // The first child and the owner need no sibling list, so they are answered before it is built.
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER)
        return w->owner;
    // A child's siblings come from its parent, any other window's from the list of top-level
    // windows. This is a local copy that the iterator below points into.
    std::vector<HWND> sibs = (w->style & WS_CHILD) ? childrenOf(w->parent) : topLevelWindows();
    auto it = std::find(sibs.begin(), sibs.end(), hwnd);
    if (it == sibs.end())
        return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST:
        return sibs.front();
    case GW_HWNDLAST:
        return sibs.back();
    case GW_HWNDNEXT:
        return it + 1 == sibs.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == sibs.begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    // A null handle gives null and not the first top-level window.
    return hwnd ? GetWindow(hwnd, GW_CHILD) : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    Window* w = find(hwnd);
    if (!w)
        return nullptr;
    // Only a child window has a parent in this sense; a top-level window gives null even when it
    // has an owner.
    if (flags == GA_PARENT)
        return (w->style & WS_CHILD) ? w->parent : nullptr;
    // Climbs to the first window that isn't a child, or stops where the parent is no longer known.
    while (w && (w->style & WS_CHILD) && find(w->parent))
        w = find(w->parent);
    // Goes on from the root along the owners: a button in a dialog gives the dialog for GA_ROOT,
    // and the dialog's owning frame here.
    if (flags == GA_ROOTOWNER)
        while (w && find(w->owner))
            w = find(w->owner);
    return w ? w->hwnd : nullptr;
}

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return dialogProc(hwnd, msg, wParam, lParam);
}

BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    // Sent as a message, so the window's own procedure can act on or replace the text. Null is
    // passed on as an empty string.
    return find(hwnd) ? (BOOL)sendMessage(hwnd, WM_SETTEXT, 0, (LPARAM)(text ? text : "")) : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buf, int max)
{
    if (!buf || max <= 0)
        return 0;
    // Makes the buffer a valid empty string even when the window is unknown or its procedure
    // writes nothing.
    buf[0] = '\0';
    return find(hwnd) ? (int)sendMessage(hwnd, WM_GETTEXT, (WPARAM)max, (LPARAM)buf) : 0;
}

int GetWindowTextLength(HWND hwnd)
{
    return find(hwnd) ? (int)sendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0) : 0;
}

namespace
{

// A top-level window hidden and shown again at once would be withdrawn from the window manager
// and mapped again before the withdrawal is done, which some window managers drop: the hide
// takes effect at the end of this pass of the event loop, when the window is still hidden.
void hideTopLevelLater(Window* w)
{
    // The caller has already cleared WS_VISIBLE and made sure of the widget.
    QWidget* q = w->widget;
    if (!q->isVisible()) {
        q->hide();
        return;
    }
    // One queued hide is enough, however often the window is hidden before it runs.
    if (w->hidePending)
        return;
    w->hidePending = true;
    const HWND hwnd = w->hwnd;
    auto hide = [hwnd] {
        // The window may have been destroyed while the hide was queued, hence the handle. A
        // cleared hidePending means that ShowWindow has shown it again.
        Window* x = find(hwnd);
        if (!x || !x->hidePending)
            return;
        x->hidePending = false;
        if (!(x->style & WS_VISIBLE) && x->widget)
            x->widget->hide();
    };
    if (const int late = testMapDelayMs())
        QTimer::singleShot(late, qApp, hide);
    else
        QMetaObject::invokeMethod(qApp, hide, Qt::QueuedConnection);
}

// A tool window (a floating bar) owned by a window not on the screen yet waits for it: mapped
// after its owner, it is kept above the owner by the window manager (mapped before, it is not).
bool waitsForOwner(Window* w)
{
    if ((w->style & WS_CHILD) || !(w->exStyle & WS_EX_TOOLWINDOW))
        return false;
    Window* owner = find(w->owner);
    // Asks whether the owner's top-level widget is visible in Qt, not whether its style says so.
    return owner && owner->widget && !owner->widget->window()->isVisible();
}

// The tool windows that waited for `hwnd` to show.
void showWaitingOwned(HWND hwnd)
{
    for (HWND h : topLevelWindows()) {
        // Looked up each time round, because ShowWindow sends messages that can destroy windows
        // later in the list.
        Window* x = find(h);
        if (!x || x->owner != hwnd || !x->showPending)
            continue;
        // The show command it was given while waiting. 0 stands for not waiting, which works
        // because 0 is SW_HIDE and hiding never waits.
        const int cmd = x->showPending;
        x->showPending = 0;
        // It may have been hidden again in the meantime.
        if (x->style & WS_VISIBLE)
            ShowWindow(h, cmd);
    }
}

} // namespace

int mfc_internal::testMapDelayMs()
{
#ifdef SUITE_TEST_HOOKS
    // Read once, at the first call, and limited to 0 to 5000 ms. Text that isn't a number gives 0,
    // which means no delay.
    static const int ms = [] {
        const char* v = std::getenv("CDSUITE_TEST_MAP_DELAY_MS");
        return v ? std::clamp(std::atoi(v), 0, 5000) : 0;
    }();
    return ms;
#else
    return 0;
#endif
}

// Stricter than IsWindowVisible: the native window must exist and be exposed, not just be marked
// visible.
bool mfc_internal::onScreen(Window* w)
{
    const QWindow* shown = w && w->widget ? w->widget->windowHandle() : nullptr;
    if (!shown || !shown->isExposed())
        return false;
    const int late = testMapDelayMs();
    // With a test delay of 200 ms, a window counts as off the screen until 200 ms after shownAt.
    return !late || std::chrono::steady_clock::now() - w->shownAt >= std::chrono::milliseconds(late);
}

// Returns whether the window was visible before, not whether the call worked. A handle that isn't
// known here is tried in the other process.
BOOL ShowWindow(HWND hwnd, int cmd)
{
    Window* w = find(hwnd);
    if (!w)
        return showInOtherProcess(hwnd, cmd);
    if (!w->widget)
        return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = cmd != SW_HIDE;
    // Sent only on a real change and before the style bit is altered, so the handler still sees
    // the old state.
    if (show != (bool)wasVisible)
        dispatch(hwnd, WM_SHOWWINDOW, show, 0);
    // The WM_SHOWWINDOW handler may have destroyed the window.
    w = find(hwnd);
    if (!w || !w->widget)
        return wasVisible;
    if (show)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    storeStyle(w);
    QWidget* q = w->widget;
    // Calls off a hide still in the queue, which is how hiding and showing at once leaves the
    // window mapped.
    if (show)
        w->hidePending = false;
    w->showPending = 0;
    // The window already carries WS_VISIBLE but its widget stays hidden. showWaitingOwned repeats
    // the command once the owner shows.
    if (show && waitsForOwner(w)) {
        w->showPending = cmd;
        return wasVisible;
    }
    // The time starts only when a hidden top-level window appears. Showing a visible one again
    // doesn't restart it.
    if (show && !(w->style & WS_CHILD) && !q->isVisible())
        w->shownAt = std::chrono::steady_clock::now();
    switch (cmd) {
    case SW_HIDE:
        if (w->style & WS_CHILD)
            q->hide();
        else
            hideTopLevelLater(w);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        q->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        q->showMaximized();
        break;
    case SW_RESTORE:
        q->showNormal();
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        // Set for this one show only; left on, it would keep later shows from activating the
        // window too.
        q->setAttribute(Qt::WA_ShowWithoutActivating, true);
        q->show();
        q->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    default:
        q->show();
        if (!(w->style & WS_CHILD)) {
            // Its tool windows mapped after it, then it comes first.
            showWaitingOwned(hwnd);
            q->raise();
            q->activateWindow();
        }
        return wasVisible;
    }
    // Minimized, maximized, restored and non-activating shows also release the waiting tool
    // windows. The default case has done so by now and returned.
    if (Window* x = find(hwnd); show && x && !(x->style & WS_CHILD))
        showWaitingOwned(hwnd);
    return wasVisible;
}

// Goes by the styles and not by Qt: the window and each parent up to the top-level one must have
// WS_VISIBLE. A tool window that waits for its owner therefore counts as visible.
BOOL IsWindowVisible(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    for (; w; w = (w->style & WS_CHILD) ? find(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    // Already in the requested state, so no WM_ENABLE is sent. The result says whether the window
    // was disabled before: enabling a disabled window gives TRUE.
    if ((bool)enable == !wasDisabled)
        return wasDisabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    storeStyle(w);
    // Controls grey out; a top-level window only stops taking input, as on the original.
    if (w->widget && (w->style & WS_CHILD))
        w->widget->setEnabled(enable);
    dispatch(hwnd, WM_ENABLE, enable, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Window* w = find(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd)
{
    Window* w = find(hwnd);
    // An unknown handle may belong to the other process, which is asked instead.
    if (!w)
        return iconicInOtherProcess(hwnd);
    return w->widget && w->widget->isMinimized();
}

BOOL IsZoomed(HWND hwnd)
{
    Window* w = find(hwnd);
    return w && w->widget && w->widget->isMaximized();
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint)
{
    return SetWindowPos(
        hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    Window* w = find(hwnd);
    if (!w || !w->widget)
        return FALSE;
    QWidget* q = w->widget;
    QRect g = q->geometry();
    // For a top-level widget move() takes the position of the frame while geometry() starts inside
    // it. Starting from the frame's corner keeps a resize with SWP_NOMOVE from shifting the
    // window.
    if (!(w->style & WS_CHILD))
        g.moveTopLeft(q->frameGeometry().topLeft());
    if (!(flags & SWP_NOMOVE))
        g.moveTopLeft(QPoint(x, y));
    if (!(flags & SWP_NOSIZE))
        g.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
    // True unless both SWP_NOMOVE and SWP_NOSIZE are given.
    if (!(flags & (SWP_NOMOVE | SWP_NOSIZE)) || !(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        if (w->style & WS_CHILD) {
            q->setGeometry(g);
        } else {
            q->move(g.topLeft());
            q->resize(g.size());
        }
    }
    if (!(flags & SWP_NOZORDER)) {
        // HWND_TOP is null, so a null insertAfter raises the window unless SWP_NOZORDER is set, as
        // MoveWindow does.
        if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST)
            q->raise();
        else if (insertAfter == HWND_BOTTOM)
            q->lower();
        else if (Window* a = find(insertAfter); a && a->widget)
            q->stackUnder(a->widget);
    }
    if (flags & SWP_FRAMECHANGED) {
        // Style bits set with SetWindowLong take effect now.
        w->style = (DWORD)::GetWindowLong(hwnd, GWL_STYLE);
        w->exStyle = (DWORD)::GetWindowLong(hwnd, GWL_EXSTYLE);
        applyStyle(w);
    }
    // SW_SHOWNA shows the window without activating it. This comes after the move and the style
    // change, so it appears in its final place and form.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT r)
{
    if (hwnd == GetDesktopWindow() && r)
        return desktopRect(r);
    Window* w = find(hwnd);
    if (!w || !w->widget || !r)
        return FALSE;
    // A child is reported in screen coordinates without a frame, a top-level window with its frame
    // and title bar. Right and bottom lie one past the last pixel: left 10 and width 100 give 110,
    // where QRect::right() would say 109.
    QRect g;
    if (w->style & WS_CHILD)
        g = QRect(w->widget->mapToGlobal(QPoint(0, 0)), w->widget->size());
    else
        g = w->widget->frameGeometry();
    *r = RECT { g.left(), g.top(), g.left() + g.width(), g.top() + g.height() };
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT r)
{
    // desktopRect fills r with the screens' bounds, which are then shifted to start at 0, 0.
    if (hwnd == GetDesktopWindow() && r && desktopRect(r)) {
        *r = RECT { 0, 0, r->right - r->left, r->bottom - r->top };
        return TRUE;
    }
    Window* w = find(hwnd);
    if (!w || !w->widget || !r)
        return FALSE;
    // Leaves out the window's own scroll bars, so it can be smaller than the widget.
    QSize c = clientSize(w);
    *r = RECT { 0, 0, c.width(), c.height() };
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT p)
{
    Window* w = find(hwnd);
    if (!w || !w->widget || !p)
        return FALSE;
    // The client origin is the widget's own corner, since the scroll bars take their room at the
    // right and bottom.
    QPoint g = w->widget->mapToGlobal(QPoint(p->x, p->y));
    p->x = g.x();
    p->y = g.y();
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT p)
{
    Window* w = find(hwnd);
    if (!w || !w->widget || !p)
        return FALSE;
    QPoint c = w->widget->mapFromGlobal(QPoint(p->x, p->y));
    p->x = c.x();
    p->y = c.y();
    return TRUE;
}

// Works out one offset from the two client origins and adds it to each point: from at 100, 50 and
// to at 30, 20 on the screen give 70 and 30. A null window means screen coordinates, with the
// origin 0, 0. The offset is also returned, dx in the low word and dy in the high.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT origin { 0, 0 }, target { 0, 0 };
    if (from)
        ClientToScreen(from, &origin);
    if (to)
        ClientToScreen(to, &target);
    int dx = origin.x - target.x, dy = origin.y - target.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG((WORD)(short)dx, (WORD)(short)dy);
}

BOOL InvalidateRect(HWND hwnd, const RECT* r, BOOL erase)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    // Without a rectangle the whole window is marked.
    if (r) {
        QRect q(r->left, r->top, r->right - r->left, r->bottom - r->top);
        requestPaint(w, &q, erase);
    } else {
        requestPaint(w, nullptr, erase);
    }
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* r)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    // Takes the area off the pending region, so a later UpdateWindow doesn't paint it.
    if (r)
        w->invalid -= QRect(r->left, r->top, r->right - r->left, r->bottom - r->top);
    else
        w->invalid = QRegion();
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w || !w->widget)
        return FALSE;
    // repaint() paints before it returns, unlike the request made by InvalidateRect. With nothing
    // invalid or the widget hidden, no painting happens and the call still succeeds.
    if (!w->invalid.isEmpty() && w->widget->isVisible())
        w->widget->repaint(w->invalid);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* r, HRGN, UINT flags)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    // The order matters: the region is settled first and painted last. With both flags, validating
    // undoes the invalidation of the same area.
    if (flags & RDW_INVALIDATE)
        InvalidateRect(hwnd, r, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE)
        ValidateRect(hwnd, r);
    // The children get no rectangle, as r is in this window's coordinates, so each is treated as a
    // whole.
    if (flags & RDW_ALLCHILDREN)
        for (HWND c : childrenOf(hwnd))
            RedrawWindow(c, nullptr, nullptr, flags & ~RDW_UPDATENOW);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        UpdateWindow(hwnd);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT r, BOOL)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    // The smallest rectangle around the pending region, which is left as it is. With nothing
    // pending, r becomes all zeros and the result is FALSE.
    QRect b = w->invalid.boundingRect();
    if (r)
        *r = RECT { b.left(), b.top(), b.left() + b.width(), b.top() + b.height() };
    return !b.isEmpty();
}

BOOL BringWindowToTop(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w || !w->widget)
        return FALSE;
    // Changes the stacking only; SetForegroundWindow also activates.
    w->widget->raise();
    return TRUE;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w || !w->widget) {
        return foregroundOtherProcess(hwnd);
    }
    QWidget* top = w->widget->window();
    // Restored first, because raising a minimized window wouldn't bring it back on the screen.
    if (top->isMinimized())
        top->showNormal();
    top->raise();
    top->activateWindow();
    return TRUE;
}

HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

HWND GetActiveWindow()
{
    QWidget* a = QApplication::activeWindow();
    // Null while no window of this program is active.
    return a ? handleOf(a) : nullptr;
}

HWND SetActiveWindow(HWND hwnd)
{
    HWND old = GetActiveWindow();
    Window* w = find(hwnd);
    // A child can't be active itself, so the top-level window around it is activated.
    if (w && w->widget)
        w->widget->window()->activateWindow();
    return old;
}

BOOL FlashWindow(HWND hwnd, BOOL)
{
    Window* w = find(hwnd);
    if (w && w->widget)
        QApplication::alert(w->widget->window());
    return FALSE;
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data)
{
    Window* w = find(hwnd);
    if (!w || !name)
        return FALSE;
    // A name can be a small integer in place of a pointer and mustn't be read as text then, so 123
    // is stored under "#123". GetProp and RemoveProp must build the key in the same way. Setting a
    // name again replaces its value.
    w->props[IS_INTRESOURCE(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name)] = data;
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name)
{
    Window* w = find(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(IS_INTRESOURCE(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name));
    // A missing property and one stored as null look the same to the caller.
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name)
{
    Window* w = find(hwnd);
    if (!w || !name)
        return nullptr;
    std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name);
    auto it = w->props.find(key);
    if (it == w->props.end())
        return nullptr;
    // The handle goes back to the caller and isn't freed here.
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

BOOL IsWindowUnicode(HWND)
{
    return FALSE;
}

BOOL AdjustWindowRectEx(LPRECT, DWORD, BOOL, DWORD)
{
    // The rectangle is left as it came: no frame is added, in keeping with SetWindowPos, which
    // gives its size to the widget without the frame.
    return TRUE;
}
