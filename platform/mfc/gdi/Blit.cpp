// Block transfers: BitBlt, StretchBlt, PatBlt, MaskBlt and region fills, with the raster
// operations and the monochrome <-> colour conversions of the Windows rules:
// - colour to monochrome: pixels equal to the source DC's background colour become white
//   (1), all others black (0);
// - monochrome to colour: white (1) becomes the destination DC's background colour, black
//   (0) its text colour.
#include "platform/mfc/gdi/internal/Objects.h"

#include <algorithm>
#include <cstring>

using namespace gdi;

namespace gdi
{

// Both corners are mapped, instead of the corner and the size, so rectangles that touch in logical
// units also touch in pixels. The extents keep their sign: a negative one records a flip, which
// blit turns into mirroring.
Area deviceArea(const Dc* dc, int x, int y, int cx, int cy)
{
    QPoint a = toDevice(dc, x, y);
    QPoint b = toDevice(dc, x + cx, y + cy);
    return Area { a.x(), a.y(), b.x() - a.x(), b.y() - a.y() };
}

// Turns a signed area into a plain rectangle over the same pixels. With a negative width the start
// is the rightmost pixel: x 10 and width -4 cover the columns 7 to 10, so the rectangle starts at
// 10 - 4 + 1 = 7.
QRect normalized(const Area& a)
{
    return QRect(a.w < 0 ? a.x + a.w + 1 : a.x, a.h < 0 ? a.y + a.h + 1 : a.y, std::abs(a.w), std::abs(a.h));
}

namespace
{

const QRgb kWhite = 0xFFFFFFFFu;
const QRgb kBlack = 0xFF000000u;

} // namespace

// Describes a DC as the source of a blit. It fails for a surface without an image, such as a
// printer, since that cannot be read back. The image is borrowed and not copied, so the
// description is for immediate use.
bool sourceOf(Dc* dc, BlitSource& out, Area a)
{
    Surface s = surfaceOf(dc);
    if (!s.image)
        return false;
    // Only the part about to be read is refreshed from a section's bits, which keeps small blits
    // from a large bitmap cheap.
    if (s.bitmap)
        s.bitmap->pull(normalized(a).intersected(s.image->rect()));
    out.image = s.image;
    out.mono = s.mono;
    out.bkColor = dc->st.bkColor;
    out.area = a;
    return true;
}

// Core of the transfers. The areas are in device pixels, and a negative extent mirrors. Raster
// surfaces are changed in place; painter surfaces get a picture, either the source's own pixels or
// one worked out at device size. Source, pattern and mask are looked up per pixel, and a pixel
// whose operands are missing is left as it was. An empty area or no surface to draw on counts as
// success; FALSE means that a required source is absent.
BOOL blit(Dc* dst, Area d, const BlitSource* src, DWORD rop, const QImage* mask, QPoint maskOrigin)
{
    const int fore = (rop >> 16) & 0xFF;
    // With a mask the top byte of rop is a second operation, for the pixels where the mask is
    // black. Without one both are the same.
    const int back = mask ? int((rop >> 24) & 0xFF) : fore;
    // An operation is a truth table of 8 bits, and it depends on an operand if flipping that
    // operand changes a result. For the source these are bits 2 apart: 0xCC differs from itself
    // shifted by 2, so it reads the source, while 0xF0 gives 0 under the 0x33 mask. For the
    // pattern the bits are 4 apart.
    const bool usesSource = ropUsesSource(rop) || (mask && (((back >> 2) ^ back) & 0x33));
    const bool usesPattern = ropUsesPattern(rop) || (mask && (((back >> 4) ^ back) & 0x0F));
    if (usesSource && (!src || !src->image))
        return FALSE;

    bool mirrorX = d.w < 0, mirrorY = d.h < 0;
    QRect D = normalized(d);
    if (D.isEmpty())
        return TRUE;
    QRect S;
    if (usesSource) {
        // A second flip undoes the first, so a source and a destination that are both mirrored
        // give a normal copy.
        if (src->area.w < 0)
            mirrorX = !mirrorX;
        if (src->area.h < 0)
            mirrorY = !mirrorY;
        S = normalized(src->area);
        if (S.isEmpty())
            return TRUE;
    }
    Surface surf = surfaceOf(dst);
    if (!surf.valid())
        return TRUE;

    const bool dstMono = surf.mono;
    // Text and background colours are reduced to black or white for a monochrome destination, so
    // they can be written as pixels directly.
    auto conv = [dstMono](COLORREF c) {
        QRgb q = rgbOf(plainColor(c));
        return dstMono ? monoOf(q) : q;
    };
    const QRgb dstText = conv(dst->st.textColor), dstBk = conv(dst->st.bkColor);
    // The alpha byte is removed because the comparison in convert looks at the colour bits alone.
    const QRgb srcBk = src ? rgbOf(plainColor(src->bkColor)) & 0x00FFFFFFu : 0;
    const bool srcMono = usesSource && src->mono;
    BrushSampler pattern(dst, usesPattern ? dst->st.brush : nullptr, dstMono);
    if (usesPattern && pattern.hollow)
        return TRUE; // a hollow brush paints nothing

    // Applies the colour rules given at the top of the file. If both sides are of the same kind,
    // the pixel passes through and is only made opaque.
    auto convert = [&](QRgb raw) -> QRgb {
        if (srcMono && !dstMono)
            return (raw & 0x00FFFFFFu) ? dstBk : dstText;
        if (!srcMono && dstMono)
            return (raw & 0x00FFFFFFu) == srcBk ? kWhite : kBlack;
        return raw | 0xFF000000u;
    };

    const int W = D.width(), H = D.height();
    const int SW = S.width(), SH = S.height();
    const bool stretch = usesSource && (SW != W || SH != H);
    const int mode = dst->st.stretchMode;

    // Source pixel for destination offset (u, v), after mirroring; false when outside.
    auto sample = [&](int u, int v, QRgb& out) -> bool {
        // Mirroring is done on the destination offset, before scaling: with a width of 4, offset 0
        // reads where offset 3 normally would.
        if (mirrorX)
            u = W - 1 - u;
        if (mirrorY)
            v = H - 1 - v;
        const QImage& img = *src->image;
        if (!stretch) {
            int sx = S.x() + u, sy = S.y() + v;
            if (sx < 0 || sy < 0 || sx >= img.width() || sy >= img.height())
                return false;
            out = convert(reinterpret_cast<const QRgb*>(img.constScanLine(sy))[sx]);
            return true;
        }
        // The source pixels that fall on this one are x0 up to but not including x1. Shrinking 10
        // columns to 4, offset 1 covers 2, 3 and 4. The product is formed in 64 bits so that large
        // extents do not overflow.
        int x0 = S.x() + int(int64_t(u) * SW / W), x1 = S.x() + int(int64_t(u + 1) * SW / W);
        int y0 = S.y() + int(int64_t(v) * SH / H), y1 = S.y() + int(int64_t(v + 1) * SH / H);
        // When enlarging, the range can come out empty: from 2 columns to 5, offset 1 gives 0 to
        // 0. It is widened to one pixel, which repeats the source.
        x1 = std::max(x1, x0 + 1);
        y1 = std::max(y1, y0 + 1);
        // COLORONCOLOR keeps the first pixel of the range and drops the rest. The other modes have
        // nothing to combine if the range is a single pixel.
        if (mode == COLORONCOLOR || (x1 - x0 == 1 && y1 - y0 == 1)) {
            if (x0 < 0 || y0 < 0 || x0 >= img.width() || y0 >= img.height())
                return false;
            out = convert(reinterpret_cast<const QRgb*>(img.constScanLine(y0))[x0]);
            return true;
        }
        // Parts of the range outside the image are cut off, so an edge pixel is made from those
        // that exist.
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, img.width());
        y1 = std::min(y1, img.height());
        if (x0 >= x1 || y0 >= y1)
            return false;
        // The start value is the neutral one: 0 for OR, which lets white win, and all ones for
        // AND, which lets black win.
        uint32_t acc = mode == WHITEONBLACK ? 0u : 0xFFFFFFFFu;
        uint32_t sr = 0, sg = 0, sb = 0, n = 0;
        for (int y = y0; y < y1; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = x0; x < x1; ++x) {
                // Converted before combining, so that the stretch rule works on the colours the
                // destination will get.
                QRgb c = convert(row[x]);
                if (mode == HALFTONE) {
                    sr += qRed(c);
                    sg += qGreen(c);
                    sb += qBlue(c);
                    ++n;
                } else if (mode == WHITEONBLACK) {
                    acc |= c;
                } else {
                    acc &= c;
                }
            }
        }
        // n cannot be 0, since an empty range has returned above.
        out = mode == HALFTONE ? qRgb(int(sr / n), int(sg / n), int(sb / n)) : (acc | 0xFF000000u);
        // An average of black and white is grey, which a monochrome surface cannot hold.
        if (dstMono && mode == HALFTONE)
            out = monoOf(out);
        return true;
    };

    // True selects the foreground operation: where the mask is white, where there is no mask, and
    // also outside the mask's edges.
    auto maskBit = [&](int u, int v) {
        if (!mask)
            return true;
        int mx = maskOrigin.x() + u, my = maskOrigin.y() + v;
        if (mx < 0 || my < 0 || mx >= mask->width() || my >= mask->height())
            return true;
        return (mask->pixel(mx, my) & 0x00FFFFFFu) != 0;
    };

    if (surf.image) {
        // Whole rows can be copied if no pixel needs computing: same size and direction, no mask
        // and no colour conversion. The images must differ too, because memcpy does not allow
        // overlapping memory.
        const bool plainCopy = !mask && !stretch && !mirrorX && !mirrorY && fore == 0xCC && usesSource
            && srcMono == dstMono && src->image != surf.image;
        // A plain copy from within the source sets every destination pixel.
        const bool overwrites = plainCopy && src->image->rect().contains(S);
        rasterOn(
            dst, D,
            [&](QImage& img, const QRegion& clip, const Surface&) {
                for (const QRect& r : clip) {
                    for (int py = r.top(); py <= r.bottom(); ++py) {
                        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(py));
                        const int v = py - D.y();
                        if (plainCopy) {
                            int sy = S.y() + v;
                            if (sy < 0 || sy >= src->image->height())
                                continue;
                            // Source column for the left edge of this clip rectangle; it may be
                            // negative or past the end. With -3 the copy starts 3 pixels later,
                            // and with 90 in a source 100 wide it ends after 10 pixels.
                            int sx0 = S.x() + (r.left() - D.x());
                            int from = std::max(r.left(), r.left() - sx0);
                            int to = std::min(r.right(), r.left() + (src->image->width() - 1 - sx0));
                            if (from > to)
                                continue;
                            const QRgb* srow = reinterpret_cast<const QRgb*>(src->image->constScanLine(sy));
                            std::memcpy(
                                row + from, srow + sx0 + (from - r.left()), size_t(to - from + 1) * 4);
                            // The copied alpha byte may hold anything, so it is set to opaque as
                            // convert would do.
                            for (int x = from; x <= to; ++x)
                                row[x] |= 0xFF000000u;
                            continue;
                        }
                        for (int px = r.left(); px <= r.right(); ++px) {
                            const int u = px - D.x();
                            int op = maskBit(u, v) ? fore : back;
                            QRgb s = 0, p = 0;
                            // Decided for the pixel's own operation: one outside the source is
                            // skipped only if that operation reads the source, so a mask can still
                            // fill there.
                            bool opUsesS = ((op >> 2) ^ op) & 0x33, opUsesP = ((op >> 4) ^ op) & 0x0F;
                            if (opUsesS && !sample(u, v, s))
                                continue;
                            // Pixels for which the brush gives no colour keep what they had.
                            if (opUsesP && !pattern.at(px, py, p))
                                continue;
                            row[px] = rop3Apply(op, p, s, row[px]);
                        }
                    }
                }
            },
            overwrites);
        return TRUE;
    }

    // A plain copy onto a painter surface (a picture on a printer) that enlarges goes out at
    // the source's own pixels and the device enlarges it, pixel by pixel as a stretch does:
    // never more pixels than the picture holds. One that shrinks is worked out below at the
    // device's pixels, which are fewer, with the stretch mode's rule.
    if (fore == 0xCC && !mask && usesSource && !srcMono && !mirrorX && !mirrorY && SW <= W && SH <= H
        && src->image->rect().contains(S)) {
        // The whole picture is shared without copying; only a part of it has to be cut out.
        QImage part = S == src->image->rect() ? *src->image : src->image->copy(S);
        // Opaque: no mask goes with the pixels (the format says so); colours as the other
        // blits read them, which only a monochrome device changes.
        part = part.convertToFormat(QImage::Format_RGB32);
        if (dstMono) {
            for (int y = 0; y < part.height(); ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(part.scanLine(y));
                for (int x = 0; x < part.width(); ++x)
                    row[x] = convert(row[x]);
            }
        }
        // Small pictures (line art, icons, cells of colour) go out exactly; a PDF printer may
        // store a large one (a photo) in its lossy form.
        const bool exact = int64_t(part.width()) * part.height() <= 512 * 512;
        paintOn(dst, D, false, [&](QPainter& p, const Surface&) {
            // No smoothing, so that each source pixel becomes an even block, as in an enlarging
            // stretch on a raster surface.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            // This keeps the PDF engine from storing the picture as JPEG. A picture of 600 by 400
            // has 240000 pixels and stays exact; one of 1000 by 800 is above the limit of 262144.
            p.setRenderHint(QPainter::LosslessImageRendering, exact);
            // A photo takes a PDF printer a while (it encodes it): the caller keeps
            // answering meanwhile where it asked to.
            if (exact)
                p.drawImage(QRectF(D), part);
            else
                runWhileIdle(dst, [&] { p.drawImage(QRectF(D), part); });
        });
        return TRUE;
    }

    // Painter surfaces (printers) cannot be read: operations that use the destination are
    // worked out against white paper, and what stays white is left unpainted.
    QImage tmp(W, H, QImage::Format_ARGB32);
    // Starts fully transparent, so the pixels skipped below leave the page as it is.
    tmp.fill(0u);
    const bool usesDest = ropUsesDest(rop);
    for (int v = 0; v < H; ++v) {
        QRgb* row = reinterpret_cast<QRgb*>(tmp.scanLine(v));
        for (int u = 0; u < W; ++u) {
            int op = maskBit(u, v) ? fore : back;
            QRgb s = 0, p = 0;
            bool opUsesS = ((op >> 2) ^ op) & 0x33, opUsesP = ((op >> 4) ^ op) & 0x0F;
            if (opUsesS && !sample(u, v, s))
                continue;
            if (opUsesP && !pattern.at(D.x() + u, D.y() + v, p))
                continue;
            QRgb c = rop3Apply(op, p, s, kWhite);
            // Combining a white source with the page by AND gives white, which here means no
            // change; painting it would cover what is already there. A plain copy does not use the
            // destination, so its white pixels are painted.
            if (usesDest && c == kWhite)
                continue;
            row[u] = c;
        }
    }
    paintOn(dst, D, false, [&](QPainter& p, const Surface&) { p.drawImage(D.topLeft(), tmp); });
    return TRUE;
}

