// Clipping of device contexts: clip regions and what is visible.
#include "platform/mfc/gdi/internal/Objects.h"

using namespace gdi;

namespace
{

// Stands for "no clip" in region arithmetic. QRect takes x, y, width and height, so it runs from
// -2^27 to 2^27 - 1 on both axes and its edges stay well inside an int.
const QRect kHuge(-(1 << 27), -(1 << 27), 1 << 28, 1 << 28);

QRegion currentClipOrAll(Dc* dc)
{
    return dc->st.hasClip ? dc->st.clip : QRegion(kHuge);
}
QRect logicalToDeviceRect(Dc* dc, int l, int t, int r, int b)
{
    return deviceRect(dc, l, t, r, b);
}
} // namespace

int SelectClipRgn(HDC hdc, HRGN rgn)
{
    return ExtSelectClipRgn(hdc, rgn, RGN_COPY);
}

// The region is combined as it is, in device units, with no mapping through the context. A null
// handle with RGN_COPY removes the clip; a null handle with another mode, or a handle that is no
// region, is an error. With no clip set, the other modes start from kHuge, so RGN_DIFF leaves
// everything but the region.
int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return ERROR;
    auto* r = lookupAs<Region>(rgn, Kind::Region);
    if (!r) {
        if (mode != RGN_COPY || rgn)
            return ERROR;
        dc->st.hasClip = false;
        dc->st.clip = QRegion();
        return SIMPLEREGION;
    }
    // Built apart from the state, so an unknown mode returns with the old clip untouched.
    QRegion next;
    switch (mode) {
    case RGN_COPY:
        next = r->rgn;
        break;
    case RGN_AND:
        next = currentClipOrAll(dc) & r->rgn;
        break;
    case RGN_OR:
        next = currentClipOrAll(dc) | r->rgn;
        break;
    case RGN_XOR:
        next = currentClipOrAll(dc) ^ r->rgn;
        break;
    case RGN_DIFF:
        next = currentClipOrAll(dc) - r->rgn;
        break;
    default:
        return ERROR;
    }
    dc->st.hasClip = true;
    dc->st.clip = next;
    return regionComplexity(next);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return ERROR;
    // The flag is set only after this line, because currentClipOrAll reads it: set earlier, an
    // unclipped context would intersect with its empty stored region and hide everything.
    dc->st.clip = currentClipOrAll(dc) & logicalToDeviceRect(dc, left, top, right, bottom);
    dc->st.hasClip = true;
    return regionComplexity(dc->st.clip);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return ERROR;
    dc->st.clip = currentClipOrAll(dc) - logicalToDeviceRect(dc, left, top, right, bottom);
    dc->st.hasClip = true;
    return regionComplexity(dc->st.clip);
}

int OffsetClipRgn(HDC hdc, int dx, int dy)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return ERROR;
    if (!dc->st.hasClip)
        return SIMPLEREGION;
    // The offset is logical, so it is scaled to device units and rounded: with a factor of 0.5, a
    // dx of 5 gives 2.5 and moves the clip by 3.
    dc->st.clip.translate(int(std::lround(dx * factorX(dc))), int(std::lround(dy * factorY(dc))));
    return regionComplexity(dc->st.clip);
}

int GetClipBox(HDC hdc, LPRECT out)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !out)
        return ERROR;
    Surface s = surfaceOf(dc);
    QRegion clip;
    if (s.valid()) {
        clip = effectiveClip(dc, s);
    } else {
        clip = QRegion(QRect(0, 0, dc->metrics.horzRes, dc->metrics.vertRes));
        if (dc->st.hasClip)
            clip &= dc->st.clip;
    }
    QRect b = clip.boundingRect();
    if (b.isEmpty()) {
        SetRectEmpty(out);
        return NULLREGION;
    }
    // Device corners taken to logical units as they are: y runs up in the metric modes.
    QPoint a = toLogical(dc, b.left(), b.top());
    // QRect's right and bottom are the last pixels inside, while RECT's lie one past them: pixels
    // 0 to 99 give 0 and 100.
    QPoint c = toLogical(dc, b.right() + 1, b.bottom() + 1);
    *out = RECT { a.x(), a.y(), c.x(), c.y() };
    return regionComplexity(clip);
}

// Copies the selected clip into the caller's region in device units. A return of 0 means no clip
// is set, and the region then keeps its old content.
int GetClipRgn(HDC hdc, HRGN out)
{
    Dc* dc = dcOf(hdc);
    auto* r = lookupAs<Region>(out, Kind::Region);
    if (!dc || !r)
        return -1;
    if (!dc->st.hasClip)
        return 0;
    r->rgn = dc->st.clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return -1;
    Surface s = surfaceOf(dc);
    QRegion clip = s.valid() ? effectiveClip(dc, s) : QRegion(kHuge);
    return clip.contains(toDevice(dc, x, y));
}

BOOL RectVisible(HDC hdc, const RECT* rc)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !rc)
        return FALSE;
    Surface s = surfaceOf(dc);
    QRegion clip = s.valid() ? effectiveClip(dc, s) : QRegion(kHuge);
    return clip.intersects(deviceRect(dc, rc->left, rc->top, rc->right, rc->bottom));
}
