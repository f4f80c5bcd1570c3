/*
 * Keeps the state of one mouse gesture: hovering sets the drag mode, a press the anchor, and a
 * release lifts the button. Release leaves mode and object alone, so the view can still tell what
 * was dragged; Idle or End clears them.
 */
#include "labelapp/view/ViewGesture.h"

void CViewGesture::Press(CPoint surface, CPoint client)
{
    m_bButtonDown = TRUE;
    m_ptButtonDown = surface;
    m_ptLastMove = client;
}

bool CViewGesture::MoveTo(CPoint client)
{
    if (client == m_ptLastMove)
        return false;
    m_ptLastMove = client;
    return true;
}

void CViewGesture::Hover(int mode, CBaseObject* object)
{
    m_nDragMode = mode;
    m_pDragObject = object;
}

void CViewGesture::Idle()
{
    m_nDragMode = dragIdle;
    m_pDragObject = nullptr;
}

bool CViewGesture::Release()
{
    const bool wasDown = m_bButtonDown;
    m_bButtonDown = FALSE;
    m_bRubberBand = FALSE;
    return wasDown;
}

void CViewGesture::End()
{
    Release();
    Idle();
}

int CViewGesture::CursorId() const
{
    // Indexed by tool; a 0 falls through to the drag mode's cursor.
    static const int toolCursors[] = { 0, 104, 150, 151, 152, 153, 0, 154 };
    if (m_nCurrentTool > 0 && m_nCurrentTool < 8 && toolCursors[m_nCurrentTool])
        return toolCursors[m_nCurrentTool];
    static const int modeCursors[] = { 135, 133, 134, 132, 135, 133, 134, 132, 204, 0, 131 };
    return m_nDragMode >= 0 && m_nDragMode <= dragMove ? modeCursors[m_nDragMode] : 0;
}
