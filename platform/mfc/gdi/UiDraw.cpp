// The user-interface drawing helpers: DrawEdge and DrawState.
#include "platform/mfc/gdi/internal/Objects.h"

#include <algorithm>
#include <cstring>

using namespace gdi;

namespace
{

void fillSolid(Dc* dc, const QRect& device, COLORREF color)
{
    if (device.isEmpty())
        return;
    Brush b;
    b.style = BS_SOLID;
    b.color = color;
    fillRegion(dc, QRegion(device), &b, PATCOPY);
}

// One ring of an edge, in device pixels: top and left in `tl`, bottom and right in `br`
// (which own the top-right and bottom-left corners).
void ring(Dc* dc, QRect& r, UINT sides, COLORREF tl, COLORREF br)
{
    if (r.isEmpty())
        return;
    if (sides & BF_TOP)
        fillSolid(dc, QRect(r.left(), r.top(), r.width(), 1), tl);
    if (sides & BF_LEFT)
        fillSolid(dc, QRect(r.left(), r.top(), 1, r.height()), tl);
    // QRect's bottom() and right() are the last row and column inside the rectangle, so no -1 is
    // needed. These two strips come after the top and left ones and overwrite them at the shared
    // corners.
    if (sides & BF_BOTTOM)
        fillSolid(dc, QRect(r.left(), r.bottom(), r.width(), 1), br);
    if (sides & BF_RIGHT)
        fillSolid(dc, QRect(r.right(), r.top(), 1, r.height()), br);
    // The caller's rectangle shrinks by the sides just drawn, which is what puts the next ring
    // inside this one. With the four sides, 20 x 20 pixels at (0, 0) become 18 x 18 at (1, 1);
    // with BF_TOP alone just the top moves.
    r.adjust((sides & BF_LEFT) ? 1 : 0, (sides & BF_TOP) ? 1 : 0, (sides & BF_RIGHT) ? -1 : 0,
        (sides & BF_BOTTOM) ? -1 : 0);
}

const QRgb kWhite = 0xFFFFFFFFu;

} // namespace

