// Icons and cursors: creation from bitmaps and from .ico/.cur bytes, queries, drawing.
#include "platform/mfc/gdi/internal/Objects.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstring>

using namespace gdi;

namespace
{

// Builds icons and cursors from pictures, bitmaps and .ico/.cur bytes, draws them and reads them
// back. An icon holds two planes of one size: a mask, white where the screen shows through and
// black where the icon covers it, and a colour plane. Without alpha, a white mask over black
// colour leaves the screen alone, and over another colour inverts it. With hasAlpha set, the
// colour plane also carries per-pixel opacity, and normal drawing blends with that instead of the
// mask. Creating calls finish the planes and hot spot first and register the icon last, so a
// failed call leaves no handle behind.
const QRgb kWhite = 0xFFFFFFFFu;
const QRgb kBlack = 0xFF000000u;

Icon* iconOf(HICON h)
{
    return lookupAs<Icon>(h, Kind::Icon);
}

// Until this call the icon belongs to the code that built it, which has to delete it on failure.
// Handles passed in later are resolved through iconOf.
HICON registerIcon(Icon* icon)
{
    registerObject(icon);
    return handleOf<HICON>(icon);
}

// An icon from an ARGB picture: transparent where alpha is low.
Icon* iconFromArgb(const QImage& src, bool keepAlpha)
{
    // ARGB32 keeps colours unmultiplied by alpha, which the blend in drawIconOn relies on.
    QImage argb = src.convertToFormat(QImage::Format_ARGB32);
    auto* icon = new Icon;
    icon->color = argb;
    icon->mask = QImage(argb.size(), QImage::Format_RGB32);
    bool partial = false;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb* m = reinterpret_cast<QRgb*>(icon->mask.scanLine(y));
        // The colour plane shares its pixels with argb until the first scanLine call detaches it,
        // so the input row still reads the source while this row is written.
        QRgb* c = reinterpret_cast<QRgb*>(icon->color.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            int a = qAlpha(in[x]);
            // Only values strictly between 0 and 255 count: a picture of fully clear and fully
            // solid pixels needs no blending and fits a plain mask and colour pair.
            partial |= a != 0 && a != 255;
            // The cut is at half opacity: alpha 127 gives a transparent mask pixel, 128 a solid
            // one.
            m[x] = a < 128 ? kWhite : kBlack;
            // Where the mask lets the screen through, the colour plane is black.
            if (!keepAlpha)
                c[x] = a < 128 ? 0xFF000000u : (in[x] | 0xFF000000u);
        }
    }
    icon->hasAlpha = keepAlpha && partial;
    // The loop above could not know whether a partial alpha would still turn up, so with keepAlpha
    // it left the colours alone. None did, so the plane is now brought to the form that AND/XOR
    // drawing needs.
    if (keepAlpha && !partial) {
        for (int y = 0; y < argb.height(); ++y) {
            QRgb* c = reinterpret_cast<QRgb*>(icon->color.scanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                c[x] = qAlpha(c[x]) < 128 ? 0xFF000000u : (c[x] | 0xFF000000u);
        }
    }
    return icon;
}

// The icon composed over transparency.
QImage argbOf(const Icon* icon)
{
    // With alpha the colour plane already is the composed picture, and the mask is not consulted.
    if (icon->hasAlpha)
        return icon->color;
    QImage out(icon->color.size(), QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        const QRgb* c = reinterpret_cast<const QRgb*>(icon->color.constScanLine(y));
        const QRgb* m = reinterpret_cast<const QRgb*>(icon->mask.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            bool transparent = (m[x] & 0x00FFFFFFu) != 0;
            // Screen-inverting pixels (mask set, colour not black) show as their colour.
            o[x] = transparent && (c[x] & 0x00FFFFFFu) == 0 ? 0u : (c[x] | 0xFF000000u);
        }
    }
    return out;
}

// Returns a new, unregistered icon that the caller owns; the source is not changed.
Icon* scaledIcon(const Icon* icon, int cx, int cy)
{
    if (cx == icon->width() && cy == icon->height()) {
        // A same-size copy keeps both planes as they are, including inverting pixels, which
        // composing through argbOf would lose. The use count, pending delete and stock flag
        // describe the source object, so the copy starts with fresh ones.
        auto* copy = new Icon(*icon);
        copy->uses = 0;
        copy->deletePending = false;
        copy->stock = false;
        return copy;
    }
    QImage argb = argbOf(icon).scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Smooth scaling creates intermediate alpha along the edges. For an icon without alpha,
    // passing false cuts them at 128 again, so the result stays a mask icon.
    Icon* out = iconFromArgb(argb, icon->hasAlpha);
    out->isIcon = icon->isIcon;
    // Icons keep their hot spot at the centre; a cursor's moves with the picture: x = 10 in a
    // 32-pixel cursor becomes 10 * 48 / 32 = 15 at 48 pixels.
    out->hotX = icon->isIcon ? cx / 2 : icon->hotX * cx / std::max(1, icon->width());
    out->hotY = icon->isIcon ? cy / 2 : icon->hotY * cy / std::max(1, icon->height());
    return out;
}

// ---------------------------------------------------------------- .ico / .cur files

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p)
{
    // The top byte is widened to unsigned before the shift, because a value of 128 or more shifted
    // by 24 does not fit a signed int.
    return uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24));
}