// Fills a region in device pixels with an operation on brush and destination. It has no source, so
// callers must not pass an operation that needs one; PatBlt refuses those. The brush is looked at
// only if the operation uses a pattern and may otherwise be null.
void fillRegion(Dc* dc, const QRegion& region, Brush* brush, DWORD rop)
{
    const int op = (rop >> 16) & 0xFF;
    const bool usesPattern = ropUsesPattern(rop);
    Surface surf = surfaceOf(dc);
    if (!surf.valid() || region.isEmpty())
        return;
    BrushSampler pattern(dc, usesPattern ? brush : nullptr, surf.mono);
    if (usesPattern && pattern.hollow)
        return;
    if (surf.image) {
        QRgb solid;
        // With a solid brush the colour is the same everywhere, so one sample, taken at the
        // origin, serves for whole rows.
        const bool solidCopy
            = op == 0xF0 && pattern.at(0, 0, solid) && pattern.qbrush().style() == Qt::SolidPattern;
        // A copy of an opaque brush over one rectangle sets every pixel it reaches.
        const bool overwrites = op == 0xF0 && region.rectCount() == 1 && pattern.opaque();
        rasterOn(
            dc, region.boundingRect(),
            [&](QImage& img, const QRegion& clip, const Surface&) {
                // The clip is cut with the region again because rasterOn was given only its
                // bounding rectangle; a frame has a hole that must stay untouched.
                for (const QRect& r : clip& region) {
                    for (int py = r.top(); py <= r.bottom(); ++py) {
                        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(py));
                        if (solidCopy) {
                            // QRect's right edge is inclusive while std::fill stops before its
                            // end, hence the + 1.
                            std::fill(row + r.left(), row + r.right() + 1, solid);
                            continue;
                        }
                        for (int px = r.left(); px <= r.right(); ++px) {
                            QRgb p = 0;
                            if (usesPattern && !pattern.at(px, py, p))
                                continue;
                            row[px] = rop3Apply(op, p, 0, row[px]);
                        }
                    }
                }
            },
            overwrites);
        return;
    }
    // Printers: copies of the pattern, black and white; the rest needs the destination.
    QBrush b;
    // A printer's page cannot be read, so an operation such as DSTINVERT has no case here and
    // draws nothing.
    switch (op) {
    case 0xF0:
        b = pattern.qbrush();
        break;
    case 0x00:
        b = QBrush(Qt::black);
        break;
    case 0xFF:
        b = QBrush(Qt::white);
        break;
    default:
        return;
    }
    paintOn(dc, region.boundingRect(), false, [&](QPainter& p, const Surface&) {
        // Added to the clip the painter already has instead of replacing it, so the fill stays
        // within both.
        p.setClipRegion(region, Qt::IntersectClip);
        p.fillRect(region.boundingRect(), b);
    });
}

} // namespace gdi

