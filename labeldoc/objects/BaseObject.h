#pragma once
// The drawing-object base: a box in hundredths of a millimetre (y up, so the box runs from
// m_y down to m_y + m_height), the shared flags, serialization, the handle hit test and the
// animated selection outline.
#include "platform/mfc/afxarch.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/gdi/AfxGdi.h"

class CDibBuffer;

class CBaseObject : public CObject
{
    DECLARE_SERIAL(CBaseObject)
public:
    CBaseObject();
    void Serialize(CArchive& ar) override;

    // Draws at (box + (dx, dy)) page units, zoomed unless the surface prints.
    virtual void Draw(CDC* dc, int dx, int dy);
    // rect in page units, unzoomed.
    virtual BOOL IntersectsRect(const RECT& rect);
    // point in device pixels of the back buffer; the handle 0..7 under it or -1.
    virtual int HitTestHandle(POINT point);
    // (x, y) in zoomed logical units.
    virtual BOOL HitTest(int x, int y);
    // (dx, dy): the page's position on the surface in pixels.
    virtual void DrawTracker(CDC* dc, int dx, int dy, BOOL bHandles);
    // The rectangles of device pixels the dashed outline of DrawTracker(dc, dx, dy, FALSE)
    // covers; returns how many of `out` it filled (at most 4).
    virtual int TrackerRects(CDC* dc, int dx, int dy, RECT out[4]);
    virtual void RenderToDib(CDibBuffer* target, CDC* reference);

    int Right() const;
    int Bottom() const;
    // The box (left, top, right, bottom) with each coordinate times the zoom.
    RECT ZoomedBox() const;
    // The zoomed box in device units of dc (unconverted when dc is null).
    RECT DeviceBox(CDC* dc) const;
    // The box of a rectangle in page units (height negative for a rectangle drawn downward).
    void SetBox(const RECT& r);
    // Every edit sets positions and sizes through these: they keep them within the limits a
    // document file holds, so whatever the editor makes opens again.
    void SetPosition(long long x, long long y);
    void SetSize(long long width, long long height);

    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    BOOL m_bSelected = FALSE;
    BOOL m_bFromLayout = FALSE;
    BOOL m_bLocked = FALSE;
    struct {
        int x, y, width, height;
    } m_rcSaved {};

protected:
    // Draws the object unzoomed into the buffer's bitmap, its page origin at the buffer's
    // top-left corner, through a memory context at the reference's scale.
    void RenderByDrawing(CDibBuffer* target, CDC* reference);
    // The eight handle centres of a device box, in handle order.
    static void HandleCentres(const RECT& device, POINT out[8]);
    // Inverts a 6 x 6 handle square centred at (cx, cy) on the surface.
    static void InvertHandle(CDC* dc, int cx, int cy);
    static bool InHandle(POINT point, POINT centre);
};

RECT NormalRect(const RECT& r);

// Visits the points from (x1, y1) up to, not including, (x2, y2).
void WalkLine(int x1, int y1, int x2, int y2, void (*visit)(int x, int y, void* data), void* data);

// The outline's dashes: three white, three black pixels running with g_nAntsPhase.
enum class DashRule { A, B };
void DrawDashedLine(CDC* dc, POINT from, POINT to, DashRule rule);
// Narrows a walk to the part that can touch `box` (false: none can); drawing outside the
// surface's clip box is left out.
bool ClipWalk(POINT& from, POINT& to, RECT box);
