#include "labeldoc/objects/Shape.h"

#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/objects/ArchiveFields.h"
#include "labeldoc/objects/Numbers.h"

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
    SIZE penSize { m_nBorderWidth >= 1 ? m_nBorderWidth : 1, 0 };
    dc->DPtoLP(&penSize);
    CPen pen(PS_SOLID, penSize.cx, m_nBorderWidth >= 1 ? m_crBorder : m_crFill);
    CPen* oldPen = dc->SelectObject(&pen);
    switch (m_nType) {
    case rectangle:
        dc->Rectangle(&box);
        break;
    case roundRect:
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
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

bool CShape::MakeRegion(CRgn& region, const RECT& box) const
{
    switch (m_nType) {
    case rectangle:
    case roundRect: {
        RECT r = NormalRect(box);
        return region.CreateRectRgn(r.left, r.top, r.right, r.bottom);
    }
    case ellipse: {
        RECT r = NormalRect(box);
        return region.CreateEllipticRgn(r.left, r.top, r.right, r.bottom);
    }
    case diamond: {
        POINT pts[4];
        DiamondPoints(box, pts);
        return region.CreatePolygonRgn(pts, 4, ALTERNATE);
    }
    default:
        return false;
    }
}

BOOL CShape::HitTest(int x, int y)
{
    CRgn region;
    return MakeRegion(region, ZoomedBox()) && region.PtInRegion(x, y);
}

BOOL CShape::IntersectsRect(const RECT& rect)
{
    CRgn region;
    RECT r = NormalRect(rect);
    return MakeRegion(region, RECT { m_x, m_y, Right(), Bottom() }) && region.RectInRegion(&r);
}

bool CShape::HasCornerHandle() const
{
    return m_nType == roundRect && m_nCornerWidth < m_width && m_height < m_nCornerHeight;
}

POINT CShape::CornerHandleCentre() const
{
    POINT pts[2] = { { Zoomed(Right()), Zoomed(m_y) }, { Zoomed(m_nCornerWidth), Zoomed(m_nCornerHeight) } };
    if (g_pRefDC)
        g_pRefDC->LPtoDP(pts, 2);
    return POINT { pts[0].x - pts[1].x, pts[0].y + pts[1].y };
}

int CShape::HitTestHandle(POINT point)
{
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