// ---------------------------------------------------------------- the calls

BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop)
{
    Dc* dc = dcOf(hdc);
    // There is no source DC in this call, so an operation that needs a source is refused.
    if (!dc || ropUsesSource(rop))
        return FALSE;
    Area a = deviceArea(dc, x, y, cx, cy);
    QRect r = normalized(a);
    if (r.isEmpty())
        return TRUE;
    fillRegion(dc, QRegion(r), dc->st.brush, rop);
    return TRUE;
}

// Transfers with scaling; the other calls that have a source DC and no mask come through here. The
// sizes go through each DC's own mapping with their signs, and blit compares the results to decide
// on scaling and mirroring.
BOOL StretchBlt(
    HDC hdst, int x, int y, int cx, int cy, HDC hsrc, int xSrc, int ySrc, int cxSrc, int cySrc, DWORD rop)
{
    Dc* dst = dcOf(hdst);
    if (!dst)
        return FALSE;
    // Checked before the source DC is looked up, because for pure pattern operations it may be
    // null.
    if (!ropUsesSource(rop))
        return PatBlt(hdst, x, y, cx, cy, rop);
    Dc* src = dcOf(hsrc);
    if (!src)
        return FALSE;
    BlitSource s;
    if (!sourceOf(src, s, deviceArea(src, xSrc, ySrc, cxSrc, cySrc)))
        return FALSE;
    return blit(dst, deviceArea(dst, x, y, cx, cy), &s, rop);
}

