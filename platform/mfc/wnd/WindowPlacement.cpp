// Window placement and deferred positioning.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/internal/Window_p.h"

#include <vector>

using namespace mfc_internal;

// One pending batch, which belongs to the holder of the HDWP until EndDeferWindowPos, or a failing
// DeferWindowPos, frees it.
struct DeferredPositions {
    std::vector<WINDOWPOS> moves;
};

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    Window* w = find(hwnd);
    if (!w || !w->widget || !placement)
        return FALSE;
    QWidget* q = w->widget;
    placement->flags = 0;
    // Minimised is tested first, so a window that is both minimised and maximised reports
    // SW_SHOWMINIMIZED.
    placement->showCmd = q->isMinimized() ? SW_SHOWMINIMIZED
        : q->isMaximized()                ? SW_SHOWMAXIMIZED
                                          : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT { -1, -1 };
    placement->ptMaxPosition = POINT { -1, -1 };
    // Qt keeps the restored geometry of a minimised or maximised window.
    QRect r = (q->isMinimized() || q->isMaximized()) && q->normalGeometry().isValid() ? q->normalGeometry()
                                                                                      : q->geometry();
    // In the top-level branch, a frame at (100, 100) with its client area at (108, 130) gives an
    // offset of (8, 30), so a restored corner of (108, 130) is reported as (100, 100).
    if (w->style & WS_CHILD)
        r = QRect(q->pos(), q->size());
    else // as SetWindowPos takes it: the frame's top-left corner with the client size
        r.moveTopLeft(r.topLeft() - (q->geometry().topLeft() - q->frameGeometry().topLeft()));
    // RECT edges are exclusive, while QRect::right() is left + width - 1: left 10 and width 100
    // must give 110, not 109.
    placement->rcNormalPosition = RECT { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() };
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    Window* w = find(hwnd);
    if (!w || !w->widget || !placement)
        return FALSE;
    const RECT& r = placement->rcNormalPosition;
    SetWindowPos(
        hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, (int)placement->showCmd);
    return TRUE;
}

HDWP BeginDeferWindowPos(int count)
{
    auto* batch = new DeferredPositions;
    // A negative count must become 0, as the cast to size_t would turn it into a huge reservation.
    batch->moves.reserve(count > 0 ? (size_t)count : 0);
    return batch;
}

HDWP DeferWindowPos(HDWP batch, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!batch)
        return nullptr;
    if (!find(hwnd)) {
        // As on Windows, a bad window ends the batch.
        delete batch;
        return nullptr;
    }
    batch->moves.push_back(WINDOWPOS { hwnd, insertAfter, x, y, cx, cy, flags });
    return batch;
}

BOOL EndDeferWindowPos(HDWP batch)
{
    if (!batch)
        return FALSE;
    BOOL ok = TRUE;
    // SetWindowPos stands left of && so that the remaining windows still move after one has
    // failed.
    for (const WINDOWPOS& m : batch->moves)
        ok = SetWindowPos(m.hwnd, m.hwndInsertAfter, m.x, m.y, m.cx, m.cy, m.flags) && ok;
    delete batch;
    return ok;
}
