// Drawing a picture by blending it over pixels already there: into a DIB buffer, or into
// the pixels of a reference context that are then written to a screen or printer context.
// A 24-bit picture drawn at another size is resampled once into its cache; palette
// pictures pick their pixels by nearest neighbour.
#include "labeldoc/buffers/DibBuffer.h"
#include "labeldoc/image/ImageLimits.h"
#include "labeldoc/image/RasterImage.h"
#include "labeldoc/image/Resample.h"
#include "labeldoc/image/TransparentRegion.h"
#include "platform/mfc/afxobj.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

const CRasterImage* CRasterImage::displayCopy(int cx, int cy)
{
    if (!m_source || m_sourceFormat != IMAGE_FORMAT_JPG || int64_t(cx) * 2 > GetWidth()
        || int64_t(cy) * 2 > GetHeight()) {
        m_display.reset();
        return nullptr;
    }
    if (m_display && m_display->GetWidth() >= cx && m_display->GetHeight() >= cy)
        return m_display.get();
    m_display.reset();
    auto reduced = std::make_unique<CRasterImage>(IMAGE_FORMAT_JPG);
    // With room to zoom in: up to twice the size drawn, at most half the picture's size.
    reduced->SetDecodeSize(int(std::min<int64_t>(int64_t(cx) * 2, GetWidth() / 2)),
        int(std::min<int64_t>(int64_t(cy) * 2, GetHeight() / 2)));
    // A file that no longer decodes the same way (a grey or damaged one) is left to the full pixels.
    if (!reduced->DecodeBytes(m_source, IMAGE_FORMAT_JPG) || reduced->GetBpp() != 24
        || reduced->GetWidth() < cx || reduced->GetHeight() < cy || reduced->GetWidth() >= GetWidth())
        return nullptr;
    m_display = std::move(reduced);
    return m_display.get();
}

void CRasterImage::refreshCache(int cx, int cy, int first, int columns, int top, int rows, bool display)
{
    if (GetNumColors() > 0)
        return;
    if (cx == GetWidth() && cy == GetHeight()) {
        freeCache();
        m_cacheWidth = cx;
        m_cacheHeight = cy;
        return;
    }
    const int bottom = cy - top - rows; // the window's first bottom-up row
    // Width and height are compared apart: 100 x 50 is not 50 x 100.
    if (m_pCache && cx == m_cacheWidth && cy == m_cacheHeight && (display || !m_cacheFromDisplay)
        && first >= m_cacheX && first + columns <= m_cacheX + m_cacheW && bottom >= m_cacheY
        && bottom + rows <= m_cacheY + m_cacheH)
        return;
    // A drawing of moderate size is kept whole; a large one (a photo zoomed in) only for the
    // part drawn, so the copy never holds more than the target shows.
    int x0 = 0, y0 = 0, w = cx, h = cy;
    if (int64_t(cx) * int64_t(cy) > (int64_t(4) << 20)) {
        x0 = first;
        y0 = bottom;
        w = columns;
        h = rows;
    }
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    size_t bytes;
    if (w <= 0 || h <= 0 || !image_limits::multiply(stride, size_t(h), &bytes))
        AfxThrowMemoryException();
    const CRasterImage* reduced = display ? displayCopy(cx, cy) : nullptr;
    BYTE* copy = new (std::nothrow) BYTE[bytes];
    if (!copy)
        AfxThrowMemoryException();
    const CRasterImage& from = reduced ? *reduced : *this;
    ResampleWindow24(from.m_pBits, from.GetWidth(), from.GetHeight(), cx, cy, x0, y0, w, h, copy, stride);
    delete[] m_pCache;
    m_pCache = copy;
    m_cacheWidth = cx;
    m_cacheHeight = cy;
    m_cacheX = x0;
    m_cacheY = y0;
    m_cacheW = w;
    m_cacheH = h;
    m_cacheFromDisplay = reduced != nullptr;
}

