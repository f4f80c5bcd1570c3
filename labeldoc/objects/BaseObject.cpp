#include "labeldoc/objects/BaseObject.h"

#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/buffers/DibBuffer.h"
#include "labeldoc/objects/ArchiveFields.h"
#include "labeldoc/objects/DrawScopes.h"
#include "labeldoc/objects/Numbers.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_SERIAL(CBaseObject, CObject, 0)

CBaseObject::CBaseObject() = default;

int CBaseObject::Right() const
{
    return AddSat(m_x, m_width);
}

int CBaseObject::Bottom() const
{
    return AddSat(m_y, m_height);
}

void CBaseObject::SetBox(const RECT& r)
{
    SetPosition(r.left, r.top);
    SetSize((long long)r.right - r.left, (long long)r.bottom - r.top);
}

void CBaseObject::SetPosition(long long x, long long y)
{
    m_x = LimitCoordinate(x);
    m_y = LimitCoordinate(y);
}

void CBaseObject::SetSize(long long width, long long height)
{
    m_width = LimitCoordinate(width);
    m_height = LimitCoordinate(height);
}

RECT CBaseObject::ZoomedBox() const
{
    return RECT { Zoomed(m_x), Zoomed(m_y), Zoomed(Right()), Zoomed(Bottom()) };
}

void CBaseObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << LONG(m_x) << LONG(m_y) << LONG(m_width) << LONG(m_height) << LONG(m_bSelected)
           << LONG(m_bLocked) << LONG(m_bFromLayout);
        return;
    }
    m_x = ReadCoordinate(ar);
    m_y = ReadCoordinate(ar);
    m_width = ReadCoordinate(ar);
    m_height = ReadCoordinate(ar);
    m_bSelected = ReadFlag(ar);
    m_bLocked = ReadFlag(ar);
    m_bFromLayout = ReadFlag(ar);
}

void CBaseObject::Draw(CDC*, int, int)
{
}

BOOL CBaseObject::IntersectsRect(const RECT& rect)
{
    CRgn region;
    region.CreateRectRgn(m_x, m_y, Right(), Bottom());
    RECT r = NormalRect(rect);
    return region.RectInRegion(&r);
}

BOOL CBaseObject::HitTest(int, int)
{
    return FALSE;
}

RECT NormalRect(const RECT& r)
{
    return RECT { std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
        std::max(r.top, r.bottom) };
}

RECT CBaseObject::DeviceBox(CDC* dc) const
{
    RECT box = ZoomedBox();
    if (dc)
        dc->LPtoDP(&box);
    return box;
}

void CBaseObject::HandleCentres(const RECT& device, POINT out[8])
{
    const int l = device.left, t = device.top, r = device.right, b = device.bottom;
    auto mid = [](int a, int c) { return std::min(a, c) + (std::max(a, c) - std::min(a, c)) / 2; };
    const POINT centres[8] = { { l, t }, { mid(l, r), t }, { r, t }, { r, mid(t, b) }, { r, b },
        { mid(l, r), b }, { l, b }, { l, mid(t, b) } };
    std::copy(centres, centres + 8, out);
}

bool CBaseObject::InHandle(POINT point, POINT centre)
{
    return point.x >= centre.x - 3 && point.x < centre.x + 3 && point.y >= centre.y - 3
        && point.y < centre.y + 3;
}

int CBaseObject::HitTestHandle(POINT point)
{
    POINT centres[8];
    HandleCentres(DeviceBox(g_pRefDC), centres);
    for (int i = 0; i < 8; ++i)
        if (InHandle(point, centres[i]))
            return i;
    return -1;
}

void CBaseObject::InvertHandle(CDC* dc, int cx, int cy)
{
    for (int row = cy - 3; row < cy + 3; ++row) {
        dc->MoveTo(cx - 3, row);
        dc->LineTo(cx + 3, row);
    }
}

void WalkLine(int x1, int y1, int x2, int y2, void (*visit)(int x, int y, void* data), void* data)
{
    const long long dx = std::llabs((long long)x2 - x1), dy = -std::llabs((long long)y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    long long err = dx + dy;
    int x = x1, y = y1;
    while (x != x2 || y != y2) {
        visit(x, y, data);
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

namespace
{
struct DashWalk {
    CDC* dc;
    DashRule rule;
};

void dashPixel(int x, int y, void* data)
{
    auto* walk = static_cast<DashWalk*>(data);
    const DWORD sum = DWORD(x) + DWORD(y);
    const DWORD v = walk->rule == DashRule::A ? sum + g_nAntsPhase : sum - g_nAntsPhase;
    walk->dc->SetPixelV(x, y, v % 6 < 3 ? RGB(255, 255, 255) : RGB(0, 0, 0));
}
} // namespace

void DrawDashedLine(CDC* dc, POINT from, POINT to, DashRule rule)
{
    DashWalk walk { dc, rule };
    WalkLine(from.x, from.y, to.x, to.y, dashPixel, &walk);
}

void CBaseObject::DrawTracker(CDC* dc, int dx, int dy, BOOL bHandles)
{
    int mode = dc->SetMapMode(MM_HIMETRIC);
    RECT device = DeviceBox(dc);
    dc->SetMapMode(mode);
    OffsetRect(&device, dx, dy);
    const int l = device.left, t = device.top, r = device.right, b = device.bottom;
    DrawDashedLine(dc, { l, t }, { r, t }, DashRule::A);
    DrawDashedLine(dc, { r, t }, { r, b }, DashRule::A);
    DrawDashedLine(dc, { l, b }, { r, b }, DashRule::B);
    DrawDashedLine(dc, { l, t }, { l, b }, DashRule::B);
    if (!bHandles)
        return;
    POINT centres[8];
    HandleCentres(device, centres);
    static const int order[8] = { 0, 6, 2, 4, 1, 3, 5, 7 };
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    int rop = dc->SetROP2(R2_NOT);
    for (int i : order)
        InvertHandle(dc, centres[i].x, centres[i].y);
    dc->SetROP2(rop);
    dc->SelectObject(oldPen);
}

void CBaseObject::RenderToDib(CDibBuffer*, CDC*)
{
}

void CBaseObject::RenderByDrawing(CDibBuffer* target, CDC* reference)
{
    if (!target || !target->m_bitmap)
        return;
    CDC memory;
    memory.CreateCompatibleDC(reference);
    memory.SetMapMode(MM_HIMETRIC);
    HGDIOBJ old = memory.SelectObject(target->m_bitmap);
    {
        CZoomScope unzoomed(1.0f);
        Draw(&memory, 0, 0);
    }
    memory.SelectObject(old);
}
