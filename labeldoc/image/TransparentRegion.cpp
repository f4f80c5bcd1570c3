/*
 * Scans a picture row by row, turns each horizontal run of kept pixels into one rectangle and
 * unions the rectangles into a GDI region. Both entry points end in regionOfRuns and differ in the
 * test they hand it: a colour range read from 24- or 32-bit pixels, or a flag that is zero.
 * Rectangles gather in a RegionBlock, which is flushed into the result each time it is full and
 * once more after the last row. Missing or empty input gives an empty region, while a failed
 * 32-bit copy gives a null handle.
 */
#include "labeldoc/image/TransparentRegion.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace
{

// With this step a block grows once, from 1000 to 2000 rectangles, before regionOfRuns flushes it.
constexpr DWORD kGrowRectangles = 1000;
constexpr DWORD kRectanglesPerRegion = 2000;

// The rectangles collected so far, in a region-data block.
class RegionBlock
{
public:
    RegionBlock() { reset(); }

    void add(const RECT& r)
    {
        RGNDATAHEADER& h = header();
        if (h.nCount == room_) {
            room_ += kGrowRectangles;
            data_.resize(sizeof(RGNDATAHEADER) + size_t(room_) * sizeof(RECT));
        }
        // The header is fetched again because resize may have moved the storage, which leaves h
        // dangling.
        RGNDATAHEADER& grown = header();
        memcpy(data_.data() + sizeof(RGNDATAHEADER) + size_t(grown.nCount) * sizeof(RECT), &r, sizeof r);
        ++grown.nCount;
        grown.rcBound.left = std::min(grown.rcBound.left, r.left);
        grown.rcBound.top = std::min(grown.rcBound.top, r.top);
        grown.rcBound.right = std::max(grown.rcBound.right, r.right);
        grown.rcBound.bottom = std::max(grown.rcBound.bottom, r.bottom);
    }

    DWORD count() { return header().nCount; }

    // ORs the block's rectangles into result (the first block becomes the result) and
    // starts the block again.
    void flushInto(HRGN* result)
    {
        // Counts the rectangles in use, not the room reserved behind them.
        DWORD size = DWORD(sizeof(RGNDATAHEADER) + size_t(header().nCount) * sizeof(RECT));
        HRGN part = ExtCreateRegion(nullptr, size, reinterpret_cast<const RGNDATA*>(data_.data()));
        if (!*result) {
            *result = part;
        } else if (part) {
            // CombineRgn copies from part, so part is deleted here; a first part is not, since its
            // handle has become the result.
            CombineRgn(*result, *result, part, RGN_OR);
            DeleteObject(part);
        }
        reset();
    }

private:
    RGNDATAHEADER& header() { return *reinterpret_cast<RGNDATAHEADER*>(data_.data()); }
    void reset()
    {
        // Room once gained is kept, so blocks after the first flush fill up without growing.
        room_ = std::max(room_, kGrowRectangles);
        data_.assign(sizeof(RGNDATAHEADER) + size_t(room_) * sizeof(RECT), 0);
        RGNDATAHEADER& h = header();
        h.dwSize = sizeof(RGNDATAHEADER);
        h.iType = RDH_RECTANGLES;
        h.nCount = 0;
        // Left and top start at the maximum so that the first rectangle replaces them.
        h.rcBound = RECT { INT_MAX, INT_MAX, 0, 0 };
    }

    // A RGNDATAHEADER followed by packed RECTs, sized for room_ rather than for nCount.
    std::vector<BYTE> data_;
    DWORD room_ = 0;
};

} // namespace

namespace
{

// The region of the runs of pixels that `keyed(x, y)` (y from the top) leaves out, each run
// placed on the target.
template <class Keyed>
HRGN regionOfRuns(CDC* target, CDC* reference, int originX, int originY, int w, int h, Keyed keyed)
{
    HDC referenceDC = reference->m_hAttribDC ? reference->m_hAttribDC : reference->m_hDC;
    HDC targetDC = target->m_hAttribDC ? target->m_hAttribDC : target->m_hDC;
    HRGN result = nullptr;
    RegionBlock block;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (keyed(x, y))
                continue;
            int x0 = x;
            // Stops one past the run: with pixels 3 to 6 kept, x0 is 3 and x is 7. The outer loop
            // then steps over pixel 7, already known to be keyed or past the row.
            while (x < w && !keyed(x, y))
                ++x;
            POINT corners[2] = { { x0, y }, { x, y + 1 } };
            DPtoLP(referenceDC, corners, 2);
            for (POINT& p : corners) {
                p.x += originX;
                p.y += originY;
            }
            LPtoDP(targetDC, corners, 2);
            // A mapping mode may flip an axis, which swaps the corners, so they are put back in
            // order.
            RECT r { std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y) };
            block.add(r);
            // Equality is enough, as add raises the count by one at a time.
            if (block.count() == kRectanglesPerRegion)
                block.flushInto(&result);
        }
    }
    block.flushInto(&result);
    return result ? result : CreateRectRgn(0, 0, 0, 0);
}