BOOL DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !rc)
        return FALSE;
    if (flags & BF_DIAGONAL)
        return TRUE; // diagonal edges are not drawn
    QRect r = deviceRect(dc, rc->left, rc->top, rc->right, rc->bottom);
    const bool soft = flags & BF_SOFT;
    const UINT sides = flags & BF_RECT;
    auto sys = [](int i) { return GetSysColor(i); };
    COLORREF outerTl = 0, outerBr = 0, innerTl = 0, innerBr = 0;
    bool outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    if (flags & BF_MONO) {
        outerTl = outerBr = sys(COLOR_WINDOWFRAME);
        innerTl = innerBr = sys(COLOR_WINDOW);
    } else if (flags & BF_FLAT) {
        outerTl = outerBr = sys(COLOR_BTNSHADOW);
        innerTl = innerBr = sys(COLOR_BTNFACE);
    } else {
        // Raised wins when both bits of a ring are set. The zero initial colours do not reach the
        // screen, since a ring is painted only if one of its two bits is set.
        if (edge & BDR_RAISEDOUTER) {
            outerTl = sys(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT);
            outerBr = sys(COLOR_3DDKSHADOW);
        } else if (edge & BDR_SUNKENOUTER) {
            outerTl = sys(soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW);
            outerBr = sys(COLOR_BTNHIGHLIGHT);
        }
        if (edge & BDR_RAISEDINNER) {
            innerTl = sys(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT);
            innerBr = sys(COLOR_BTNSHADOW);
        } else if (edge & BDR_SUNKENINNER) {
            innerTl = sys(soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW);
            innerBr = sys(COLOR_3DLIGHT);
        }
    }
    // Outer before inner, as ring() narrows r. EDGE_RAISED with BF_RECT on a 20 x 20 rectangle
    // paints rows and columns 0 and 19, then 1 and 18, and leaves 2 to 17 for the middle and for
    // BF_ADJUST.
    if (outer)
        ring(dc, r, sides, outerTl, outerBr);
    if (inner)
        ring(dc, r, sides, innerTl, innerBr);
    if (flags & BF_MIDDLE)
        fillSolid(dc, r, sys((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    if (flags & BF_ADJUST) {
        // QRect's right and bottom are inclusive while a RECT's are exclusive, hence the + 1: an
        // interior of pixels 2 to 17 goes back as 2 to 18, before the conversion to logical units.
        QPoint a = toLogical(dc, r.left(), r.top()), b = toLogical(dc, r.right() + 1, r.bottom() + 1);
        *rc = RECT { a.x(), a.y(), b.x(), b.y() };
    }
    return TRUE;
}

// Without an effect the image is drawn straight onto hdc. With one, it is first rendered into a
// scratch bitmap and reduced to a mask of inked pixels, and that mask is painted in one or two
// flat colours; the mask keeps nothing of the original colours.
BOOL DrawState(HDC hdc, HBRUSH hbr, DRAWSTATEPROC proc, LPARAM data, WPARAM wData, int x, int y, int cx,
    int cy, UINT flags)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    const UINT type = flags & 0x000F;
    const UINT state = flags & 0x0FF0;
    const char* text = reinterpret_cast<const char*>(data);
    int textLen = (type == DST_TEXT || type == DST_PREFIXTEXT) && text
        ? (wData ? int(wData) : int(std::strlen(text)))
        : 0;

    // The image size, when the caller leaves it to us.
    if (cx == 0 || cy == 0) {
        SIZE sz { 0, 0 };
        if (type == DST_ICON) {
            ICONINFO ii;
            if (GetIconInfo(reinterpret_cast<HICON>(data), &ii)) {
                BITMAP bm;
                GetObject(ii.hbmColor, sizeof(bm), &bm);
                sz = SIZE { bm.bmWidth, bm.bmHeight };
                // GetIconInfo hands over two bitmaps that belong to the caller, so both are
                // deleted here once the size is read.
                DeleteObject(ii.hbmColor);
                DeleteObject(ii.hbmMask);
            }
        } else if (type == DST_BITMAP) {
            BITMAP bm;
            if (GetObject(reinterpret_cast<HGDIOBJ>(data), sizeof(bm), &bm))
                sz = SIZE { bm.bmWidth, bm.bmHeight };
        } else if (type == DST_TEXT || type == DST_PREFIXTEXT) {
            GetTextExtentPoint32(hdc, text, textLen, &sz);
        }
        if (cx == 0)
            cx = sz.cx;
        if (cy == 0)
            cy = sz.cy;
    }
    // Empty text counts as drawn, whereas an icon or bitmap of unknown size is a failure.
    // DST_COMPLEX has no size to ask for, so its caller must pass both dimensions.
    if (cx <= 0 || cy <= 0)
        return type == DST_TEXT || type == DST_PREFIXTEXT;

    // Draws the image into a DC at (0, 0): the target itself, or a scratch bitmap.
    auto render = [&](HDC target, int ox, int oy) -> BOOL {
        switch (type) {
        case DST_ICON:
            return DrawIconEx(target, ox, oy, reinterpret_cast<HICON>(data), cx, cy, 0, nullptr, DI_NORMAL);
        case DST_BITMAP: {
            HDC mem = CreateCompatibleDC(target);
            HGDIOBJ old = SelectObject(mem, reinterpret_cast<HGDIOBJ>(data));
            BOOL ok = old && BitBlt(target, ox, oy, cx, cy, mem, 0, 0, SRCCOPY);
            if (old)
                SelectObject(mem, old);
            DeleteDC(mem);
            return ok;
        }
        case DST_TEXT:
        case DST_PREFIXTEXT: {
            RECT r { ox, oy, ox + cx, oy + cy };
            UINT fmt = DT_LEFT | DT_TOP | DT_SINGLELINE | (type == DST_TEXT ? DT_NOPREFIX : 0);
            if (flags & DSS_HIDEPREFIX)
                fmt |= DT_HIDEPREFIX;
            if (flags & DSS_PREFIXONLY)
                fmt |= DT_PREFIXONLY;
            if (flags & DSS_RIGHT)
                fmt |= DT_RIGHT;
            int oldMode = SetBkMode(target, TRANSPARENT);
            DrawText(target, text, textLen, &r, fmt);
            SetBkMode(target, oldMode);
            return TRUE;
        }
        case DST_COMPLEX: {
            if (!proc)
                return FALSE;
            POINT old;
            // The callback draws at (0, 0), so the origin is moved to the image position for it.
            // The offset is in device pixels, and the old origin is put back whatever the callback
            // returns.
            OffsetViewportOrgEx(target, ox, oy, &old);
            BOOL ok = proc(target, data, wData, cx, cy);
            SetViewportOrgEx(target, old.x, old.y, nullptr);
            return ok;
        }
        }
        return FALSE;
    };

    if (!(state & (DSS_DISABLED | DSS_MONO | DSS_UNION))) {
        if (type == DST_COMPLEX) {
            // The viewport offset must be in device pixels and relative to the current origin.
            // Subtracting the device position of (0, 0) takes the origin out: at two pixels per
            // unit, x = 10 gives 20 wherever the origin lies.
            QPoint at = toDevice(dc, x, y) - toDevice(dc, 0, 0);
            return render(hdc, at.x(), at.y());
        }
        return render(hdc, x, y);
    }

    // Effects: draw the image black on white into a scratch bitmap; every non-white pixel
    // takes part.
    QPoint at = toDevice(dc, x, y);
    const int w = std::abs(scaleX(dc, cx)), h = std::abs(scaleY(dc, cy));
    if (w <= 0 || h <= 0)
        return TRUE;
    HDC screen = CreateCompatibleDC(nullptr);
    Bitmap* scratch = makeBitmap(w, h, false);
    if (!scratch) {
        DeleteDC(screen);
        return FALSE;
    }
    scratch->image.fill(kWhite);
    HGDIOBJ old = SelectObject(screen, scratch);
    SetTextColor(screen, RGB(0, 0, 0));
    SelectObject(screen, GetCurrentObject(hdc, OBJ_FONT));
    render(screen, 0, 0);
    // The scratch bitmap is taken out of its DC, and its image copied, before destroyObject;
    // scratch must not be used after that.
    SelectObject(screen, old);
    DeleteDC(screen);
    QImage image = scratch->image;
    destroyObject(scratch);

    std::vector<uint8_t> ink(size_t(w) * h);
    // Alpha is forced to opaque before the comparison, so 0x00FFFFFF counts as white as well. The
    // test is exact: a nearly white 0xFFFEFEFE is ink.
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u)
            ink[size_t(v) * w + u] = (image.pixel(u, v) | 0xFF000000u) != kWhite;

    if (state & DSS_UNION)
        render(hdc, x, y);
    QRgb mono = rgbOf(plainColor(dc->st.textColor));
    if (auto* b = lookupAs<Brush>(hbr, Kind::Brush))
        mono = rgbOf(plainColor(b->color));
    const QRgb hilight = sysColorRgb(COLOR_BTNHIGHLIGHT), shadow = sysColorRgb(COLOR_BTNSHADOW);
    const QRgb unionColor = sysColorRgb(COLOR_HIGHLIGHT);

    // One pass per colour: (offset, colour, only where the checker says so).
    struct Pass {
        int dx, dy;
        QRgb color;
        bool dither;
    };
    std::vector<Pass> passes;
    if (state & DSS_DISABLED) {
        // Later passes paint over earlier ones, and that order gives the embossed look: ink at (5,
        // 5) leaves a highlight at (6, 6) unless the shadow pass, coming second, has ink there
        // too.
        passes.push_back({ 1, 1, hilight, false });
        passes.push_back({ 0, 0, shadow, false });
    } else if (state & DSS_MONO) {
        passes.push_back({ 0, 0, mono, false });
    } else if (state & DSS_UNION) {
        passes.push_back({ 0, 0, unionColor, true });
    }
    // One pixel wider and higher than the image, because the highlight pass is shifted by (1, 1).
    QRect area(at, QSize(w + 1, h + 1));
    bool raster = rasterOn(dc, area, [&](QImage& img, const QRegion& clip, const Surface& s) {
        for (const Pass& pass : passes) {
            QRgb c = s.mono ? monoOf(pass.color) : pass.color;
            for (int v = 0; v < h; ++v) {
                for (int u = 0; u < w; ++u) {
                    if (!ink[size_t(v) * w + u])
                        continue;
                    QPoint p(at.x() + u + pass.dx, at.y() + v + pass.dy);
                    // A checkerboard: pixels with an odd coordinate sum are left out, so what is
                    // beneath shows through there.
                    if (pass.dither && ((p.x() + p.y()) & 1))
                        continue;
                    if (clip.contains(p))
                        img.setPixel(p, c);
                }
            }
        }
    });
    // When rasterOn did not do the work, each pass becomes a transparent layer with just its ink
    // set, drawn over the target at the offset of the pass.
    if (!raster) {
        paintOn(dc, area, false, [&](QPainter& p, const Surface&) {
            for (const Pass& pass : passes) {
                QImage layer(w, h, QImage::Format_ARGB32);
                layer.fill(0u);
                for (int v = 0; v < h; ++v)
                    for (int u = 0; u < w; ++u)
                        if (ink[size_t(v) * w + u] && !(pass.dither && ((u + v) & 1)))
                            layer.setPixel(u, v, pass.color);
                p.drawImage(at + QPoint(pass.dx, pass.dy), layer);
            }
        });
    }
    return TRUE;
}