// Passes the same logical size for both sides, which still scales if the two DCs map logical units
// to pixels differently.
BOOL BitBlt(HDC hdst, int x, int y, int cx, int cy, HDC hsrc, int xSrc, int ySrc, DWORD rop)
{
    return StretchBlt(hdst, x, y, cx, cy, hsrc, xSrc, ySrc, cx, cy, rop);
}

BOOL MaskBlt(HDC hdst, int x, int y, int cx, int cy, HDC hsrc, int xSrc, int ySrc, HBITMAP hmask, int xMask,
    int yMask, DWORD rop)
{
    Dc* dst = dcOf(hdst);
    if (!dst)
        return FALSE;
    auto* mask = lookupAs<Bitmap>(hmask, Kind::Bitmap);
    // Without a mask the background operation has no use, so the top byte is removed and an
    // ordinary copy remains.
    if (!hmask)
        return BitBlt(hdst, x, y, cx, cy, hsrc, xSrc, ySrc, rop & 0x00FFFFFF);
    if (!mask || !mask->mono)
        return FALSE;
    BlitSource s;
    // The source stays null if there is none or it cannot be read. blit then fails only if one of
    // the two operations needs it.
    BlitSource* ps = nullptr;
    if (Dc* src = dcOf(hsrc)) {
        if (sourceOf(src, s, deviceArea(src, xSrc, ySrc, cx, cy)))
            ps = &s;
    }
    mask->pull(mask->image.rect());
    // The mask origin is passed on in mask pixels; it does not go through any DC's mapping.
    return blit(dst, deviceArea(dst, x, y, cx, cy), ps, rop, &mask->image, QPoint(xMask, yMask));
}