namespace
{

// What one draw needs per pixel, set up once.
struct Composer {
    const CRasterImage* image = nullptr;
    const RGBQUAD* palette = nullptr;
    const BYTE* alpha = nullptr;
    BYTE scaleAlpha[256]; // a * (alphaMax + 1) / 256
    bool paletteAlpha = false;
    BYTE opacity = 255;
    RGBQUAD key {};
    bool keyTest = false;
    // DrawToDC only
    bool useAlphaChannel = true;
    bool useTransparentColour = false;
    // The picture's pixel column of each visible column, and the 24-bit source rows: the
    // picture's own, or the resampled copy holding the part from (sourceX, sourceY).
    std::vector<int> columnOf;
    const BYTE* sourceBits = nullptr;
    size_t sourceStride = 0;
    int sourceX = 0;
    int sourceY = 0;
    int cy = 0;
};

void setUp(Composer& k, const CRasterImage& image, int cx, int cy, int firstColumn, int columns, BYTE opacity)
{
    k.image = &image;
    k.palette = image.GetPalette();
    k.alpha = image.GetAlpha();
    const int alphaMax = image.GetAlphaMax();
    for (int a = 0; a < 256; ++a)
        k.scaleAlpha[a] = BYTE(a * (alphaMax + 1) / 256);
    k.paletteAlpha = image.Info().paletteAlpha != 0;
    k.opacity = opacity;
    k.key = image.GetTransparentColour();
    k.keyTest = image.GetTransparentIndex() != -1;
    k.useAlphaChannel = image.Info().useAlphaChannel != 0;
    k.useTransparentColour = image.Info().useTransparentColour != 0;
    const float xScale = float(image.GetWidth()) / float(cx);
    k.columnOf.resize(size_t(columns));
    for (int i = 0; i < columns; ++i) {
        int X = int(std::floor(float(firstColumn + i) * xScale));
        k.columnOf[size_t(i)] = std::clamp(X, 0, image.GetWidth() - 1);
    }
    k.cy = cy;
    if (!k.palette) {
        const bool own = cx == image.GetWidth() && cy == image.GetHeight();
        const RECT window = own ? RECT { 0, 0, cx, cy } : image.GetCacheWindow();
        k.sourceBits = own ? image.GetBits() : image.GetCache();
        k.sourceStride = (size_t(window.right - window.left) * 3 + 3) & ~size_t(3);
        k.sourceX = window.left;
        k.sourceY = window.top;
    }
}

// The picture row under row r of the drawn rectangle, r counted from its top; the mapping
// works on the rectangle's bottom-up row, like the pixel source's rows.
int pictureRowOf(const CRasterImage& image, int r, int cy)
{
    const float yScale = float(image.GetHeight()) / float(cy);
    const int bottomUp = cy - 1 - r;
    int Y = image.GetHeight() - int(std::ceil(float(cy - bottomUp) * yScale));
    return std::clamp(Y, 0, image.GetHeight() - 1);
}

void blend(BYTE* out, RGBQUAD c, int a)
{
    out[0] = BYTE((c.rgbBlue * a + out[0] * (255 - a)) / 256);
    out[1] = BYTE((c.rgbGreen * a + out[1] * (255 - a)) / 256);
    out[2] = BYTE((c.rgbRed * a + out[2] * (255 - a)) / 256);
}

void put(BYTE* out, RGBQUAD c)
{
    out[0] = c.rgbBlue;
    out[1] = c.rgbGreen;
    out[2] = c.rgbRed;
}

// Composes one visible row (columns firstColumn.. of the drawn rectangle, row r from its
// top) over out. With mask (printing), one byte a pixel: 1 where it is drawn, 0 where it is
// left out.
template <bool kToDC>
void composeRow(const Composer& k, int r, BYTE* out, BYTE* mask, int firstColumn, int columns)
{
    const CRasterImage& image = *k.image;
    const int Y = pictureRowOf(image, r, k.cy);
    const BYTE* alphaRow = k.alpha ? k.alpha + size_t(Y) * size_t(image.GetWidth()) : nullptr;
    const BYTE* source
        = k.palette ? nullptr : k.sourceBits + size_t(k.cy - 1 - r - k.sourceY) * k.sourceStride;
    for (int i = 0; i < columns; ++i, out += 3) {
        const int X = k.columnOf[size_t(i)];
        int a = alphaRow ? k.scaleAlpha[alphaRow[X]] : k.scaleAlpha[255];
        RGBQUAD c;
        if (k.palette) {
            c = image.GetPaletteColor(image.GetPixelIndex(X, Y));
            if (k.paletteAlpha)
                a = a * (c.rgbReserved + 1) / 256;
        } else {
            const BYTE* p = source + 3 * size_t(firstColumn + i - k.sourceX);
            c = RGBQUAD { p[0], p[1], p[2], 0 };
        }
        if (a == 255)
            a = k.opacity;
        bool drawn = true;
        if constexpr (kToDC) {
            if (!k.useAlphaChannel)
                a = 255;
            if (c == k.key && (!k.useAlphaChannel || !k.alpha)) {
                if (k.useTransparentColour)
                    drawn = false;
                else
                    put(out, c);
            } else if (a == 0) {
                drawn = false;
            } else if (a == 255) {
                put(out, c);
            } else {
                blend(out, c, a);
            }
        } else {
            if ((k.keyTest && c == k.key) || a == 0)
                drawn = false;
            else if (a == 255)
                put(out, c);
            else
                blend(out, c, a);
        }
        if (mask)
            *mask++ = drawn ? 1 : 0;
    }
}

// The part of a cx-wide span at x that lies within [0, limit): its first column inside the
// span, and its width.
void clipSpan(int x, int cx, int limit, int maxWidth, int* first, int* width)
{
    int64_t w = x < 0 ? int64_t(x) + cx : std::min<int64_t>(cx, int64_t(limit) - x);
    *first = x < 0 ? -x : 0;
    *width = int(std::clamp<int64_t>(std::min<int64_t>(w, maxWidth), 0, INT32_MAX));
}

} // namespace