// Decodes one image of an icon file (a DIB with XOR and AND planes, or a PNG).
Icon* decodeIconImage(const uint8_t* p, size_t size)
{
    static const uint8_t png[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    if (size >= 8 && std::memcmp(p, png, 8) == 0) {
        QByteArray bytes(reinterpret_cast<const char*>(p), qsizetype(size));
        QImage img;
        if (!img.loadFromData(bytes, "PNG") || img.isNull() || img.width() > 1024 || img.height() > 1024)
            return nullptr;
        return iconFromArgb(img, true);
    }
    if (size < 40)
        return nullptr;
    BITMAPINFOHEADER h;
    std::memcpy(&h, p, 40);
    // The height limit is twice the width limit because biHeight counts the colour rows and the
    // mask rows together.
    if (h.biSize < 40 || h.biSize > size || h.biWidth <= 0 || h.biWidth > 1024 || h.biHeight <= 0
        || h.biHeight > 2048 || h.biCompression != BI_RGB)
        return nullptr;
    // A 32x32 image therefore states a height of 64, and H comes out as 32.
    const int W = h.biWidth, H = h.biHeight / 2;
    if (H <= 0)
        return nullptr;
    size_t colors = dibColorCount(h);
    // The parts follow each other: header, colour table, XOR rows, AND rows. The table starts at
    // biSize rather than at 40, since a longer header may be used.
    size_t tableAt = h.biSize, bitsAt = tableAt + 4 * colors;
    size_t xorBytes = size_t(dibStride(W, h.biBitCount)) * H;
    size_t andBytes = size_t(dibStride(W, 1)) * H;
    if (bitsAt + xorBytes > size)
        return nullptr;
    // decodeDib gets a rebuilt header of exactly 40 bytes with the table right behind it and the
    // height of the colour plane alone. Room for one table entry is kept even without colours, as
    // BITMAPINFO declares one.
    std::vector<uint8_t> info(40 + 4 * std::max<size_t>(colors, 1));
    BITMAPINFOHEADER hh = h;
    hh.biSize = 40;
    hh.biHeight = H;
    hh.biSizeImage = 0;
    std::memcpy(info.data(), &hh, 40);
    std::memcpy(info.data() + 40, p + tableAt, 4 * colors);
    QImage colorPlane
        = decodeDib(reinterpret_cast<BITMAPINFO*>(info.data()), p + bitsAt, DIB_RGB_COLORS, nullptr);
    if (colorPlane.isNull())
        return nullptr;
    auto* icon = new Icon;
    icon->color = colorPlane.convertToFormat(QImage::Format_ARGB32);
    icon->mask = QImage(W, H, QImage::Format_RGB32);
    icon->mask.fill(kBlack);
    // The AND plane may be absent. Transparency then comes from the alpha bytes, or the whole
    // image is solid.
    const bool haveAnd = bitsAt + xorBytes + andBytes <= size;
    const uint8_t* andBits = p + bitsAt + xorBytes;
    bool anyAlpha = false;
    if (h.biBitCount == 32) {
        for (int y = 0; y < H; ++y) {
            // Rows are stored bottom-up, so picture row 0 is the last stored one, H - 1. A 32-bit
            // image whose alpha bytes are all zero is taken as having no alpha; otherwise it would
            // be entirely invisible.
            const uint8_t* row = p + bitsAt + size_t(H - 1 - y) * dibStride(W, 32);
            for (int x = 0; x < W; ++x)
                anyAlpha |= row[4 * x + 3] != 0;
        }
    }
    for (int y = 0; y < H; ++y) {
        QRgb* c = reinterpret_cast<QRgb*>(icon->color.scanLine(y));
        QRgb* m = reinterpret_cast<QRgb*>(icon->mask.scanLine(y));
        const uint8_t* row32 = p + bitsAt + size_t(H - 1 - y) * dibStride(W, 32);
        const uint8_t* andRow = andBits + size_t(H - 1 - y) * dibStride(W, 1);
        for (int x = 0; x < W; ++x) {
            bool transparent;
            if (anyAlpha) {
                int a = row32[4 * x + 3];
                c[x] = (c[x] & 0x00FFFFFFu) | (QRgb(a) << 24);
                // Mask bits run from the high bit down: for x = 10 the bit is in byte 1, shifted
                // right by 7 - 2 = 5. The AND plane takes precedence over alpha when filling the
                // mask.
                transparent = haveAnd ? ((andRow[x / 8] >> (7 - (x & 7))) & 1) : a < 128;
            } else {
                transparent = haveAnd && ((andRow[x / 8] >> (7 - (x & 7))) & 1);
            }
            m[x] = transparent ? kWhite : kBlack;
        }
    }
    if (anyAlpha) {
        icon->hasAlpha = true;
    }
    return icon;
}

// Picks the directory entry closest to the wanted size, decodes it and scales it if it still
// differs. Returns null when the directory is malformed, no entry lies within the data, or the
// chosen image cannot be decoded.
HICON iconFromFile(const void* data, size_t size, int cx, int cy, bool cursor)
{
    if (!data || size < 6)
        return nullptr;
    auto* p = static_cast<const uint8_t*>(data);
    const int type = le16(p + 2), count = le16(p + 4);
    // A 6-byte header is followed by 16 bytes per entry, so three entries need at least 54 bytes.
    if (le16(p) != 0 || (type != 1 && type != 2) || count == 0 || 6 + size_t(count) * 16 > size)
        return nullptr;
    struct Entry {
        int w, h, bits;
        int hotX, hotY;
        uint32_t bytes, offset;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = p + 6 + 16 * i;
        // Width and height are single bytes, where 0 stands for 256. Bytes 4 to 7 are the hot spot
        // in a cursor file; in an icon file the last two of them hold the bit depth.
        Entry en { e[0] ? e[0] : 256, e[1] ? e[1] : 256, 0, le16(e + 4), le16(e + 6), le32(e + 8),
            le32(e + 12) };
        en.bits = type == 1 ? le16(e + 6) : 0;
        // The offset is tested first so that the subtraction cannot wrap below zero. An entry
        // reaching past the end is skipped, and the others stay usable.
        if (en.offset >= size || en.bytes > size - en.offset)
            continue;
        if (en.bits == 0 && en.bytes >= 16) {
            const uint8_t* img = p + en.offset;
            if (le32(img) >= 40)
                en.bits = le16(img + 14);
        }
        entries.push_back(en);
    }
    if (entries.empty())
        return nullptr;
    int wantW = cx, wantH = cy;
    if (wantW <= 0 || wantH <= 0) {
        // Without a complete wanted size, 32x32 is preferred if the file has it, else the size of
        // the first usable entry.
        bool has32 = std::any_of(
            entries.begin(), entries.end(), [](const Entry& e) { return e.w == 32 && e.h == 32; });
        wantW = has32 ? 32 : entries[0].w;
        wantH = has32 ? 32 : entries[0].h;
    }
    const Entry* best = nullptr;
    for (const Entry& e : entries) {
        if (!best) {
            best = &e;
            continue;
        }
        // Distance is the sum of both differences. For 32x32, entries of 16x16 and 48x48 both
        // score 32, so the deeper one wins; at equal depth the earlier one stays.
        int d = std::abs(e.w - wantW) + std::abs(e.h - wantH);
        int bd = std::abs(best->w - wantW) + std::abs(best->h - wantH);
        if (d < bd || (d == bd && e.bits > best->bits))
            best = &e;
    }
    Icon* icon = decodeIconImage(p + best->offset, best->bytes);
    if (!icon)
        return nullptr;
    icon->isIcon = !cursor;
    if (cursor) {
        // The hot spot is in pixels of the stored image, so it is clamped here, before scaledIcon
        // converts it to the final size.
        icon->hotX = std::clamp(best->hotX, 0, icon->width() - 1);
        icon->hotY = std::clamp(best->hotY, 0, icon->height() - 1);
    } else {
        icon->hotX = icon->width() / 2;
        icon->hotY = icon->height() / 2;
    }
    if (icon->width() != wantW || icon->height() != wantH) {
        Icon* scaled = scaledIcon(icon, wantW, wantH);
        delete icon;
        icon = scaled;
    }
    return registerIcon(icon);
}

// Draws an icon's planes into device rectangle `d` (stretched to its size).
void drawIconOn(Dc* dc, const Icon* icon, QRect d, UINT flags)
{
    // Leaving here also keeps the divisions by the width and height below away from zero.
    if (d.isEmpty())
        return;
    const int W = icon->width(), H = icon->height();
    // Nearest-pixel lookup: drawing 32 pixels across 64, column 63 reads 63 * 32 / 64 = 31, the
    // last one. The 64-bit product cannot overflow.
    auto srcX = [&](int u) { return int(int64_t(u) * W / d.width()); };
    auto srcY = [&](int v) { return int(int64_t(v) * H / d.height()); };
    const bool useMask = flags & DI_MASK, useImage = flags & DI_IMAGE;
    bool raster = rasterOn(dc, d, [&](QImage& img, const QRegion& clip, const Surface& s) {
        for (const QRect& r : clip) {
            for (int py = r.top(); py <= r.bottom(); ++py) {
                QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(py));
                const int sy = srcY(py - d.y());
                const QRgb* c = reinterpret_cast<const QRgb*>(icon->color.constScanLine(sy));
                const QRgb* m = reinterpret_cast<const QRgb*>(icon->mask.constScanLine(sy));
                for (int px = r.left(); px <= r.right(); ++px) {
                    const int sx = srcX(px - d.x());
                    QRgb dst = row[px];
                    // Blending needs both planes requested; with only one flag an alpha icon takes
                    // the plain route below.
                    if (icon->hasAlpha && useImage && useMask) {
                        int a = qAlpha(c[sx]);
                        QRgb col = c[sx];
                        dst = qRgb((qRed(col) * a + qRed(dst) * (255 - a)) / 255,
                            (qGreen(col) * a + qGreen(dst) * (255 - a)) / 255,
                            (qBlue(col) * a + qBlue(dst) * (255 - a)) / 255);
                    } else {
                        // AND comes before XOR. A black mask clears the screen pixel so the XOR
                        // puts in the colour; a white mask keeps it, so black colour changes
                        // nothing and white inverts it.
                        if (useMask)
                            dst &= m[sx] | 0xFF000000u;
                        if (useImage)
                            dst = useMask ? (dst ^ (c[sx] & 0x00FFFFFFu)) : (c[sx] | 0xFF000000u);
                    }
                    row[px] = s.mono ? monoOf(dst | 0xFF000000u) : (dst | 0xFF000000u);
                }
            }
        }
    });
    // If no raster access was possible, the composed picture is painted instead. It cannot invert,
    // so such pixels appear in their own colour.
    if (!raster) {
        QImage argb = argbOf(icon).scaled(d.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        paintOn(dc, d, false, [&](QPainter& p, const Surface&) { p.drawImage(d.topLeft(), argb); });
    }
}

} // namespace