int FillRect(HDC hdc, const RECT* rc, HBRUSH hbrush)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !rc)
        return 0;
    // A small number is a system colour index plus one.
    Brush* brush = nullptr;
    // COLOR_WINDOW is 5, so a handle value of 6 selects the brush of index 5. Zero is not in the
    // range and goes through the normal lookup.
    if (reinterpret_cast<uintptr_t>(hbrush) > 0 && reinterpret_cast<uintptr_t>(hbrush) <= 31)
        brush = static_cast<Brush*>(sysColorBrush(int(reinterpret_cast<uintptr_t>(hbrush)) - 1));
    else
        brush = lookupAs<Brush>(hbrush, Kind::Brush);
    if (!brush)
        return 0;
    QRect r = deviceRect(dc, rc->left, rc->top, rc->right, rc->bottom);
    if (!r.isEmpty())
        fillRegion(dc, QRegion(r), brush, PATCOPY);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH hbrush)
{
    Dc* dc = dcOf(hdc);
    auto* brush = lookupAs<Brush>(hbrush, Kind::Brush);
    if (!dc || !rc || !brush)
        return 0;
    // An empty or reversed rectangle draws nothing, and that counts as success.
    if (rc->right <= rc->left || rc->bottom <= rc->top)
        return 1;
    QRect r = deviceRect(dc, rc->left, rc->top, rc->right, rc->bottom);
    // One logical unit wide, at least one pixel.
    int wx = std::max(1, scaleX(dc, 1)), wy = std::max(1, scaleY(dc, 1));
    QRegion frame(r);
    // Taking out the inside leaves the border. If the rectangle is too thin to have an inside,
    // nothing is removed and it is filled completely.
    frame -= QRegion(r.adjusted(wx, wy, -wx, -wy));
    fillRegion(dc, frame, brush, PATCOPY);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rc)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !rc)
        return FALSE;
    QRect r = deviceRect(dc, rc->left, rc->top, rc->right, rc->bottom);
    // The operation depends on the destination alone, so no brush is passed. On raster surfaces a
    // second call restores the pixels.
    if (!r.isEmpty())
        fillRegion(dc, QRegion(r), nullptr, DSTINVERT);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !rc)
        return FALSE;
    QRect r = deviceRect(dc, rc->left, rc->top, rc->right, rc->bottom);
    if (r.isEmpty())
        return TRUE;
    // A dotted frame, every other pixel inverted: drawn twice it is gone.
    QRegion frame(r);
    // At a width or height of 2 or less there is no interior, so all of it belongs to the frame.
    if (r.width() > 2 && r.height() > 2)
        frame -= QRegion(r.adjusted(1, 1, -1, -1));
    rasterOn(dc, r, [&](QImage& img, const QRegion& clip, const Surface&) {
        for (const QRect& part : clip& frame) {
            for (int y = part.top(); y <= part.bottom(); ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                // The dots follow the parity of the device coordinates, not the distance from the
                // corner, so the same rectangle hits the same pixels again. Only the colour bits
                // are inverted; alpha stays opaque.
                for (int x = part.left(); x <= part.right(); ++x)
                    if (((x + y) & 1) == 0)
                        row[x] = (row[x] ^ 0x00FFFFFFu) | 0xFF000000u;
            }
        }
    });
    return TRUE;
}
