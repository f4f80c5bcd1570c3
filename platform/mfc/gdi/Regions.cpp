// Regions: creation, combination, queries and painting.
#include "platform/mfc/gdi/internal/Objects.h"

#include <QPainterPath>
#include <QPolygon>
#include <QTransform>
#include <algorithm>
#include <cstring>
#include <vector>

using namespace gdi;

namespace
{

// Creates, combines, queries and paints regions, each a QRegion inside a registered object that
// its handle leads to. Creation functions normalise their input and end in makeRegion; the others
// resolve handles through regionOf and fail when that yields null. RECTs exclude their right and
// bottom edges, while QRect's right() and bottom() are the last pixels inside, hence the + 1 on
// the way out. Painting maps the logical region with toDeviceRegion and leaves the drawing to
// fillRegion.
QRect spanRect(int l, int t, int r, int b)
{
    // Right and bottom edges are outside; the corners may come in any order.
    int x0 = std::min(l, r), x1 = std::max(l, r), y0 = std::min(t, b), y1 = std::max(t, b);
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// The union of many regions, joined in pairs: adding rectangles one by one to a growing
// region costs the square of their number (regions of picture masks have thousands).
QRegion unite(std::vector<QRegion> parts)
{
    if (parts.empty())
        return QRegion();
    // Each pass joins neighbours step apart into the lower slot. With five parts: 1 goes into 0
    // and 3 into 2, then 2 into 0, then 4 into 0, which ends up holding the union.
    for (size_t step = 1; step < parts.size(); step *= 2)
        for (size_t i = 0; i + step < parts.size(); i += 2 * step)
            parts[i] |= parts[i + step];
    return parts.front();
}

HRGN makeRegion(const QRegion& r)
{
    auto* obj = new Region;
    obj->rgn = r;
    registerObject(obj);
    return handleOf<HRGN>(obj);
}

Region* regionOf(HRGN h)
{
    return lookupAs<Region>(h, Kind::Region);
}

QRegion pathRegion(const QPainterPath& path)
{
    QRegion out;
    // toFillPolygons groups overlapping subpaths into one polygon, so the fill rule still cuts
    // holes and the separate polygons can simply be united.
    for (const QPolygonF& poly : path.toFillPolygons())
        out |= QRegion(poly.toPolygon(), path.fillRule());
    return out;
}

// A region given in logical units, on the device.
QRegion toDeviceRegion(Dc* dc, const QRegion& logical)
{
    // With equal origins in MM_TEXT the window and viewport shifts cancel, so the region can be
    // used as it is.
    if (dc->st.mapMode == MM_TEXT && dc->st.windowOrg.x == dc->st.viewportOrg.x
        && dc->st.windowOrg.y == dc->st.viewportOrg.y)
        return logical;
    QRegion out;
    for (const QRect& r : logical)
        out |= deviceRect(dc, r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    return out;
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return makeRegion(QRegion(spanRect(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rc)
{
    return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    QRect r = spanRect(left, top, right, bottom);
    if (r.isEmpty())
        return makeRegion(QRegion());
    return makeRegion(QRegion(r, QRegion::Ellipse));
}

HRGN CreateEllipticRgnIndirect(const RECT* rc)
{
    return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int cw, int ch)
{
    QRect r = spanRect(left, top, right, bottom);
    if (r.isEmpty())
        return makeRegion(QRegion());
    QPainterPath path;
    // cw and ch are the full axes of the corner ellipse, hence the halving, capped at half the
    // side: a corner 20 wide on a rectangle 12 wide gets radius 6.
    path.addRoundedRect(QRectF(r), std::min(std::abs(cw) / 2.0, r.width() / 2.0),
        std::min(std::abs(ch) / 2.0, r.height() / 2.0), Qt::AbsoluteSize);
    return makeRegion(pathRegion(path));
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode)
{
    // Zero to two points enclose nothing and give an empty region; a null array or a negative
    // count gives no handle.
    if (!pts || count < 3)
        return count >= 0 && pts ? makeRegion(QRegion()) : nullptr;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(pts[i].x, pts[i].y);
    return makeRegion(QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polygons, int fillMode)
{
    if (!pts || !counts || polygons <= 0)
        return nullptr;
    // All polygons share one path, so that the fill mode decides their overlaps together; uniting
    // separate regions would lose the holes.
    QPainterPath path;
    path.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 0)
            return nullptr;
        QPolygonF poly;
        for (int k = 0; k < counts[i]; ++k)
            poly << QPointF(pts[k].x, pts[k].y);
        if (!poly.isEmpty()) {
            path.addPolygon(poly);
            path.closeSubpath();
        }
        pts += counts[i];
    }
    return makeRegion(pathRegion(path));
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD size, const RGNDATA* data)
{
    if (!data || size < sizeof(RGNDATAHEADER))
        return nullptr;
    const RGNDATAHEADER& h = data->rdh;
    // The caller's size was checked before the header is read; now the header is checked against
    // it. Dividing instead of multiplying keeps a huge nCount from overflowing: with 16-byte
    // RECTs, 64 bytes after the header allow at most 4.
    if (h.dwSize < sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES || h.dwSize > size
        || h.nCount > (size - h.dwSize) / sizeof(RECT))
        return nullptr;
    const auto* rects = reinterpret_cast<const uint8_t*>(data) + h.dwSize;
    QTransform t;
    bool identity = true;
    if (xform) {
        t = QTransform(xform->eM11, xform->eM12, xform->eM21, xform->eM22, xform->eDx, xform->eDy);
        identity = t.isIdentity();
    }
    std::vector<QRegion> parts;
    parts.reserve(h.nCount);
    for (DWORD i = 0; i < h.nCount; ++i) {
        RECT r;
        // dwSize may put the rectangles at an unaligned address, so they are copied out instead of
        // read in place.
        std::memcpy(&r, rects + i * sizeof(RECT), sizeof(RECT));
        QRect q = spanRect(r.left, r.top, r.right, r.bottom);
        if (q.isEmpty())
            continue;
        // Scaling and shifting turn a rectangle into a rectangle; rotation or shear makes it a
        // polygon.
        if (identity)
            parts.emplace_back(q);
        else if (!t.isRotating())
            parts.emplace_back(t.mapRect(QRectF(q)).toRect());
        else
            parts.emplace_back(t.map(QPolygonF(QRectF(q))).toPolygon());
    }
    return makeRegion(unite(std::move(parts)));
}

DWORD GetRegionData(HRGN rgn, DWORD size, LPRGNDATA out)
{
    Region* r = regionOf(rgn);
    if (!r)
        return 0;
    const DWORD n = DWORD(r->rgn.rectCount());
    const DWORD need = DWORD(sizeof(RGNDATAHEADER) + n * sizeof(RECT));
    // A null or too small buffer gets the size needed and no data; success returns the same
    // number, so callers compare it with their size.
    if (!out || size < need)
        return need;
    out->rdh.dwSize = sizeof(RGNDATAHEADER);
    out->rdh.iType = RDH_RECTANGLES;
    out->rdh.nCount = n;
    out->rdh.nRgnSize = n * DWORD(sizeof(RECT));
    QRect b = r->rgn.boundingRect();
    out->rdh.rcBound
        = b.isEmpty() ? RECT { 0, 0, 0, 0 } : RECT { b.left(), b.top(), b.right() + 1, b.bottom() + 1 };
    auto* dst = reinterpret_cast<uint8_t*>(out) + sizeof(RGNDATAHEADER);
    DWORD i = 0;
    for (const QRect& q : r->rgn) {
        RECT rc { q.left(), q.top(), q.right() + 1, q.bottom() + 1 };
        std::memcpy(dst + i++ * sizeof(RECT), &rc, sizeof(RECT));
    }
    return need;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode)
{
    Region* d = regionOf(dst);
    Region* ra = regionOf(a);
    Region* rb = regionOf(b);
    if (!d || !ra || (mode != RGN_COPY && !rb))
        return ERROR;
    QRegion result;
    switch (mode) {
    case RGN_AND:
        result = ra->rgn & rb->rgn;
        break;
    case RGN_OR:
        result = ra->rgn | rb->rgn;
        break;
    case RGN_XOR:
        result = ra->rgn ^ rb->rgn;
        break;
    case RGN_DIFF:
        result = ra->rgn - rb->rgn;
        break;
    case RGN_COPY:
        result = ra->rgn;
        break;
    default:
        return ERROR;
    }
    // The result is complete before dst changes, so dst may also be a or b, and an unknown mode
    // leaves it as it was.
    d->rgn = result;
    return regionComplexity(result);
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom)
{
    Region* r = regionOf(rgn);
    if (!r)
        return FALSE;
    // Only the contents are replaced, so the handle stays valid.
    r->rgn = QRegion(spanRect(left, top, right, bottom));
    return TRUE;
}

int OffsetRgn(HRGN rgn, int dx, int dy)
{
    Region* r = regionOf(rgn);
    if (!r)
        return ERROR;
    r->rgn.translate(dx, dy);
    return regionComplexity(r->rgn);
}

int GetRgnBox(HRGN rgn, LPRECT out)
{
    Region* r = regionOf(rgn);
    if (!r || !out)
        return ERROR;
    QRect b = r->rgn.boundingRect();
    *out = b.isEmpty() ? RECT { 0, 0, 0, 0 } : RECT { b.left(), b.top(), b.right() + 1, b.bottom() + 1 };
    return regionComplexity(r->rgn);
}

BOOL PtInRegion(HRGN rgn, int x, int y)
{
    Region* r = regionOf(rgn);
    return r && r->rgn.contains(QPoint(x, y));
}

BOOL RectInRegion(HRGN rgn, const RECT* rc)
{
    Region* r = regionOf(rgn);
    if (!r || !rc)
        return FALSE;
    QRect q = spanRect(rc->left, rc->top, rc->right, rc->bottom);
    return !q.isEmpty() && r->rgn.intersects(q);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    Region* ra = regionOf(a);
    Region* rb = regionOf(b);
    if (!ra || !rb)
        return ERROR;
    return ra->rgn == rb->rgn;
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush)
{
    Dc* dc = dcOf(hdc);
    Region* r = regionOf(rgn);
    auto* b = lookupAs<Brush>(brush, Kind::Brush);
    if (!dc || !r || !b)
        return FALSE;
    fillRegion(dc, toDeviceRegion(dc, r->rgn), b, PATCOPY);
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn)
{
    Dc* dc = dcOf(hdc);
    return dc && FillRgn(hdc, rgn, handleOf<HBRUSH>(dc->st.brush));
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height)
{
    Dc* dc = dcOf(hdc);
    Region* r = regionOf(rgn);
    auto* b = lookupAs<Brush>(brush, Kind::Brush);
    if (!dc || !r || !b || width < 0 || height < 0)
        return FALSE;
    QRegion dev = toDeviceRegion(dc, r->rgn);
    // The border is the region minus itself shrunk by width and height.
    QRegion inner = dev;
    // Steps of a full width and height give up to nine shifted copies, and inner keeps what they
    // share. With width 2 and height 1 a 10 x 10 square leaves 6 x 8. The max keeps the loop
    // moving when a size is 0.
    for (int dx = -width; dx <= width; dx += std::max(1, width))
        for (int dy = -height; dy <= height; dy += std::max(1, height))
            inner &= dev.translated(dx, dy);
    fillRegion(dc, dev - inner, b, PATCOPY);
    return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN rgn)
{
    Dc* dc = dcOf(hdc);
    Region* r = regionOf(rgn);
    if (!dc || !r)
        return FALSE;
    // DSTINVERT depends on the destination alone, so no brush is passed.
    fillRegion(dc, toDeviceRegion(dc, r->rgn), nullptr, DSTINVERT);
    return TRUE;
}
