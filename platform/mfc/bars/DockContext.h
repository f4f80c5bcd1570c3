#pragma once
// CDockContext: the user moving a bar. Pressing its gripper or title strip (or a floating bar's
// caption) and dragging shows an outline that follows the pointer: thin over a side of the frame
// the bar may dock on, thick where it would float. Releasing docks the bar on that side, among
// the bars already there, or floats it at the outline; Escape or the right button cancels, and
// Control held keeps it from docking. A double click floats a docked bar at its last floating
// place or docks a floating one on its last side.
#include "platform/mfc/gdi/Geometry.h"

#include <memory>

class CControlBar;
class DragOutline;

class CDockContext
{
public:
    explicit CDockContext(CControlBar* bar);
    ~CDockContext();
    CDockContext(const CDockContext&) = delete;
    CDockContext& operator=(const CDockContext&) = delete;

    // The pointer pressed at `screen`: the bar takes the capture; the drag shows once the
    // pointer has moved a little.
    void StartDrag(CPoint screen);
    void Move(CPoint screen, bool control);
    // Docks or floats the bar where the pointer is released.
    void EndDrag(CPoint screen, bool control);
    void CancelDrag();
    // Escape cancels; Control pressed or released redraws the outline. TRUE when taken.
    BOOL OnKey(UINT vk, bool down);
    void ToggleDocking();

    bool IsTracking() const { return m_bTracking; }
    bool IsDragging() const { return m_bDragging; }
    // Where a release at `screen` would put the bar: a side (CBRS_ALIGN_*) or 0 to float.
    DWORD SideAt(CPoint screen, bool control) const;
    // The outline as shown now (screen coordinates) and its width: thin over a side, thick
    // when the bar would float.
    CRect OutlineRect() const { return m_rectOutline; }
    int OutlineThickness() const;
    // The drag going on in this program, if any.
    static CDockContext* Active();

    enum { thinOutline = 1, thickOutline = 3, snapDistance = 16 };

    CControlBar* m_pBar;

private:
    CRect outlineFor(CPoint screen, DWORD side) const;
    void update(CPoint screen, bool control);
    void finish();

    bool m_bTracking = false;
    bool m_bDragging = false;
    bool m_bControl = false;
    CPoint m_ptStart, m_ptLast;
    // Where the pointer holds the bar, from the bar's top-left corner.
    CSize m_szOffset;
    // What a floating bar's small frame adds around it.
    CSize m_szFrame;
    DWORD m_dwSide = 0;
    CRect m_rectOutline;
    std::unique_ptr<DragOutline> m_outline;
};