void CRasterImage::DrawToDib(CDibBuffer* target, int x, int y, int cx, int cy, BYTE opacity)
{
    if (!m_pDib || !target || !target->m_bits || cx <= 0 || cy <= 0 || !m_info.drawEnabled)
        return;
    const int bw = target->m_width;
    const int bh = target->m_height;
    if (int64_t(x) + cx <= 0 || x >= bw || int64_t(y) + cy <= 0 || y >= bh)
        return;
    int c0, vw, r0, vh;
    clipSpan(x, cx, bw, bw, &c0, &vw);
    clipSpan(y, cy, bh, bh, &r0, &vh);
    refreshCache(cx, cy, c0, vw, r0, vh, false);
    Composer k;
    setUp(k, *this, cx, cy, c0, vw, opacity);
    const int destX = std::max(x, 0);
    const int destY = std::max(y, 0);
    for (int row = 0; row < vh; ++row)
        composeRow<false>(k, r0 + row, target->TopRow(destY + row) + 3 * size_t(destX), nullptr, c0, vw);
}

namespace
{

bool isPrinterContext(CDC* dc)
{
    return dc->IsPrinting() || dc->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
}

// The header of a bottom-up 24-bit DIB.
void describe24(BITMAPINFO* info, int width, int height)
{
    memset(info, 0, sizeof *info);
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 24;
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biSizeImage = DWORD(((size_t(width) * 3 + 3) & ~size_t(3)) * size_t(height));
}

HBITMAP createWorkSection(CDC* reference, int width, int height, BITMAPINFO* info, BYTE** bits)
{
    describe24(info, width, height);
    void* p = nullptr;
    HBITMAP section = CreateDIBSection(reference->m_hDC, info, DIB_RGB_COLORS, &p, nullptr, 0);
    *bits = static_cast<BYTE*>(p);
    return section;
}

// The pixels of a 24-bit bottom-up DIB section.
struct DirectSurface {
    BYTE* bits = nullptr;
    int width = 0;
    int height = 0;
    size_t stride = 0;
};

// The 24-bit bottom-up DIB section selected into a context, when it has one.
bool dibSectionOf(HDC dc, DirectSurface* out)
{
    HGDIOBJ bitmap = dc ? GetCurrentObject(dc, OBJ_BITMAP) : nullptr;
    DIBSECTION ds {};
    if (!bitmap || GetObject(bitmap, sizeof ds, &ds) != int(sizeof ds) || !ds.dsBm.bmBits
        || ds.dsBmih.biBitCount != 24 || ds.dsBmih.biCompression != BI_RGB || ds.dsBmih.biHeight <= 0)
        return false;
    out->bits = static_cast<BYTE*>(ds.dsBm.bmBits);
    out->width = ds.dsBmih.biWidth;
    out->height = ds.dsBmih.biHeight;
    out->stride = (size_t(out->width) * 3 + 3) & ~size_t(3);
    return true;
}

// The pixels of a screen target that is the reference itself, drawn without an offset and
// without a clip region: the picture is then composed straight into its 24-bit DIB section
// (no work image, no blits). False when the target is anything else.
bool directSurface(CDC* target, CDC* reference, int dx, int dy, DirectSurface* out)
{
    if (dx != 0 || dy != 0 || !target->m_hDC || target->m_hDC != reference->m_hDC)
        return false;
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    const int clipped = GetClipRgn(target->m_hDC, probe);
    DeleteObject(probe);
    return clipped == 0 && dibSectionOf(target->m_hDC, out);
}

// What lies below the visible area on the reference (its device pixels from (x0, y0)) as
// 24-bit bottom-up rows of `stride` bytes: read where its DIB section holds them, else copied
// out through a section of their own. False when they cannot be read.
bool readBelow(CDC* reference, int x0, int y0, int vw, int vh, BYTE* out, size_t stride)
{
    DirectSurface below;
    if (dibSectionOf(reference->m_hDC, &below) && int64_t(x0) + vw <= below.width
        && int64_t(y0) + vh <= below.height) {
        for (int row = 0; row < vh; ++row)
            memcpy(out + size_t(vh - 1 - row) * stride,
                below.bits + size_t(below.height - 1 - (y0 + row)) * below.stride + size_t(x0) * 3,
                size_t(vw) * 3);
        return true;
    }
    const int mode = reference->SetMapMode(MM_TEXT);
    CDC memory;
    memory.CreateCompatibleDC(reference);
    memory.SetMapMode(MM_TEXT);
    BITMAPINFO info;
    BYTE* bits = nullptr;
    HBITMAP section = createWorkSection(reference, vw, vh, &info, &bits);
    if (section && bits) {
        HGDIOBJ old = memory.SelectObject(section);
        memory.BitBlt(0, 0, vw, vh, reference, x0, y0, SRCCOPY);
        memory.SelectObject(old);
        memcpy(out, bits, stride * size_t(vh));
    }
    reference->SetMapMode(mode);
    if (section)
        DeleteObject(section);
    return section && bits;
}

// Where the visible area (x0, y0) .. + (vw, vh), part of the drawn rectangle from (x, y),
// lands on the target: the reference's logical units, offset by (dx, dy).
struct Placement {
    int left, top, width, height;
};

Placement placement(CDC* reference, int x, int y, int x0, int y0, int vw, int vh, int dx, int dy)
{
    RECT area { x, y, x + vw, y + vh };
    reference->DPtoLP(&area);
    SIZE skipped { x0 - x, y0 - y };
    reference->DPtoLP(&skipped);
    return Placement { area.left + dx + skipped.cx, area.top + dy - skipped.cy, area.right - area.left,
        area.bottom - area.top };
}

} // namespace

