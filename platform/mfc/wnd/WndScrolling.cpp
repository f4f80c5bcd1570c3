// CWnd's access to the window's own scroll bars.
#include "platform/mfc/afxwin.h"

#include <algorithm>

BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw)
{
    if (!info)
        return FALSE;
    ::SetScrollInfo(m_hWnd, bar, info, redraw);
    // The system call returns the scroll position, which may well be 0, so success is reported
    // separately.
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask)
{
    if (!info)
        return FALSE;
    // The mask argument replaces whatever the caller had put into fMask.
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw)
{
    return ::SetScrollPos(m_hWnd, bar, pos, redraw);
}

int CWnd::GetScrollPos(int bar) const
{
    return ::GetScrollPos(m_hWnd, bar);
}

void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw)
{
    ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
}

void CWnd::GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const
{
    ::GetScrollRange(m_hWnd, bar, minPos, maxPos);
}

int CWnd::GetScrollLimit(int bar)
{
    SCROLLINFO si { sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0 };
    if (!::GetScrollInfo(m_hWnd, bar, &si))
        return 0;
    // The highest position the thumb can reach: the last page must still fit. A range of 0 to 99
    // with a page of 10 gives 90; a page of 0 takes nothing off and gives 99. The result never
    // falls below nMin.
    return std::max(si.nMin, si.nMax - std::max((int)si.nPage - 1, 0));
}

void CWnd::ShowScrollBar(UINT bar, BOOL show)
{
    ::ShowScrollBar(m_hWnd, (int)bar, show);
}

void CWnd::ScrollWindow(int dx, int dy, LPCRECT rect, LPCRECT clip)
{
    ::ScrollWindow(m_hWnd, dx, dy, rect, clip);
}
