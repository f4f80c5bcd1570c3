/*
 * Draws, stores and hit-tests a filled shape whose form is picked by m_nType. Draw adds the offset
 * to the stored box, zooms it unless printing and hands it to GDI; HitTest works on the zoomed
 * box, while IntersectsRect stays in unzoomed units. Both tests use the same geometry helpers, and
 * drawing and testing share DiamondPoints, so a diamond is hit where it is seen. A rounded
 * rectangle can have one more handle, which HitTestHandle and DrawTracker place with
 * CornerHandleCentre.
 */
#include "labeldoc/objects/Shape.h"

#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/objects/ArchiveFields.h"
#include "labeldoc/objects/Numbers.h"
#include "labeldoc/objects/QuadGeometry.h"

#include <algorithm>

IMPLEMENT_SERIAL(CShape, CBaseObject, 0)

CShape::CShape()
{
    m_nBorderWidth = 0;
    m_nCornerWidth = 0;
    m_nCornerHeight = 0;
}

CShape::CShape(const RECT& r, int type, COLORREF fill, COLORREF border)
    : m_crFill(fill)
    , m_crBorder(border)
    , m_nType(type)
{
    SetBox(r);
}

void CShape::Serialize(CArchive& ar)
{
    CBaseObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << DWORD(m_crFill) << DWORD(m_crBorder) << WORD(m_nType) << LONG(m_nBorderWidth)
           << LONG(m_nCornerWidth) << LONG(m_nCornerHeight);
        return;
    }
    // Fields must be read in the order and widths they were stored in; the type is a WORD in the
    // archive though an int in memory.
    DWORD fill, border;
    WORD type;
    ar >> fill >> border >> type;
    m_crFill = fill;
    m_crBorder = border;
    m_nType = type;
    m_nBorderWidth = ReadBounded(ar, -kMaxBorderWidth, kMaxBorderWidth);
    m_nCornerWidth = ReadCoordinate(ar);
    m_nCornerHeight = ReadCoordinate(ar);
}

void DiamondPoints(const RECT& box, POINT out[4])
{
    // Adding half the signed difference also works for a y-up box: top 0 and bottom -300 give my =
    // -150.
    const int mx = box.left + (box.right - box.left) / 2;
    const int my = box.top + (box.bottom - box.top) / 2;
    out[0] = { mx, box.top };
    out[1] = { box.right, my };
    out[2] = { mx, box.bottom };
    out[3] = { box.left, my };
}

