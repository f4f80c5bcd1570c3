#pragma once
// A mouse gesture of the label designer's view: the tool in hand, the drag mode (a selection
// handle 0 to 7, the rounded corner, idle or moving), the object a handle belongs to, the
// button, the rubber band and its anchor.
#include "platform/mfc/afxwin.h"

class CBaseObject;

class CViewGesture
{
public:
    enum Tool {
        toolSelect,
        toolRectangle,
        toolRoundRect,
        toolEllipse,
        toolDiamond,
        toolText,
        toolCirText,
        toolImage
    };
    // Drag modes past the handles 0 to 7.
    enum { dragCorner = 8, dragIdle = 9, dragMove = 10 };

    int CurrentTool() const { return m_nCurrentTool; }
    void SetTool(int tool) { m_nCurrentTool = tool; }
    int DragMode() const { return m_nDragMode; }
    // The object whose handle or corner is dragged; null otherwise.
    CBaseObject* DragObject() const { return m_pDragObject; }
    bool ButtonDown() const { return m_bButtonDown != FALSE; }
    bool RubberBand() const { return m_bRubberBand != FALSE; }
    // Where the button went down, in work-surface pixels: the band's anchor.
    CPoint Anchor() const { return m_ptButtonDown; }
    // The client pixel of the last mouse move (or of the press).
    CPoint LastMove() const { return m_ptLastMove; }

    // The button went down at `surface` (work-surface pixel), `client` (client pixel).
    void Press(CPoint surface, CPoint client);
    void StartBand() { m_bRubberBand = TRUE; }
    void StartMove() { m_nDragMode = dragMove; }
    // Records a move to `client`; false when the pointer is where it last was.
    bool MoveTo(CPoint client);
    // What a press here would do: a drag mode and, for a handle, its object.
    void Hover(int mode, CBaseObject* object);
    void Idle();
    // The button came up; false when the gesture had been ended before.
    bool Release();
    // Ends the gesture at once: button up, no band, idle.
    void End();

    // The selection is being moved with the button down.
    bool Moving() const { return m_nDragMode == dragMove && m_bButtonDown; }
    // A handle or the rounded corner is being dragged with the button down.
    bool Resizing() const { return m_nDragMode >= 0 && m_nDragMode <= dragCorner && m_bButtonDown; }
    // The cursor id the tool or the drag mode shows; 0 for the class cursor.
    int CursorId() const;

private:
    int m_nCurrentTool = toolSelect;
    int m_nDragMode = dragIdle;
    CBaseObject* m_pDragObject = nullptr;
    BOOL m_bButtonDown = FALSE;
    BOOL m_bRubberBand = FALSE;
    CPoint m_ptButtonDown { 0, 0 }; // work-surface pixel
    CPoint m_ptLastMove { -1, -1 }; // client pixel of the last mouse move
};
