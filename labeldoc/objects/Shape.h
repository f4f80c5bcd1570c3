#pragma once
// A filled shape with an outline: rectangle, rounded rectangle, ellipse or diamond.
#include "labeldoc/objects/BaseObject.h"

class CShape : public CBaseObject
{
    DECLARE_SERIAL(CShape)
public:
    enum Type { rectangle = 0, roundRect = 1, ellipse = 2, diamond = 3 };

    CShape();
    CShape(const RECT& r, int type, COLORREF fill, COLORREF border);
    void Serialize(CArchive& ar) override;

    void Draw(CDC* dc, int dx, int dy) override;
    void RenderToDib(CDibBuffer* target, CDC* reference) override { RenderByDrawing(target, reference); }
    BOOL IntersectsRect(const RECT& rect) override;
    int HitTestHandle(POINT point) override;
    BOOL HitTest(int x, int y) override;
    void DrawTracker(CDC* dc, int dx, int dy, BOOL bHandles) override;

    // The corner-radius handle of a rounded rectangle whose corner fits in the box.
    bool HasCornerHandle() const;
    POINT CornerHandleCentre() const;

    COLORREF m_crFill = RGB(255, 255, 255);
    COLORREF m_crBorder = RGB(255, 255, 255);
    int m_nType = rectangle;
    int m_nBorderWidth = 1; // device pixels; below 1: no visible outline
    int m_nCornerWidth = 500;
    int m_nCornerHeight = -500;
};

// The diamond's points, top, right, bottom, left, over a box.
void DiamondPoints(const RECT& box, POINT out[4]);