void CShape::Draw(CDC* dc, int dx, int dy)
{
    RECT box { AddSat(m_x, dx), AddSat(m_y, dy), 0, 0 };
    box.right = AddSat(box.left, m_width);
    box.bottom = AddSat(box.top, m_height);
    const float zoom = dc->IsPrinting() ? 1.0f : g_fZoom;
    if (!dc->IsPrinting())
        box = RECT { Zoomed(box.left), Zoomed(box.top), Zoomed(box.right), Zoomed(box.bottom) };
    CBrush brush(m_crFill);
    CBrush* oldBrush = dc->SelectObject(&brush);
    // The border is in device pixels, so DPtoLP turns it into logical units. Below 1 the pen is
    // one pixel wide in the fill colour and blends with the inside.
    SIZE penSize { m_nBorderWidth >= 1 ? m_nBorderWidth : 1, 0 };
    dc->DPtoLP(&penSize);
    CPen pen(PS_SOLID, penSize.cx, m_nBorderWidth >= 1 ? m_crBorder : m_crFill);
    CPen* oldPen = dc->SelectObject(&pen);
    switch (m_nType) {
    case rectangle:
        dc->Rectangle(&box);
        break;
    case roundRect:
        // RoundRect takes the full width and height of the corner ellipse, hence twice the stored
        // size: 500 at zoom 1.4 gives 1400.
        dc->RoundRect(box.left, box.top, box.right, box.bottom,
            TruncToInt(double(float(2 * m_nCornerWidth) * zoom)),
            TruncToInt(double(float(2 * m_nCornerHeight) * zoom)));
        break;
    case ellipse:
        dc->Ellipse(&box);
        break;
    case diamond: {
        POINT pts[4];
        DiamondPoints(box, pts);
        dc->Polygon(pts, 4);
        break;
    }
    default:
        break;
    }
    // Both old objects go back before pen and brush are destroyed at the end of the scope.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// Hit and rubber-band tests work on the shape's geometry, as its region would answer them:
// the region of a shape thousands of units tall holds a rectangle for every unit row, and
// building one took seconds (a diamond 15 cm tall at zoom 2: fifteen seconds a click).
namespace
{

// The corners of the shape's outline: the box's four for the box shapes, the diamond's four.
void outline(int type, const RECT& box, double x[4], double y[4])
{
    if (type == CShape::diamond) {
        POINT p[4];
        DiamondPoints(box, p);
        for (int i = 0; i < 4; ++i) {
            x[i] = p[i].x;
            y[i] = p[i].y;
        }
        return;
    }
    const RECT r = NormalRect(box);
    const double xs[4] = { double(r.left), double(r.right), double(r.right), double(r.left) };
    const double ys[4] = { double(r.top), double(r.top), double(r.bottom), double(r.bottom) };
    for (int i = 0; i < 4; ++i) {
        x[i] = xs[i];
        y[i] = ys[i];
    }
}

// The point (x, y) of the plane lies in the shape (right and bottom edges of the box outside).
bool covers(int type, const RECT& box, double x, double y)
{
    const RECT r = NormalRect(box);
    switch (type) {
    case CShape::rectangle:
    case CShape::roundRect: // its region is the whole box
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    case CShape::ellipse: {
        const double rx = (double(r.right) - r.left) / 2, ry = (double(r.bottom) - r.top) / 2;
        if (rx <= 0 || ry <= 0)
            return false;
        // Offsets from the centre are measured in radii. In a box 0..10 both ways, pixel (0, 0) is
        // tested at 0.5, so both offsets are -0.9 and the sum 1.62 is outside.
        const double dx = (x - (r.left + rx)) / rx, dy = (y - (r.top + ry)) / ry;
        return dx * dx + dy * dy <= 1;
    }
    case CShape::diamond: {
        double px[4], py[4];
        outline(type, box, px, py);
        return QuadCovers(px, py, x, y);
    }
    default:
        return false;
    }
}

// The shape meets the rectangle `r` (normalised, right and bottom outside, not empty).
bool meets(int type, const RECT& box, const RECT& r)
{
    const RECT b = NormalRect(box);
    if (type != CShape::rectangle && type != CShape::roundRect && type != CShape::ellipse
        && type != CShape::diamond)
        return false;
    if (b.right <= b.left || b.bottom <= b.top || r.right <= b.left || b.right <= r.left || r.bottom <= b.top
        || b.bottom <= r.top)
        return false;
    if (type == CShape::rectangle || type == CShape::roundRect)
        return true;
    if (type == CShape::ellipse) { // the rectangle's point nearest the centre
        const double cx = (double(b.left) + b.right) / 2, cy = (double(b.top) + b.bottom) / 2;
        // Half a unit comes off because right and bottom lie outside r; r must not be empty, or
        // the limits of clamp would cross. With the ellipse in 0..10 and r 8..20 both ways, the
        // centre 5 moves to 8, and 0.36 + 0.36 = 0.72 means they meet.
        return covers(type, box, std::clamp(cx, double(r.left), double(r.right) - 0.5),
            std::clamp(cy, double(r.top), double(r.bottom) - 0.5));
    }
    double sx[4], sy[4];
    outline(type, box, sx, sy);
    return QuadMeetsRect(sx, sy, r);
}

} // namespace

BOOL CShape::HitTest(int x, int y)
{
    // The pixel's centre.
    return covers(m_nType, ZoomedBox(), x + 0.5, y + 0.5);
}

BOOL CShape::IntersectsRect(const RECT& rect)
{
    // The rectangle may be given from any corner; one without width or height meets nothing.
    const RECT r = NormalRect(rect);
    return r.right > r.left && r.bottom > r.top && meets(m_nType, RECT { m_x, m_y, Right(), Bottom() }, r);
}

bool CShape::HasCornerHandle() const
{
    // Heights are negative for a box that runs down the page, so -1000 is less than a corner
    // height of -500 and the corner fits.
    return m_nType == roundRect && m_nCornerWidth < m_width && m_height < m_nCornerHeight;
}

POINT CShape::CornerHandleCentre() const
{
    // The corner size goes through LPtoDP as a point, so it stays a length only while g_pRefDC
    // maps the origin to (0, 0). Under y-up units a height of -500 turns positive, which is why y
    // is added while x is subtracted.
    POINT pts[2] = { { Zoomed(Right()), Zoomed(m_y) }, { Zoomed(m_nCornerWidth), Zoomed(m_nCornerHeight) } };
    if (g_pRefDC)
        g_pRefDC->LPtoDP(pts, 2);
    return POINT { pts[0].x - pts[1].x, pts[0].y + pts[1].y };
}

int CShape::HitTestHandle(POINT point)
{
    // The base class's handles win where they overlap the corner handle, whose number is 8.
    int handle = CBaseObject::HitTestHandle(point);
    if (handle != -1)
        return handle;
    return HasCornerHandle() && InHandle(point, CornerHandleCentre()) ? 8 : -1;
}

void CShape::DrawTracker(CDC* dc, int dx, int dy, BOOL bHandles)
{
    CBaseObject::DrawTracker(dc, dx, dy, bHandles);
    if (!bHandles || !HasCornerHandle())
        return;
    POINT centre = CornerHandleCentre();
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    int rop = dc->SetROP2(R2_NOT);
    InvertHandle(dc, centre.x + dx, centre.y + dy);
    dc->SetROP2(rop);
    dc->SelectObject(oldPen);
}
