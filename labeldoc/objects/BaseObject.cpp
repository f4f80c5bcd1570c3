/*
 * Keeps the box and flags common to drawing objects, stores them, and draws and hit-tests the
 * selection outline. Positions and sizes enter through the limiting setters or the checked reads
 * of Serialize; ZoomedBox and DeviceBox then turn them into device pixels for the tracker and its
 * handles. For dashed edges, dashTargetOf examines the surface once, ClipWalk shortens a line to
 * the visible part, and the points go straight into DIB bits or through SetPixelV. Both ways must
 * give the same pattern, which moves with the shared g_nAntsPhase. Draw, HitTest and RenderToDib
 * do nothing useful until a derived class overrides them.
 */
#include "labeldoc/objects/BaseObject.h"

#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/buffers/DibBuffer.h"
#include "labeldoc/objects/ArchiveFields.h"
#include "labeldoc/objects/DrawScopes.h"
#include "labeldoc/objects/Numbers.h"

#include <algorithm>
#include <cmath>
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
    // Subtracts in 64 bits: edges at -2,000,000,000 and 2,000,000,000 lie 4,000,000,000 apart,
    // more than an int holds, and SetSize limits the result.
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
    // Zooms the edges, not the size, so two objects that share an edge still share it after
    // rounding.
    return RECT { Zoomed(m_x), Zoomed(m_y), Zoomed(Right()), Zoomed(Bottom()) };
}

void CBaseObject::Serialize(CArchive& ar)
{
    // Both branches must keep the same seven fields in the same order, each stored as a 32-bit
    // value; a field added to one side alone shifts everything read after it.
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
    // Uses the unzoomed box, so rect has to be in the same units. It may have been dragged in any
    // direction, as NormalRect orders its edges.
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
    // The conversion follows the map mode dc has at that moment, so callers set it first. Without
    // a dc the zoomed logical box is returned, and in a mode whose y axis points up top and bottom
    // may come out exchanged.
    RECT box = ZoomedBox();
    if (dc)
        dc->LPtoDP(&box);
    return box;
}

void CBaseObject::HandleCentres(const RECT& device, POINT out[8])
{
    // Numbered clockwise from the left top corner: even indices are corners, odd ones edge
    // middles. HitTestHandle returns these numbers. The middle is measured from the smaller edge,
    // so 5 and 10 give 7 in either order.
    const int l = device.left, t = device.top, r = device.right, b = device.bottom;
    auto mid = [](int a, int c) { return std::min(a, c) + (std::max(a, c) - std::min(a, c)) / 2; };
    const POINT centres[8] = { { l, t }, { mid(l, r), t }, { r, t }, { r, mid(t, b) }, { r, b },
        { mid(l, r), b }, { l, b }, { l, mid(t, b) } };
    std::copy(centres, centres + 8, out);
}

bool CBaseObject::InHandle(POINT point, POINT centre)
{
    // Half open, six pixels each way: a centre at 10 takes 7 to 12. InvertHandle covers the same
    // square, because LineTo leaves out its end point.
    return point.x >= centre.x - 3 && point.x < centre.x + 3 && point.y >= centre.y - 3
        && point.y < centre.y + 3;
}

int CBaseObject::HitTestHandle(POINT point)
{
    POINT centres[8];
    HandleCentres(DeviceBox(g_pRefDC), centres);
    // The lowest index wins where the handles of a small box overlap; -1 means none was hit.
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
    // Bresenham's walk with 64-bit errors, as coordinate differences can exceed an int. The end
    // point is not visited, and equal ends visit nothing: from (0, 0) to (3, 1) it calls visit for
    // (0, 0), (1, 0) and (2, 1).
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
    // Three white points, then three black, along x + y. A growing phase moves the dashes towards
    // smaller sums under rule A and towards larger ones under B, so with A on the top and right
    // edges and B on the others they run round the box in one direction.
    const DWORD v = walk->rule == DashRule::A ? sum + g_nAntsPhase : sum - g_nAntsPhase;
    walk->dc->SetPixelV(x, y, v % 6 < 3 ? RGB(255, 255, 255) : RGB(0, 0, 0));
}
} // namespace