// A key range's test of the pixel at p: byte k of the key and tolerance (red, green, blue)
// against byte k of the pixel in memory (blue, green, red), as the original comparison does.
struct KeyRange {
    BYTE low[3], high[3];
    KeyRange(COLORREF key, COLORREF tolerance)
    {
        // The range runs upward from the key, both ends included: 100 with tolerance 20 accepts
        // 100 to 120, and 250 with tolerance 10 stops at 255.
        for (int k = 0; k < 3; ++k) {
            low[k] = BYTE(key >> (8 * k));
            high[k] = BYTE(std::min(255, low[k] + int(BYTE(tolerance >> (8 * k)))));
        }
    }
    bool operator()(const BYTE* p) const
    {
        for (int k = 0; k < 3; ++k)
            if (p[k] < low[k] || p[k] > high[k])
                return false;
        return true;
    }
};

} // namespace

HRGN CreateTransparentRgn(
    CDC* target, CDC* reference, int originX, int originY, HBITMAP bitmap, COLORREF key, COLORREF tolerance)
{
    BITMAP bm;
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return CreateRectRgn(0, 0, 0, 0);
    const int w = bm.bmWidth;
    const int h = bm.bmHeight;
    const KeyRange keyed(key, tolerance);
    // A 24- or 32-bit DIB section is read where its pixels are.
    DIBSECTION ds {};
    // GetObject fills a whole DIBSECTION for DIB sections alone; other bitmaps return a smaller
    // size and take the copy below.
    if (GetObject(bitmap, sizeof ds, &ds) == int(sizeof ds) && ds.dsBm.bmBits
        && ds.dsBmih.biCompression == BI_RGB && (ds.dsBmih.biBitCount == 24 || ds.dsBmih.biBitCount == 32)) {
        const BYTE* bits = static_cast<const BYTE*>(ds.dsBm.bmBits);
        const size_t step = ds.dsBmih.biBitCount / 8;
        // DIB rows are padded to 4 bytes: 5 pixels of 3 bytes take 16, not 15.
        const size_t stride = (size_t(w) * step + 3) & ~size_t(3);
        const bool bottomUp = ds.dsBmih.biHeight > 0;
        return regionOfRuns(target, reference, originX, originY, w, h, [&](int x, int y) {
            return keyed(bits + size_t(bottomUp ? h - 1 - y : y) * stride + step * size_t(x));
        });
    }
    HDC memory = CreateCompatibleDC(nullptr);
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits32 = nullptr;
    HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits32, nullptr, 0);
    if (!section || !bits32) {
        if (section)
            DeleteObject(section);
        DeleteDC(memory);
        return nullptr;
    }
    // The previous object is kept because a bitmap must be selected out before it can be deleted.
    HGDIOBJ oldSection = SelectObject(memory, section);
    HDC source = CreateCompatibleDC(memory);
    HGDIOBJ oldSource = SelectObject(source, bitmap);
    BitBlt(memory, 0, 0, w, h, source, 0, 0, SRCCOPY);
    // Gives the caller's bitmap back, as it can be selected into one context at a time.
    SelectObject(source, oldSource);
    DeleteDC(source);
    const size_t stride = size_t(w) * 4;
    HRGN result = regionOfRuns(target, reference, originX, originY, w, h, [&](int x, int y) {
        // The section was made with a positive height, so its bottom row comes first in memory.
        return keyed(static_cast<const BYTE*>(bits32) + size_t(h - 1 - y) * stride + 4 * size_t(x));
    });
    SelectObject(memory, oldSection);
    DeleteObject(section);
    DeleteDC(memory);
    return result;
}

HRGN CreateDrawnRgn(
    CDC* target, CDC* reference, int originX, int originY, const BYTE* drawn, int width, int height)
{
    if (!drawn || width <= 0 || height <= 0)
        return CreateRectRgn(0, 0, 0, 0);
    // The test names the pixels to leave out, hence the negation: any nonzero flag keeps its
    // pixel.
    return regionOfRuns(target, reference, originX, originY, width, height,
        [&](int x, int y) { return !drawn[size_t(y) * size_t(width) + size_t(x)]; });
}