// ---------------------------------------------------------------- the calls

HICON CreateIconIndirect(PICONINFO info)
{
    if (!info)
        return nullptr;
    auto* mask = lookupAs<Bitmap>(info->hbmMask, Kind::Bitmap);
    auto* color = lookupAs<Bitmap>(info->hbmColor, Kind::Bitmap);
    if (!mask)
        return nullptr;
    // Each bitmap is pulled before its image is read; keep that order for both.
    mask->pull(mask->image.rect());
    auto* icon = new Icon;
    int W, H;
    if (color) {
        color->pull(color->image.rect());
        W = color->width();
        H = color->height();
        icon->color = color->image.convertToFormat(QImage::Format_ARGB32);
        icon->mask = mask->image.copy(0, 0, W, H);
        // A 32-bit DIB section may carry an alpha channel.
        if (color->dib && color->dibHeader.biBitCount == 32 && color->dibHeader.biCompression == BI_RGB) {
            // The alpha bytes are taken from the section's own memory, and only if at least one is
            // non-zero; an all-zero channel means the mask alone decides.
            bool any = false;
            for (int y = 0; y < H && !any; ++y) {
                const uint8_t* row
                    = color->dibBits + size_t(color->bottomUp ? H - 1 - y : y) * color->dibStride;
                for (int x = 0; x < W; ++x)
                    any |= row[4 * x + 3] != 0;
            }
            if (any) {
                icon->hasAlpha = true;
                for (int y = 0; y < H; ++y) {
                    const uint8_t* row
                        = color->dibBits + size_t(color->bottomUp ? H - 1 - y : y) * color->dibStride;
                    QRgb* c = reinterpret_cast<QRgb*>(icon->color.scanLine(y));
                    for (int x = 0; x < W; ++x)
                        c[x] = (c[x] & 0x00FFFFFFu) | (QRgb(row[4 * x + 3]) << 24);
                }
            }
        }
    } else {
        // Monochrome icon: the mask bitmap holds the AND plane over the XOR plane.
        W = mask->width();
        // A 32x64 mask bitmap thus makes a 32x32 icon, rows 0 to 31 being AND and 32 to 63 XOR.
        H = mask->height() / 2;
        if (H <= 0) {
            delete icon;
            return nullptr;
        }
        icon->mask = mask->image.copy(0, 0, W, H);
        icon->color = mask->image.copy(0, H, W, H).convertToFormat(QImage::Format_ARGB32);
    }
    if (icon->mask.width() < W || icon->mask.height() < H) {
        QImage m(W, H, QImage::Format_RGB32);
        m.fill(kBlack);
        for (int y = 0; y < std::min(H, icon->mask.height()); ++y)
            for (int x = 0; x < std::min(W, icon->mask.width()); ++x)
                m.setPixel(x, y, icon->mask.pixel(x, y));
        icon->mask = m;
    }
    icon->mask = icon->mask.convertToFormat(QImage::Format_RGB32);
    icon->isIcon = info->fIcon != 0;
    // The given hot spot counts only for cursors. The comparison is unsigned, so a negative value
    // passed as DWORD is also held to the width or height.
    icon->hotX = icon->isIcon ? W / 2 : int(std::min<DWORD>(info->xHotspot, DWORD(W)));
    icon->hotY = icon->isIcon ? H / 2 : int(std::min<DWORD>(info->yHotspot, DWORD(H)));
    return registerIcon(icon);
}