// Narrows a walk from `from` towards `to` (not included) to the part that can touch `box`,
// with a pixel to spare: an outline far larger than the surface (a large object, a high zoom)
// cost a pixel call for every point of it. Lines along an axis keep exactly their points;
// a slanting line crossing the box's edge is walked from its crossings. False when no part
// of the line can touch the box.
bool ClipWalk(POINT& from, POINT& to, RECT box)
{
    box = NormalRect(box);
    const long long left = (long long)box.left - 1, right = (long long)box.right + 1;
    const long long top = (long long)box.top - 1, bottom = (long long)box.bottom + 1;
    const long long x1 = from.x, y1 = from.y, x2 = to.x, y2 = to.y;
    auto inside
        = [&](long long x, long long y) { return x >= left && x <= right && y >= top && y <= bottom; };
    if (inside(x1, y1) && inside(x2, y2))
        return true;
    if (y1 == y2 || x1 == x2) {
        const bool across = y1 == y2;
        const long long a1 = across ? x1 : y1, a2 = across ? x2 : y2, other = across ? y1 : x1;
        if (a1 == a2 || (across ? other < top || other > bottom : other < left || other > right))
            return false;
        const long long step = a1 < a2 ? 1 : -1;
        const long long last = a2 - step; // the last point visited
        const long long lo = std::max(std::min(a1, last), across ? left : top);
        const long long hi = std::min(std::max(a1, last), across ? right : bottom);
        if (lo > hi)
            return false;
        // The end moves one step past the last point kept, since it is not visited itself. Walking
        // from x = 100 to -50 with a box from 0 to 20, lo is -1 and hi is 21, so the walk becomes
        // 21 to -2.
        const long long b1 = step > 0 ? lo : hi, b2 = (step > 0 ? hi : lo) + step;
        (across ? from.x : from.y) = LONG(b1);
        (across ? to.x : to.y) = LONG(b2);
        return true;
    }
    // Liang-Barsky over the box widened by another pixel.
    const double dx = double(x2 - x1), dy = double(y2 - y1);
    // t runs from 0 at the start to 1 at the end. No p is zero, as axis lines returned above. For
    // (-20, 5) to (20, 10) and a box from 0 to 10 both ways, t0 is 0.45 and t1 is 0.8, which gives
    // (-2, 7) to (12, 9).
    double t0 = 0, t1 = 1;
    const double p[4] = { -dx, dx, -dy, dy };
    const double q[4] = { double(x1 - (left - 1)), double(right + 1 - x1), double(y1 - (top - 1)),
        double(bottom + 1 - y1) };
    for (int i = 0; i < 4; ++i) {
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    if (t0 > t1)
        return false;
    const POINT a { LONG(std::lround(double(x1) + t0 * dx)), LONG(std::lround(double(y1) + t0 * dy)) };
    const POINT b { LONG(std::lround(double(x1) + t1 * dx)), LONG(std::lround(double(y1) + t1 * dy)) };
    // An end that was not cut keeps its exact point, free of rounding.
    if (t0 > 0)
        from = a;
    if (t1 < 1)
        to = b;
    return true;
}

namespace
{
// The bits of a DIB section a surface draws on in pixels (MM_TEXT, no origins), clipped to
// one rectangle at most: there the dashes are written straight into the bits, as a pixel call
// for every point of every outline cost the marching ants their pace.
struct DibWalk {
    BYTE* bits = nullptr;
    int width = 0, height = 0, stride = 0, bytes = 0;
    bool bottomUp = true;
    RECT clip {};
    DashRule rule = DashRule::A;
};

bool dibOf(CDC* dc, int clipKind, const RECT& clipBox, DibWalk& out)
{
    // Bits can be addressed by x and y only if logical and device coordinates agree. A complex
    // region is refused because one rectangle cannot describe it; ERROR leaves the whole bitmap as
    // the clip.
    if (dc->IsPrinting() || dc->GetMapMode() != MM_TEXT || dc->GetViewportOrg() != CPoint(0, 0)
        || dc->GetWindowOrg() != CPoint(0, 0) || (clipKind != SIMPLEREGION && clipKind != ERROR))
        return false;
    auto bitmap = static_cast<HGDIOBJ>(::GetCurrentObject(dc->m_hDC, OBJ_BITMAP));
    DIBSECTION ds {};
    // GetObject fills a full DIBSECTION only for a DIB section; for other bitmaps it returns a
    // smaller size, and the caller falls back to SetPixelV.
    if (!bitmap || ::GetObject(bitmap, sizeof ds, &ds) != int(sizeof ds) || !ds.dsBm.bmBits
        || (ds.dsBm.bmBitsPixel != 24 && ds.dsBm.bmBitsPixel != 32) || ds.dsBmih.biCompression != BI_RGB)
        return false;
    out.bits = static_cast<BYTE*>(ds.dsBm.bmBits);
    out.width = ds.dsBm.bmWidth;
    out.height = std::abs(ds.dsBm.bmHeight);
    out.stride = ds.dsBm.bmWidthBytes;
    out.bytes = ds.dsBm.bmBitsPixel / 8;
    out.bottomUp = ds.dsBmih.biHeight > 0;
    out.clip = RECT { 0, 0, out.width, out.height };
    if (clipKind == SIMPLEREGION)
        ::IntersectRect(&out.clip, &out.clip, &clipBox);
    return true;
}

void dashBit(int x, int y, void* data)
{
    auto* walk = static_cast<DibWalk*>(data);
    // ClipWalk leaves spare pixels around the box, so each point still needs this test before it
    // becomes an address.
    if (x < walk->clip.left || x >= walk->clip.right || y < walk->clip.top || y >= walk->clip.bottom)
        return;
    const DWORD sum = DWORD(x) + DWORD(y);
    const DWORD v = walk->rule == DashRule::A ? sum + g_nAntsPhase : sum - g_nAntsPhase;
    const BYTE level = v % 6 < 3 ? 255 : 0;
    // A bottom-up bitmap stores its last row first: with height 100, y = 0 lies in row 99 of
    // memory.
    BYTE* p = walk->bits + size_t(walk->bottomUp ? walk->height - 1 - y : y) * size_t(walk->stride)
        + size_t(x) * size_t(walk->bytes);
    p[0] = p[1] = p[2] = level;
}

// Where dashes go: the surface's clip box, and its bits when they can be written directly.
struct DashTarget {
    CDC* dc = nullptr;
    RECT clipBox {};
    int clipKind = ERROR;
    bool direct = false;
    DibWalk bits;
};

DashTarget dashTargetOf(CDC* dc)
{
    DashTarget t;
    t.dc = dc;
    t.clipKind = dc->GetClipBox(&t.clipBox);
    if (t.clipKind != NULLREGION)
        t.direct = dibOf(dc, t.clipKind, t.clipBox, t.bits);
    return t;
}

// A line along an axis (an outline's edge) walked along its row or column of bits, the points
// from `from` up to `to` (not included) that lie in the clip. False for a slanting line.
bool dashAlongAxis(const DibWalk& bits, POINT from, POINT to)
{
    const bool across = from.y == to.y;
    if (!across && from.x != to.x)
        return false;
    const long long a1 = across ? from.x : from.y, a2 = across ? to.x : to.y;
    const long long other = across ? from.y : from.x;
    // True means handled, even when nothing is drawn; false would send the line on to WalkLine.
    if (a1 == a2)
        return true;
    const long long last = a2 + (a1 < a2 ? -1 : 1);
    const RECT& c = bits.clip;
    if (other < (across ? c.top : c.left) || other >= (across ? c.bottom : c.right))
        return true;
    // Both bounds are inclusive, hence the 1 taken off the clip's right or bottom. Walking from
    // low to high is right for either direction, as a point's colour does not depend on where the
    // line began.
    const long long lo = std::max<long long>(std::min(a1, last), across ? c.left : c.top);
    const long long hi = std::min<long long>(std::max(a1, last), (across ? c.right : c.bottom) - 1);
    if (lo > hi)
        return true;
    const long long x0 = across ? lo : other, y0 = across ? other : lo;
    BYTE* p = bits.bits + size_t(bits.bottomUp ? bits.height - 1 - y0 : y0) * size_t(bits.stride)
        + size_t(x0) * size_t(bits.bytes);
    const ptrdiff_t step
        = across ? bits.bytes : (bits.bottomUp ? -ptrdiff_t(bits.stride) : ptrdiff_t(bits.stride));
    // The dash of a point depends on x + y alone, which grows by one a step.
    DWORD v = DWORD(x0) + DWORD(y0);
    v = bits.rule == DashRule::A ? v + g_nAntsPhase : v - g_nAntsPhase;
    for (long long a = lo; a <= hi; ++a, ++v, p += step) {
        const BYTE level = v % 6 < 3 ? 255 : 0;
        p[0] = p[1] = p[2] = level;
    }
    return true;
}

void drawDashed(const DashTarget& target, POINT from, POINT to, DashRule rule)
{
    // With ERROR there is no usable clip box to narrow the walk to, so the whole line is walked.
    if (target.clipKind == NULLREGION || (target.clipKind != ERROR && !ClipWalk(from, to, target.clipBox)))
        return;
    if (target.direct) {
        // Copied because the target is shared by edges with different rules.
        DibWalk bits = target.bits;
        bits.rule = rule;
        if (!dashAlongAxis(bits, from, to))
            WalkLine(from.x, from.y, to.x, to.y, dashBit, &bits);
        return;
    }
    DashWalk walk { target.dc, rule };
    WalkLine(from.x, from.y, to.x, to.y, dashPixel, &walk);
}
} // namespace

void DrawDashedLine(CDC* dc, POINT from, POINT to, DashRule rule)
{
    drawDashed(dashTargetOf(dc), from, to, rule);
}

void CBaseObject::DrawTracker(CDC* dc, int dx, int dy, BOOL bHandles)
{
    // MM_HIMETRIC is set only to convert the box; the caller's mode is back before drawing. The
    // offset is added afterwards, so dx and dy count device pixels.
    int mode = dc->SetMapMode(MM_HIMETRIC);
    RECT device = DeviceBox(dc);
    dc->SetMapMode(mode);
    OffsetRect(&device, dx, dy);
    const int l = device.left, t = device.top, r = device.right, b = device.bottom;
    const DashTarget target = dashTargetOf(dc);
    drawDashed(target, { l, t }, { r, t }, DashRule::A);
    drawDashed(target, { r, t }, { r, b }, DashRule::A);
    drawDashed(target, { l, b }, { r, b }, DashRule::B);
    drawDashed(target, { l, t }, { l, b }, DashRule::B);
    if (!bHandles)
        return;
    POINT centres[8];
    HandleCentres(device, centres);
    // Each index appears once, as inverting a handle a second time would erase it.
    static const int order[8] = { 0, 6, 2, 4, 1, 3, 5, 7 };
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    int rop = dc->SetROP2(R2_NOT);
    for (int i : order)
        InvertHandle(dc, centres[i].x, centres[i].y);
    // The old pen has to be selected again before the local one is destroyed.
    dc->SetROP2(rop);
    dc->SelectObject(oldPen);
}

int CBaseObject::TrackerRects(CDC* dc, int dx, int dy, RECT out[4])
{
    int mode = dc->SetMapMode(MM_HIMETRIC);
    // The strips need ordered edges, and as a RECT excludes its right and bottom, each is one
    // pixel thick: l = 10, r = 20, t = 5 gives a top strip from (10, 5) to (21, 6). Handles are
    // not covered.
    RECT device = NormalRect(DeviceBox(dc));
    dc->SetMapMode(mode);
    OffsetRect(&device, dx, dy);
    const LONG l = device.left, t = device.top, r = device.right, b = device.bottom;
    out[0] = RECT { l, t, r + 1, t + 1 };
    out[1] = RECT { r, t, r + 1, b + 1 };
    out[2] = RECT { l, b, r + 1, b + 1 };
    out[3] = RECT { l, t, l + 1, b + 1 };
    return 4;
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
        // The buffer is drawn at zoom 1, whatever zoom the view has.
        CZoomScope unzoomed(1.0f);
        Draw(&memory, 0, 0);
    }
    // Takes the target's bitmap out of the memory DC before that DC goes away, so the buffer can
    // use it elsewhere.
    memory.SelectObject(old);
}