bool CRasterImage::DrawBlends(BYTE opacity) const
{
    if (!m_info.useAlphaChannel)
        return false;
    if (m_pAlpha || opacity < 255 || m_info.alphaMax < 255)
        return true;
    const RGBQUAD* palette = GetPalette();
    if (palette && m_info.paletteAlpha)
        for (int i = 0; i < GetNumColors(); ++i)
            if (palette[i].rgbReserved < 255)
                return true;
    return false;
}

bool CRasterImage::DrawsOpaque(BYTE opacity) const
{
    return !m_info.useTransparentColour && !DrawBlends(opacity);
}

void CRasterImage::DrawToDC(CDC* target, CDC* reference, HRGN restoreRegion, int x, int y, int cx, int cy,
    BYTE opacity, int clipLeft, int clipTop, int clipRight, int clipBottom, int dx, int dy)
{
    if (!m_pDib || !target || !reference || cx <= 0 || cy <= 0 || !m_info.drawEnabled)
        return;
    if (int64_t(x) + cx <= clipLeft || x >= clipRight || int64_t(y) + cy <= clipTop || y >= clipBottom)
        return;
    int c0, vw, r0, vh;
    clipSpan(x, cx, clipRight, clipRight - clipLeft, &c0, &vw);
    clipSpan(y, cy, clipBottom, clipBottom - clipTop, &r0, &vh);
    if (vw <= 0 || vh <= 0)
        return;
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const bool printing = isPrinterContext(target);
    refreshCache(cx, cy, c0, vw, r0, vh, !printing);

    if (printing && DrawsOpaque(opacity)) {
        // Every pixel is put as it is: nothing below shows through and nothing is left out,
        // so the pixels go to the printer as they stand, with no work image, no reference
        // pixels and no mask region. A palette picture's pixels are picked first.
        BITMAPINFO info;
        const BYTE* rows = nullptr;
        int fromX = 0, fromY = 0; // the visible area's first column and bottom-up row in rows
        std::unique_ptr<BYTE[]> picked;
        if (GetNumColors() > 0) {
            const size_t stride = (size_t(vw) * 3 + 3) & ~size_t(3);
            size_t bytes;
            if (!image_limits::multiply(stride, size_t(vh), &bytes))
                return;
            picked.reset(new (std::nothrow) BYTE[bytes]);
            if (!picked)
                return;
            Composer k;
            setUp(k, *this, cx, cy, c0, vw, opacity);
            for (int row = 0; row < vh; ++row)
                composeRow<true>(k, r0 + row, picked.get() + size_t(vh - 1 - row) * stride, nullptr, c0, vw);
            describe24(&info, vw, vh);
            rows = picked.get();
        } else if (cx == GetWidth() && cy == GetHeight()) {
            describe24(&info, cx, cy);
            rows = m_pBits;
            fromX = c0;
            fromY = cy - r0 - vh;
        } else {
            const RECT window = GetCacheWindow();
            describe24(&info, window.right - window.left, window.bottom - window.top);
            rows = m_pCache;
            fromX = c0 - window.left;
            fromY = cy - r0 - vh - window.top;
        }
        const Placement at = placement(reference, x, y, x0, y0, vw, vh, dx, dy);
        StretchDIBits(target->m_hDC, at.left, at.top, at.width, at.height, fromX, fromY, vw, vh, rows, &info,
            DIB_RGB_COLORS, SRCCOPY);
        SelectClipRgn(target->m_hDC, restoreRegion);
        return;
    }

    DirectSurface direct;
    if (!printing && directSurface(target, reference, dx, dy, &direct) && int64_t(x0) + vw <= direct.width
        && int64_t(y0) + vh <= direct.height) {
        Composer k;
        setUp(k, *this, cx, cy, c0, vw, opacity);
        for (int row = 0; row < vh; ++row) {
            BYTE* out = direct.bits + size_t(direct.height - 1 - (y0 + row)) * direct.stride + size_t(x0) * 3;
            composeRow<true>(k, r0 + row, out, nullptr, c0, vw);
        }
        return;
    }

    // Composed in memory of its own over what lies below (on a printer only where the picture
    // blends with it), each printed pixel flagged drawn or left out: on a printer only the
    // drawn ones go out, through the region of them; a screen gets every pixel back.
    const size_t stride = (size_t(vw) * 3 + 3) & ~size_t(3);
    size_t bytes, flags;
    if (!image_limits::multiply(stride, size_t(vh), &bytes)
        || !image_limits::multiply(size_t(vw), size_t(vh), &flags))
        return;
    std::unique_ptr<BYTE[]> work(new (std::nothrow) BYTE[bytes]);
    std::unique_ptr<BYTE[]> drawn(printing ? new (std::nothrow) BYTE[flags] : nullptr);
    if (!work || (printing && !drawn))
        return;
    if (!printing || DrawBlends(opacity)) {
        if (!readBelow(reference, x0, y0, vw, vh, work.get(), stride))
            return;
    } else {
        memset(work.get(), 0xFF, bytes); // what is left out never prints
    }
    Composer k;
    setUp(k, *this, cx, cy, c0, vw, opacity);
    for (int row = 0; row < vh; ++row)
        composeRow<true>(k, r0 + row, work.get() + size_t(vh - 1 - row) * stride,
            drawn ? drawn.get() + size_t(row) * size_t(vw) : nullptr, c0, vw);
    const Placement at = placement(reference, x, y, x0, y0, vw, vh, dx, dy);
    BITMAPINFO info;
    describe24(&info, vw, vh);
    if (!printing) {
        SetDIBitsToDevice(target->m_hDC, at.left, at.top, DWORD(vw), DWORD(vh), 0, 0, 0, UINT(vh), work.get(),
            &info, DIB_RGB_COLORS);
        return;
    }
    HRGN region = CreateDrawnRgn(target, reference, at.left, at.top, drawn.get(), vw, vh);
    if (region)
        ExtSelectClipRgn(target->m_hDC, region, RGN_AND);
    StretchDIBits(target->m_hDC, at.left, at.top, at.width, at.height, 0, 0, vw, vh, work.get(), &info,
        DIB_RGB_COLORS, SRCCOPY);
    SelectClipRgn(target->m_hDC, restoreRegion);
    if (region)
        DeleteObject(region);
}