BOOL GetIconInfo(HICON h, PICONINFO out)
{
    Icon* icon = iconOf(h);
    if (!icon || !out)
        return FALSE;
    // Both bitmaps are new objects that the caller has to delete. If only one could be made, it is
    // destroyed again and the output stays untouched.
    Bitmap* mask = makeBitmap(icon->width(), icon->height(), true);
    Bitmap* color = makeBitmap(icon->width(), icon->height(), false);
    if (!mask || !color) {
        if (mask)
            destroyObject(mask);
        if (color)
            destroyObject(color);
        return FALSE;
    }
    mask->image = icon->mask.copy();
    for (int y = 0; y < icon->height(); ++y) {
        const QRgb* c = reinterpret_cast<const QRgb*>(icon->color.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(color->image.scanLine(y));
        // The colour bitmap is returned opaque, so the alpha of an icon does not survive this
        // call.
        for (int x = 0; x < icon->width(); ++x)
            o[x] = c[x] | 0xFF000000u;
    }
    out->fIcon = icon->isIcon;
    out->xHotspot = DWORD(icon->hotX);
    out->yHotspot = DWORD(icon->hotY);
    out->hbmMask = handleOf<HBITMAP>(mask);
    out->hbmColor = handleOf<HBITMAP>(color);
    return TRUE;
}

HICON CopyIcon(HICON h)
{
    Icon* icon = iconOf(h);
    if (!icon)
        return nullptr;
    return registerIcon(scaledIcon(icon, icon->width(), icon->height()));
}

BOOL DestroyIcon(HICON h)
{
    Icon* icon = iconOf(h);
    if (!icon)
        return FALSE;
    destroyObject(icon);
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int cx, int cy, UINT, HBRUSH flickerFree, UINT flags)
{
    Dc* dc = dcOf(hdc);
    Icon* icon = iconOf(h);
    if (!dc || !icon)
        return FALSE;
    // Zero means a default per axis: 32 with DI_DEFAULTSIZE, else the icon's own size. The result
    // is still in logical units and is scaled below.
    if (cx == 0)
        cx = (flags & DI_DEFAULTSIZE) ? 32 : icon->width();
    if (cy == 0)
        cy = (flags & DI_DEFAULTSIZE) ? 32 : icon->height();
    // With neither plane asked for, both are drawn.
    if (!(flags & DI_NORMAL))
        flags |= DI_NORMAL;
    QPoint at = toDevice(dc, x, y);
    // Absolute sizes keep the icon upright in mappings whose axes are mirrored; it extends right
    // and down from the device point.
    QRect d(at, QSize(std::abs(scaleX(dc, cx)), std::abs(scaleY(dc, cy))));
    // A given brush paints the background first, directly on the target.
    if (auto* brush = lookupAs<Brush>(flickerFree, Kind::Brush))
        fillRegion(dc, QRegion(d), brush, PATCOPY);
    drawIconOn(dc, icon, d, flags);
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

// ---------------------------------------------------------------- bridge

namespace mfc_internal
{

HICON iconFromImage(const QImage& image, int hotX, int hotY, bool isIcon)
{
    if (image.isNull())
        return nullptr;
    Icon* icon = iconFromArgb(image, true);
    icon->isIcon = isIcon;
    // Icons, and cursors given a negative coordinate, get the centre on that axis.
    icon->hotX = hotX >= 0 && !isIcon ? hotX : icon->width() / 2;
    icon->hotY = hotY >= 0 && !isIcon ? hotY : icon->height() / 2;
    return registerIcon(icon);
}

// The hot spot outputs are optional and are left unwritten when the handle is not an icon.
QImage imageFromIcon(HICON h, int* hotX, int* hotY)
{
    Icon* icon = iconOf(h);
    if (!icon)
        return QImage();
    if (hotX)
        *hotX = icon->hotX;
    if (hotY)
        *hotY = icon->hotY;
    return argbOf(icon);
}

HICON iconFromIco(const void* data, size_t size, int cx, int cy)
{
    return iconFromFile(data, size, cx, cy, false);
}

HICON cursorFromCur(const void* data, size_t size, int cx, int cy)
{
    return iconFromFile(data, size, cx, cy, true);
}

} // namespace mfc_internal
