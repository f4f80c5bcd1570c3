// Device-dependent bitmaps, DIB sections and the DIB transfer calls.
#include "platform/mfc/gdi/internal/Objects.h"

#include <QPaintEngine>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace gdi;

namespace gdi
{

// Rows of a DIB are padded to whole 32-bit units. A 24-bit row of 5 pixels has 120 bits; (120 +
// 31) / 32 is 4 units, so the stride is 16 bytes, one of them padding.
int dibStride(int width, int bits)
{
    return ((width * bits + 31) / 32) * 4;
}

// Number of colour table entries that follow the header. The result sizes reads of the table, so a
// biClrUsed beyond what the depth can index is not believed: at 8 bits, 16 gives 16, while 0 and
// 300 both give 256. Above 8 bits the pixels hold colours and the count is 0.
size_t dibColorCount(const BITMAPINFOHEADER& h)
{
    if (h.biBitCount > 8)
        return 0;
    size_t full = size_t(1) << h.biBitCount;
    return h.biClrUsed && h.biClrUsed < full ? h.biClrUsed : full;
}

namespace
{

const QRgb kWhite = 0xFFFFFFFFu;
const QRgb kBlack = 0xFF000000u;
// The limit is 2^28 pixels, which at 4 bytes a pixel keeps a decoded picture within 1 GiB. A
// picture of 16384 by 16384 just passes.
const int64_t kMaxPixels = int64_t(1) << 28;

// Gate for headers that come from callers or files; the size arithmetic further down relies on it
// having passed. The width must be positive, but a negative height is accepted and means that the
// rows run top-down.
bool validHeader(const BITMAPINFOHEADER& h)
{
    if (h.biSize < 12 || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 65535
        || std::abs(h.biHeight) > 65535)
        return false;
    // Both sides may be up to 65535, and their product does not fit in 32 bits, so it is formed in
    // 64.
    if (int64_t(h.biWidth) * std::abs(int64_t(h.biHeight)) > kMaxPixels)
        return false;
    switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        // Run-length compression is tied to its own depth: RLE8 to 8 bits and RLE4 to 4. At 1 or
        // 24 bits only uncompressed data passes.
        return h.biCompression == BI_RGB || (h.biCompression == BI_RLE8 && h.biBitCount == 8)
            || (h.biCompression == BI_RLE4 && h.biBitCount == 4);
    case 16:
    case 32:
        return h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS;
    }
    return false;
}

// Resolves the colour table to opaque colours, so that the pixel loops need not know the usage.
// The table starts biSize bytes into the structure, wherever the header ends, and the result is
// empty above 8 bits.
std::vector<QRgb> colorTableOf(const BITMAPINFO* bmi, UINT usage, Dc* dc)
{
    std::vector<QRgb> table;
    size_t n = dibColorCount(bmi->bmiHeader);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(bmi) + bmi->bmiHeader.biSize;
    if (usage == DIB_PAL_COLORS) {
        // Palette indices have a meaning only relative to a palette: the one selected into the DC,
        // or the stock default when there is no DC or it has none.
        Palette* pal
            = dc && dc->st.palette ? dc->st.palette : static_cast<Palette*>(stockObject(DEFAULT_PALETTE));
        for (size_t i = 0; i < n; ++i) {
            WORD idx;
            // The entries are 16-bit indices here, not 4-byte colours, hence the step of 2. They
            // are copied out because the address need not be aligned.
            std::memcpy(&idx, base + 2 * i, 2);
            // An index past the end of the palette falls back to entry 0.
            const PALETTEENTRY& e = pal->entries[idx < pal->entries.size() ? idx : 0];
            table.push_back(qRgb(e.peRed, e.peGreen, e.peBlue));
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* q = base + 4 * i;
            // Table entries are stored blue, green, red, so the bytes are taken in reverse.
            table.push_back(qRgb(q[2], q[1], q[0]));
        }
    }
    return table;
}

// Fills the masks in the order red, green, blue. With BI_BITFIELDS they are the three DWORDs at
// biSize, which is why bitmapFromDib moves them there before decoding. Otherwise 16-bit pixels are
// 5-5-5 and the rest get 8 bits a channel.
void masksOf(const BITMAPINFO* bmi, DWORD masks[3])
{
    if (bmi->bmiHeader.biCompression == BI_BITFIELDS) {
        std::memcpy(masks, reinterpret_cast<const uint8_t*>(bmi) + bmi->bmiHeader.biSize, 12);
    } else if (bmi->bmiHeader.biBitCount == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
}

// Expands RLE8/RLE4 data to one index byte per pixel, bottom-up rows. False on bad data.
bool expandRle(const uint8_t* src, size_t size, int w, int h, int bits, std::vector<uint8_t>& out)
{
    // Index 0 is the value of pixels the data jumps over, by a delta or by ending a line early.
    out.assign(size_t(w) * h, 0);
    int x = 0, y = 0;
    size_t i = 0;
    auto put = [&](uint8_t v) {
        // Runs past the right edge are dropped but x still advances, so the pixels do not wrap
        // into the next row; only an end-of-line code does that.
        if (x < w && y < h)
            out[size_t(y) * w + x] = v;
        ++x;
    };
    // Codes come in byte pairs, so a single byte left at the end is ignored.
    while (i + 1 < size) {
        uint8_t a = src[i], b = src[i + 1];
        i += 2;
        if (a > 0) {
            // An encoded run repeats b. In RLE4 b holds two pixels that alternate, high nibble
            // first: a count of 5 with 0x12 gives 1, 2, 1, 2, 1.
            for (int k = 0; k < a; ++k)
                put(bits == 8 ? b : ((k & 1) ? (b & 0x0F) : (b >> 4)));
            continue;
        }
        if (b == 0) { // end of line
            x = 0;
            ++y;
        } else if (b == 1) { // end of bitmap
            return true;
        } else if (b == 2) { // delta
            // A delta carries two more bytes, the steps right and up, which have to lie within the
            // data.
            if (i + 1 >= size)
                return false;
            x += src[i];
            y += src[i + 1];
            i += 2;
        } else { // absolute run of b pixels
            // RLE4 packs two literal pixels into a byte, rounded up: 5 pixels take 3 bytes.
            size_t bytes = bits == 8 ? b : (size_t(b) + 1) / 2;
            if (i + bytes > size)
                return false;
            for (int k = 0; k < b; ++k)
                put(bits == 8 ? src[i + k] : ((k & 1) ? (src[i + k / 2] & 0x0F) : (src[i + k / 2] >> 4)));
            // Absolute runs are padded to an even length. The 3 bytes of the example above are
            // followed by one filler byte, so i moves on by 4.
            i += (bytes + 1) & ~size_t(1);
        }
        // y may equal h, because an end-of-line code after the last row leaves it there and put
        // ignores such rows. Anything beyond that is bad data.
        if (y > h)
            return false;
    }
    // Data that stops without an end-of-bitmap code is accepted, and what was not reached keeps
    // index 0.
    return true;
}

} // namespace

// Decodes a DIB, or the part of it inside area, to an opaque RGB32 image whose rows run top-down.
// area is in top-down pixel coordinates, and the image has the size of its overlap with the DIB.
// startScan and lines say which scan lines bitsPtr holds. With into, the image is a view of that
// vector, which must outlive it and must not be resized or refilled while the image is in use. A
// null image means bad input or an area that misses the DIB.
QImage decodeDib(const BITMAPINFO* bmi, const void* bitsPtr, UINT usage, Dc* dc, bool* isMono, UINT startScan,
    UINT lines, const QRect* area, std::vector<QRgb>* into)
{
    if (isMono)
        *isMono = false;
    if (!bmi || !bitsPtr)
        return QImage();
    BITMAPINFOHEADER h = bmi->bmiHeader;
    if (!validHeader(h))
        return QImage();
    const int W = h.biWidth, H = std::abs(h.biHeight);
    const bool bottomUp = h.biHeight > 0;
    const QRect want = area ? area->intersected(QRect(0, 0, W, H)) : QRect(0, 0, W, H);
    if (want.isEmpty())
        return QImage();
    const uint8_t* bits = static_cast<const uint8_t*>(bitsPtr);
    std::vector<QRgb> table = colorTableOf(bmi, usage, dc);
    DWORD masks[3];
    masksOf(bmi, masks);
    QImage img;
    if (into) {
        const size_t pixels = size_t(want.width()) * size_t(want.height());
        // The buffer grows but never shrinks, so a smaller picture later reuses the memory. The
        // image below takes just the first part of it.
        if (into->size() < pixels)
            into->resize(pixels);
        img = QImage(reinterpret_cast<uchar*>(into->data()), want.width(), want.height(), want.width() * 4,
            QImage::Format_RGB32);
    } else {
        img = QImage(want.size(), QImage::Format_RGB32);
    }
    if (img.isNull())
        return QImage();
    // A picture counts as monochrome only if its two colours are exactly black and white, in
    // either order. Any other pair would lose its colours in a one-bit bitmap.
    if (isMono && h.biBitCount == 1 && table.size() == 2) {
        QRgb a = table[0] | 0xFF000000u, b = table[1] | 0xFF000000u;
        *isMono = (a == kBlack && b == kWhite) || (a == kWhite && b == kBlack);
    }
    std::vector<uint8_t> rle;
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
        // The length of compressed data cannot be worked out from the dimensions, so biSizeImage
        // has to supply it; zero is refused.
        if (!h.biSizeImage || !expandRle(bits, h.biSizeImage, W, H, h.biBitCount, rle))
            return QImage();
    }
    const int stride = dibStride(W, h.biBitCount);
    // The scan lines handed over, as rows of the image (scan lines count from the bottom for
    // bottom-up DIBs); the rows they do not reach stay black.
    const UINT first = std::min<UINT>(startScan, UINT(H));
    // Added in 64 bits so that a huge count cannot wrap: StretchDIBits passes 0xFFFFFFFF to mean
    // all lines.
    const UINT last = UINT(std::min<int64_t>(int64_t(first) + lines, H));
    // With 100 rows, bottom-up, startScan 10 and 20 lines, first is 10 and last is 30, so the data
    // covers image rows 70 to 89. Top-down it would be rows 10 to 29.
    const int firstRow = bottomUp ? H - int(last) : int(first),
              lastRow = bottomUp ? H - 1 - int(first) : int(last) - 1;
    // The pixel memory is new or left over from an earlier picture, so it is cleared if some
    // wanted rows get no data. Otherwise the loop writes each pixel and the fill is saved.
    if (firstRow > want.top() || lastRow < want.bottom())
        img.fill(kBlack);
    const bool plain24 = rle.empty() && h.biBitCount == 24;
    for (int y = std::max(want.top(), firstRow); y <= std::min(want.bottom(), lastRow); ++y) {
        const UINT scan = UINT(bottomUp ? H - 1 - y : y);
        // The pointer is moved left by the area's offset so that out[x] can be indexed with the
        // DIB's own column number.
        QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(y - want.top())) - want.left();
        const uint8_t* row = bits + size_t(scan - first) * stride;
        if (plain24) {
            // The common layout of photos, without a switch per pixel.
            const uint8_t* in = row + size_t(want.left()) * 3;
            for (int x = want.left(); x <= want.right(); ++x, in += 3)
                out[x] = 0xFF000000u | (QRgb(in[2]) << 16) | (QRgb(in[1]) << 8) | QRgb(in[0]);
            continue;
        }
        for (int x = want.left(); x <= want.right(); ++x) {
            QRgb c = kBlack;
            if (!rle.empty()) {
                uint8_t idx = rle[size_t(scan) * W + x];
                c = idx < table.size() ? table[idx] : kBlack;
            } else {
                switch (h.biBitCount) {
                case 1:
                case 4:
                case 8: {
                    // The leftmost pixel sits in the highest bits. At 1 bit, pixel 10 is in byte
                    // 1, shifted down by 7 - 2 = 5; at 4 bits, even columns are the high nibble.
                    int idx = h.biBitCount == 8 ? row[x]
                        : h.biBitCount == 4     ? ((x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4)
                                                : (row[x / 8] >> (7 - (x & 7))) & 1;
                    // biClrUsed may make the table shorter than the depth allows; indices beyond
                    // its end become black.
                    c = size_t(idx) < table.size() ? table[idx] : kBlack;
                    break;
                }
                case 16: {
                    // Pixels of 16 bits are stored low byte first; building the value from bytes
                    // also avoids an unaligned read.
                    DWORD v = DWORD(row[2 * x] | (row[2 * x + 1] << 8));
                    c = qRgb(fromField(v, masks[0]), fromField(v, masks[1]), fromField(v, masks[2]));
                    break;
                }
                case 32: {
                    DWORD v;
                    std::memcpy(&v, row + 4 * x, 4);
                    c = qRgb(fromField(v, masks[0]), fromField(v, masks[1]), fromField(v, masks[2]));
                    break;
                }
                }
            }
            // The alpha byte is forced to opaque, because the raster code compares and copies
            // whole 32-bit values.
            out[x] = c | 0xFF000000u;
        }
    }
    return img;
}

} // namespace gdi

namespace
{

// Shared by CreateCompatibleBitmap and CreateDIBitmap. The result is monochrome only when a memory
// DC has a monochrome bitmap selected. A zero size yields the default bitmap, and negative sizes
// are taken by their magnitude.
HBITMAP compatibleBitmap(Dc* dc, int cx, int cy)
{
    if (cx == 0 || cy == 0)
        return handleOf<HBITMAP>(defaultBitmap());
    bool mono = dc->type == Dc::Type::Memory && dc->st.bitmap && dc->st.bitmap->mono;
    Bitmap* b = makeBitmap(std::abs(cx), std::abs(cy), mono);
    return handleOf<HBITMAP>(b);
}

// Rows of device-dependent bitmaps are padded to 16 bits, not 32. Three 24-bit pixels take 10
// bytes here but 12 in dibStride, so the two must not be exchanged.
int ddbStride(int width, int bits)
{
    return ((width * bits + 15) / 16) * 2;
}

// Reads device-dependent rows, which run top-down, into the 32-bit image. It changes the image
// only; a caller working on a DIB section has to push the result to the section's bits afterwards,
// as SetBitmapBits does.
void readDdbBits(Bitmap* b, const uint8_t* bits, size_t size)
{
    const int bpp = b->bitsPixel, W = b->width(), H = b->height();
    const int stride = ddbStride(W, bpp);
    for (int y = 0; y < H; ++y) {
        // Only complete rows are read. The first one that does not fit into size ends the loop,
        // and the rows from there on keep their pixels.
        if (size_t(y + 1) * stride > size)
            break;
        const uint8_t* row = bits + size_t(y) * stride;
        QRgb* out = reinterpret_cast<QRgb*>(b->image.scanLine(y));
        for (int x = 0; x < W; ++x) {
            QRgb c = kBlack;
            switch (bpp) {
            case 1:
                c = (row[x / 8] >> (7 - (x & 7))) & 1 ? kWhite : kBlack;
                break;
            case 16: {
                int v = row[2 * x] | (row[2 * x + 1] << 8);
                // Five bits are stretched to eight so that 31 becomes 255 rather than 248; 16
                // becomes 16 * 255 / 31 = 131.
                c = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
                break;
            }
            case 24:
                c = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            case 32:
                c = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
                break;
            }
            out[x] = c | 0xFF000000u;
        }
    }
}

// The inverse of readDdbBits: writes whole rows while they fit and returns the number of bytes
// they take, padding included. The image must be up to date, so GetBitmapBits pulls first.
LONG writeDdbBits(Bitmap* b, uint8_t* out, size_t size)
{
    const int bpp = b->bitsPixel, W = b->width(), H = b->height();
    const int stride = ddbStride(W, bpp);
    size_t written = 0;
    for (int y = 0; y < H; ++y) {
        if (size_t(y + 1) * stride > size)
            break;
        uint8_t* row = out + size_t(y) * stride;
        // Clearing the row gives defined padding bytes, and the one-bit case needs it because it
        // only sets bits.
        std::memset(row, 0, size_t(stride));
        const QRgb* in = reinterpret_cast<const QRgb*>(b->image.constScanLine(y));
        for (int x = 0; x < W; ++x) {
            QRgb c = in[x];
            switch (bpp) {
            case 1:
                // Any pixel that is not pure black becomes a 1.
                if (c & 0x00FFFFFFu)
                    row[x / 8] |= uint8_t(0x80 >> (x & 7));
                break;
            case 16: {
                // The low three bits of each channel are lost: 200 is stored as 25, which
                // readDdbBits turns into 205.
                int v = ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
                row[2 * x] = uint8_t(v);
                row[2 * x + 1] = uint8_t(v >> 8);
                break;
            }
            case 24:
                row[3 * x] = uint8_t(qBlue(c));
                row[3 * x + 1] = uint8_t(qGreen(c));
                row[3 * x + 2] = uint8_t(qRed(c));
                break;
            default:
                row[4 * x] = uint8_t(qBlue(c));
                row[4 * x + 1] = uint8_t(qGreen(c));
                row[4 * x + 2] = uint8_t(qRed(c));
                break;
            }
        }
        written += size_t(stride);
    }
    return LONG(written);
}

// The 16 colours of the VGA palette, for 4-bit output.
const QRgb kVga[16]
    = { 0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
          0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF };

// The fixed colour table for an indexed output depth, and an empty one for depths that hold
// colours. GetDIBits writes it to the caller and searches the same table for its pixels, so the
// indices and the colours agree.
std::vector<QRgb> outputTable(Bitmap* b, int bits)
{
    std::vector<QRgb> t;
    if (bits == 1) {
        t = { kBlack, kWhite };
    } else if (bits == 4) {
        t.assign(std::begin(kVga), std::end(kVga));
    } else if (bits == 8) {
        // 6x6x6 colour cube, then a grey ramp.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int bl = 0; bl < 6; ++bl)
                    t.push_back(qRgb(r * 51, g * 51, bl * 51));
        // The cube fills the first 216 entries; this tops the table up to the 256 that an 8-bit
        // index can reach.
        for (int i = 0; t.size() < 256; ++i)
            t.push_back(qRgb(i * 8 + 8, i * 8 + 8, i * 8 + 8));
    }
    (void)b;
    return t;
}

// Index of the closest colour by squared distance in red, green and blue. On a tie the lower index
// wins, and an empty table gives 0. It scans the table for each pixel, so an 8-bit GetDIBits costs
// up to 256 comparisons a pixel.
int nearest(const std::vector<QRgb>& t, QRgb c)
{
    int best = 0;
    // Negative means that nothing has been compared yet, so the first entry is taken whatever its
    // distance.
    long bestD = -1;
    for (size_t i = 0; i < t.size(); ++i) {
        long dr = qRed(t[i]) - qRed(c), dg = qGreen(t[i]) - qGreen(c), db = qBlue(t[i]) - qBlue(c);
        long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = int(i);
        }
    }
    return best;
}

// The source rectangle of a DIB in top-down pixel rows. For bottom-up DIBs the origin is
// the lower-left corner and y runs up.
Area dibSourceArea(const BITMAPINFOHEADER& h, int xSrc, int ySrc, int cx, int cy)
{
    // For a height of 100, ySrc 10 and cy 20, the rectangle covers the rows 10 to 29 counted from
    // the bottom, which start at row 100 - 10 - 20 = 70 from the top. The result is not clipped;
    // that is left to the callers.
    if (h.biHeight > 0)
        return Area { xSrc, h.biHeight - ySrc - cy, cx, cy };
    return Area { xSrc, ySrc, cx, cy };
}

} // namespace

// ---------------------------------------------------------------- creation

HBITMAP CreateBitmap(int cx, int cy, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (cx < 0 || cy < 0 || planes != 1 || bitsPerPixel > 32)
        return nullptr;
    // A bitmap without pixels is not an error: the caller gets the default bitmap.
    if (cx == 0 || cy == 0)
        return handleOf<HBITMAP>(defaultBitmap());
    const bool mono = bitsPerPixel == 1;
    Bitmap* b = makeBitmap(cx, cy, mono);
    if (!b)
        return nullptr;
    // The recorded depth sets the row layout that GetBitmapBits and SetBitmapBits use; the image
    // behind it has 32-bit pixels at any depth.
    b->bitsPixel = mono ? 1 : (bitsPerPixel == 16 || bitsPerPixel == 24 ? int(bitsPerPixel) : 32);
    if (bits)
        readDdbBits(b, static_cast<const uint8_t*>(bits), size_t(ddbStride(cx, b->bitsPixel)) * cy);
    return handleOf<HBITMAP>(b);
}

// bmWidthBytes is not consulted: the rows are expected at the 16-bit aligned stride that
// CreateBitmap works out itself.
HBITMAP CreateBitmapIndirect(const BITMAP* bm)
{
    if (!bm)
        return nullptr;
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return nullptr;
    return compatibleBitmap(dc, cx, cy);
}

// Nothing is discardable here; the caller gets an ordinary compatible bitmap.
HBITMAP CreateDiscardableBitmap(HDC hdc, int cx, int cy)
{
    return CreateCompatibleBitmap(hdc, cx, cy);
}

HBITMAP CreateDIBitmap(
    HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* bmi, UINT usage)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !header)
        return nullptr;
    // header gives the size of the new bitmap, while bmi describes the bits. The two may differ,
    // in which case SetDIBits copies the part they have in common. A top-down header has a
    // negative height, hence the magnitude.
    HBITMAP h = compatibleBitmap(dc, header->biWidth, std::abs(header->biHeight));
    // Without CBM_INIT the bits are ignored, even if they are given.
    if (h && (init & CBM_INIT) && bits && bmi)
        SetDIBits(hdc, h, 0, UINT(std::abs(bmi->bmiHeader.biHeight)), bits, bmi, usage);
    return h;
}

// Creates a bitmap that has its pixels twice: in dibBits, in the caller's own format and open to
// direct writes, and in a 32-bit image for drawing. pull brings the image up to date from the bits
// and push goes the other way, so code that reads the image pulls first and code that changes it
// pushes afterwards. The DC is needed only for palette indices and may be missing.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bitsOut, HANDLE section, DWORD)
{
    // Cleared before the checks, so that the caller finds a null pointer after any failure.
    if (bitsOut)
        *bitsOut = nullptr;
    // Bits inside a file mapping are not supported, and asking for them fails.
    if (!bmi || section)
        return nullptr;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    // Compressed data has no fixed place for a pixel, so a program could not write to it directly.
    if (!validHeader(h) || h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4 || h.biPlanes != 1)
        return nullptr;
    Dc* dc = dcOf(hdc);
    auto* b = new Bitmap;
    const int W = h.biWidth, H = std::abs(h.biHeight);
    b->image = QImage(W, H, QImage::Format_RGB32);
    b->dibStride = dibStride(W, h.biBitCount);
    // Allocated zeroed, and with calloc, so it has to be released with free and not with delete.
    b->dibBits = static_cast<uint8_t*>(std::calloc(size_t(b->dibStride) * H, 1));
    // Either allocation may have failed. Nothing is registered yet, so freeing both parts undoes
    // it all, and free accepts null.
    if (b->image.isNull() || !b->dibBits) {
        std::free(b->dibBits);
        delete b;
        return nullptr;
    }
    b->dib = true;
    b->dibHeader = h;
    // Only the plain header is kept, without the extra fields of a longer one, so its size is set
    // to match. Masks and colours are stored separately below.
    b->dibHeader.biSize = sizeof(BITMAPINFOHEADER);
    b->dibHeader.biSizeImage = DWORD(b->dibStride) * H;
    b->bottomUp = h.biHeight > 0;
    b->bitsPixel = h.biBitCount;
    masksOf(bmi, b->bitfields);
    // The colours are resolved now, so palette indices need no DC later and a change of the DC's
    // palette does not affect the section.
    for (QRgb c : colorTableOf(bmi, usage, dc))
        b->colorTable.push_back(RGBQUAD { BYTE(qBlue(c)), BYTE(qGreen(c)), BYTE(qRed(c)), 0 });
    // The bits start at zero: black where pixels hold colours, the table's first entry where
    // they index it.
    if (h.biBitCount >= 16)
        b->image.fill(0xFF000000u);
    else
        b->pull(b->image.rect());
    // Registered last, once the object is complete.
    registerObject(b);
    if (bitsOut)
        *bitsOut = b->dibBits;
    return handleOf<HBITMAP>(b);
}

LONG GetBitmapBits(HBITMAP hbm, LONG size, LPVOID out)
{
    auto* b = lookupAs<Bitmap>(hbm, Kind::Bitmap);
    if (!b || !out || size <= 0)
        return 0;
    // The program may have written to a section's bits directly, so the image is refreshed before
    // it is read.
    b->pull(b->image.rect());
    return writeDdbBits(b, static_cast<uint8_t*>(out), size_t(size));
}

LONG SetBitmapBits(HBITMAP hbm, DWORD size, const void* bits)
{
    auto* b = lookupAs<Bitmap>(hbm, Kind::Bitmap);
    // Stock bitmaps are shared and may not be changed.
    if (!b || !bits || b->stock)
        return 0;
    readDdbBits(b, static_cast<const uint8_t*>(bits), size);
    // Passes the new pixels on to the section's bits, where the program and later pulls will look
    // for them.
    b->push(b->image.rect());
    // Bytes beyond the end of the bitmap are not counted.
    return LONG(std::min<size_t>(size, size_t(ddbStride(b->width(), b->bitsPixel)) * b->height()));
}

BOOL GetBitmapDimensionEx(HBITMAP hbm, LPSIZE out)
{
    auto* b = lookupAs<Bitmap>(hbm, Kind::Bitmap);
    if (!b || !out)
        return FALSE;
    *out = b->dimension;
    return TRUE;
}

// Stores a size that programs attach to a bitmap for their own use. It has no effect on the pixel
// size, and the previous value is handed out before it is replaced.
BOOL SetBitmapDimensionEx(HBITMAP hbm, int cx, int cy, LPSIZE old)
{
    auto* b = lookupAs<Bitmap>(hbm, Kind::Bitmap);
    if (!b)
        return FALSE;
    if (old)
        *old = b->dimension;
    b->dimension = SIZE { cx, cy };
    return TRUE;
}

BOOL GdiFlush()
{
    return TRUE;
}

// ---------------------------------------------------------------- DIB transfers

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bitsOut, LPBITMAPINFO bmi, UINT)
{
    // Works in three ways. With no bits and a depth of 0 it only describes the bitmap. With no
    // bits and a depth it completes the header and writes the colour table. With bits it also
    // converts the scan lines and returns how many it wrote.
    auto* b = lookupAs<Bitmap>(hbm, Kind::Bitmap);
    // The fields written below need the full header, so the shorter core header is refused.
    if (!dcOf(hdc) || !b || !bmi || bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    BITMAPINFOHEADER& h = bmi->bmiHeader;
    const int W = b->width(), H = b->height();
    if (!bitsOut && h.biBitCount == 0) {
        h.biWidth = W;
        h.biHeight = H;
        h.biPlanes = 1;
        // A section reports the depth of its own bits, any other bitmap its recorded depth. The
        // positive height set above describes bottom-up rows.
        h.biBitCount = WORD(b->dib ? b->dibHeader.biBitCount : b->bitsPixel);
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(dibStride(W, h.biBitCount)) * H;
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        return 1;
    }
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return 0;
    // Run-length output is not offered.
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)
        return 0;
    h.biWidth = W;
    // The sign of the caller's height selects the row order; zero stands for the usual bottom-up
    // order. The number of rows comes from the bitmap, not from this field.
    if (h.biHeight == 0)
        h.biHeight = H;
    h.biPlanes = 1;
    h.biSizeImage = DWORD(dibStride(W, bits)) * H;
    std::vector<QRgb> table = outputTable(b, bits);
    // A one-bit section has two colours of its own, which replace plain black and white so that
    // they survive the transfer.
    if (bits == 1 && b->dib && b->colorTable.size() == 2) {
        table.clear();
        for (const RGBQUAD& q : b->colorTable)
            table.push_back(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
    }
    // The table goes directly behind the caller's header. The caller must leave room for it: 2, 16
    // or 256 entries of 4 bytes, so 1024 bytes at 8 bits.
    auto* colors = reinterpret_cast<uint8_t*>(bmi) + h.biSize;
    for (size_t i = 0; i < table.size(); ++i) {
        RGBQUAD q { BYTE(qBlue(table[i])), BYTE(qGreen(table[i])), BYTE(qRed(table[i])), 0 };
        std::memcpy(colors + 4 * i, &q, 4);
    }
    DWORD masks[3] = { bits == 16 ? 0x7C00u : 0xFF0000u, bits == 16 ? 0x03E0u : 0x00FF00u,
        bits == 16 ? 0x001Fu : 0x0000FFu };
    // For BI_BITFIELDS the masks are input, chosen by the caller. At 16 and 32 bits the table is
    // empty, so the loop above has not written over them.
    if (h.biCompression == BI_BITFIELDS)
        std::memcpy(masks, colors, 12);
    if (!bitsOut)
        return 1;
    // Brings in what the program wrote directly to a section's bits before they are converted.
    b->pull(b->image.rect());
    const bool bottomUp = h.biHeight > 0;
    const int stride = dibStride(W, bits);
    auto* out = static_cast<uint8_t*>(bitsOut);
    UINT done = 0;
    // Scan lines past the last row are left out of the count, so asking for 20 lines from 90 of a
    // bitmap 100 high returns 10.
    for (UINT scan = start; scan < start + lines && int(scan) < H; ++scan, ++done) {
        int y = bottomUp ? H - 1 - int(scan) : int(scan);
        // The output begins with line start at offset 0, not at that line's place in a full
        // picture.
        uint8_t* row = out + size_t(scan - start) * stride;
        // The 1-bit and 4-bit cases combine pixels into bytes with OR, so the row must begin at
        // zero; this clears the padding too.
        std::memset(row, 0, size_t(stride));
        const QRgb* in = reinterpret_cast<const QRgb*>(b->image.constScanLine(y));
        for (int x = 0; x < W; ++x) {
            QRgb c = in[x];
            switch (bits) {
            case 1: {
                // A monochrome image holds just black and white, so a plain test replaces the
                // search of the table.
                int idx = b->mono ? ((c & 0x00FFFFFFu) ? 1 : 0) : nearest(table, c);
                if (idx)
                    row[x / 8] |= uint8_t(0x80 >> (x & 7));
                break;
            }
            case 4: {
                int idx = nearest(table, c);
                // Two pixels share a byte, the even column in the high half.
                row[x / 2] |= uint8_t((x & 1) ? idx : idx << 4);
                break;
            }
            case 8:
                row[x] = uint8_t(nearest(table, c));
                break;
            case 16:
            case 32: {
                DWORD v
                    = toField(qRed(c), masks[0]) | toField(qGreen(c), masks[1]) | toField(qBlue(c), masks[2]);
                if (bits == 16) {
                    row[2 * x] = uint8_t(v);
                    row[2 * x + 1] = uint8_t(v >> 8);
                } else {
                    std::memcpy(row + 4 * x, &v, 4);
                }
                break;
            }
            case 24:
                row[3 * x] = uint8_t(qBlue(c));
                row[3 * x + 1] = uint8_t(qGreen(c));
                row[3 * x + 2] = uint8_t(qRed(c));
                break;
            }
        }
    }
    return int(done);
}

// Copies the given scan lines of a DIB into a bitmap without scaling, with the two pictures
// aligned at their top left corners. The DC serves only to look up palette colours, so it may be
// missing. Returns the number of scan lines processed.
int SetDIBits(
    HDC hdc, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage)
{
    auto* b = lookupAs<Bitmap>(hbm, Kind::Bitmap);
    if (!b || !bits || !bmi || b->stock)
        return 0;
    // Without an area the image has the full size of the DIB, and lines not handed over are black
    // in it. The loop below visits just the given lines, so that black does not reach the bitmap.
    QImage img = decodeDib(bmi, bits, usage, dcOf(hdc), nullptr, start, lines);
    if (img.isNull())
        return 0;
    // This is the height of the DIB, not of the bitmap, because scan lines are counted from the
    // DIB's own bottom or top.
    const int H = img.height();
    const bool bottomUp = bmi->bmiHeader.biHeight > 0;
    int done = 0;
    for (UINT scan = start; scan < start + lines && int(scan) < H; ++scan, ++done) {
        int y = bottomUp ? H - 1 - int(scan) : int(scan);
        if (y >= b->height())
            continue;
        const QRgb* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(b->image.scanLine(y));
        for (int x = 0; x < std::min(img.width(), b->width()); ++x)
            out[x] = b->mono ? monoOf(in[x]) : in[x];
    }
    // Writes the changed image back to the section's bits.
    b->push(b->image.rect());
    return done;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD cx, DWORD cy, int xSrc, int ySrc, UINT startScan,
    UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !bmi || !bits)
        return 0;
    QImage img = decodeDib(bmi, bits, usage, dc, nullptr, startScan, lines);
    if (img.isNull())
        return 0;
    const int H = img.height();
    Area s = dibSourceArea(bmi->bmiHeader, xSrc, ySrc, int(cx), int(cy));
    QRect src(s.x, s.y, s.w, s.h);
    // Only the scan lines handed over can be drawn.
    if (bmi->bmiHeader.biHeight > 0)
        src &= QRect(0, H - int(startScan) - int(lines), img.width(), int(lines));
    else
        src &= QRect(0, int(startScan), img.width(), int(lines));
    src &= img.rect();
    if (src.isEmpty())
        return int(lines);
    // Only the destination's corner goes through the DC's mapping. If clipping cut columns or rows
    // off the source's left or top, the corner moves by as many pixels: an xSrc of -5 starts the
    // picture 5 pixels further right.
    QPoint origin = toDevice(dc, xDest, yDest);
    // No scaling: one DIB pixel per device pixel.
    QPoint at = origin + (src.topLeft() - QPoint(s.x, s.y));
    BlitSource bs;
    // The source borrows the local image, which is enough because the blit has finished with it on
    // return.
    bs.image = &img;
    bs.area = Area { src.x(), src.y(), src.width(), src.height() };
    blit(dc, Area { at.x(), at.y(), src.width(), src.height() }, &bs, SRCCOPY);
    return int(lines);
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int cxDest, int cyDest, int xSrc, int ySrc, int cxSrc,
    int cySrc, const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !bmi)
        return int(GDI_ERROR);
    // An operation without a source never looks at the picture, so the bits may be null and the
    // call becomes a pattern fill.
    if (!ropUsesSource(rop)) {
        PatBlt(hdc, xDest, yDest, cxDest, cyDest, rop);
        return cySrc;
    }
    // Only the pixels the source rectangle reaches are read (a part of a photo is not the
    // whole of it); the area is moved onto them.
    Area a = dibSourceArea(bmi->bmiHeader, xSrc, ySrc, cxSrc, cySrc);
    // Negative extents ask for a mirrored picture. The decoder needs a plain rectangle, while a
    // keeps its signs for the blit.
    const QRect reached = normalized(a);
    // A printer (a painter device) takes picture after picture: they are read into one
    // buffer the DC keeps, rather than into memory made and mapped afresh for each. Only
    // for painters that are done with a picture when they return (a PDF file, an image); a
    // recording one (a preview's) may keep it.
    QPaintEngine* engine = dc->type == Dc::Type::Device && dc->painter ? dc->painter->paintEngine() : nullptr;
    const bool takesAtOnce
        = engine && (engine->type() == QPaintEngine::Pdf || engine->type() == QPaintEngine::Raster);
    QImage img = decodeDib(
        bmi, bits, usage, dc, nullptr, 0, 0xFFFFFFFF, &reached, takesAtOnce ? &dc->pictureBuffer : nullptr);
    // A null image has two meanings, told apart here: an invalid header or missing bits is an
    // error, a rectangle outside the picture is not.
    if (img.isNull()) {
        if (!validHeader(bmi->bmiHeader) || !bits)
            return int(GDI_ERROR);
        return cySrc; // the rectangle misses the DIB: nothing to draw
    }
    const QRect inside
        = reached.intersected(QRect(0, 0, bmi->bmiHeader.biWidth, std::abs(bmi->bmiHeader.biHeight)));
    // The image begins at the first pixel read, so the area is moved by that much. A source at x
    // 50 becomes 0; one at -10 stays at -10, since reading began at column 0, and the blit leaves
    // the missing columns out.
    a.x -= inside.x();
    a.y -= inside.y();
    BlitSource bs;
    bs.image = &img;
    bs.area = a;
    Area d = deviceArea(dc, xDest, yDest, cxDest, cyDest);
    if (!blit(dc, d, &bs, rop))
        return int(GDI_ERROR);
    return cySrc;
}

// ---------------------------------------------------------------- bridge

namespace mfc_internal
{

// Returns a deep copy, so later drawing to the bitmap does not show in the image, nor the other
// way round.
QImage imageFromBitmap(HBITMAP hbm)
{
    auto* b = lookupAs<Bitmap>(hbm, Kind::Bitmap);
    if (!b)
        return QImage();
    b->pull(b->image.rect());
    return b->image.copy();
}

// Makes a bitmap from a BMP file or from a DIB without a file header. The header, with its masks
// or colours, is first rebuilt in a block of its own as a 40-byte header with the table right
// behind it, the form decodeDib can read whatever the age of the input. Each offset is checked
// against size before the pixels are decoded.
HBITMAP bitmapFromDib(const void* data, size_t size)
{
    if (!data || size < 12)
        return nullptr;
    auto* p = static_cast<const uint8_t*>(data);
    size_t pixelsAt = 0;
    if (p[0] == 'B' && p[1] == 'M') {
        if (size < 14 + 12)
            return nullptr;
        BITMAPFILEHEADER fh;
        std::memcpy(&fh, p, sizeof(fh));
        // The offset counts from the start of the file. With the 14-byte file header skipped, 54
        // becomes 40. An offset of 0 is filled in later, from where the header and the table end.
        pixelsAt = fh.bfOffBits;
        p += 14;
        size -= 14;
        if (pixelsAt >= 14)
            pixelsAt -= 14;
    }
    DWORD headerSize;
    std::memcpy(&headerSize, p, 4);
    // Headers up to BITMAPV5HEADER; the 12-byte core header of old files is widened.
    std::vector<uint8_t> info;
    if (headerSize == 12) {
        WORD w, h, planes, bpp;
        std::memcpy(&w, p + 4, 2);
        std::memcpy(&h, p + 6, 2);
        std::memcpy(&planes, p + 8, 2);
        std::memcpy(&bpp, p + 10, 2);
        BITMAPINFOHEADER bh {};
        bh.biSize = 40;
        bh.biWidth = w;
        // The field is read as signed, so that a negative height marks top-down rows here too.
        bh.biHeight = int16_t(h);
        bh.biPlanes = planes;
        bh.biBitCount = bpp;
        // A core header has no count of used colours, so the table is taken at full length, with 3
        // bytes an entry: at 8 bits the header and table take 12 + 768 = 780 bytes.
        size_t colors = bpp <= 8 ? size_t(1) << bpp : 0;
        if (12 + 3 * colors > size)
            return nullptr;
        // The new bytes are zero, which also sets the fourth byte of each widened entry.
        info.resize(40 + 4 * colors);
        std::memcpy(info.data(), &bh, 40);
        for (size_t i = 0; i < colors; ++i) {
            info[40 + 4 * i] = p[12 + 3 * i];
            info[40 + 4 * i + 1] = p[12 + 3 * i + 1];
            info[40 + 4 * i + 2] = p[12 + 3 * i + 2];
        }
        if (!pixelsAt)
            pixelsAt = 12 + 3 * colors;
    } else {
        if (headerSize < 40 || headerSize > 124 || headerSize > size)
            return nullptr;
        BITMAPINFOHEADER bh;
        std::memcpy(&bh, p, 40);
        size_t table = dibColorCount(bh) * 4;
        // With a 40-byte header the three masks follow it in the place of a colour table.
        if (bh.biCompression == BI_BITFIELDS && headerSize == 40)
            table = 12;
        if (headerSize + table > size)
            return nullptr;
        // At least 12 bytes are reserved, because the masks of a longer header are copied in below
        // even when the table is empty.
        info.resize(40 + std::max<size_t>(table, 12));
        std::memcpy(info.data(), &bh, 40);
        std::memcpy(info.data() + 40, p + headerSize, table);
        if (bh.biCompression == BI_BITFIELDS && headerSize > 40)
            std::memcpy(info.data() + 40, p + 40, 12); // masks inside the V4/V5 header
        // Tells colorTableOf and masksOf that the table now starts at byte 40, whatever the length
        // of the original header.
        reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSize = 40;
        if (!pixelsAt)
            pixelsAt = headerSize + table;
    }
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    BITMAPINFOHEADER& h = bmi->bmiHeader;
    // The offset is checked here first, because the subtraction below would wrap if it lay beyond
    // the end.
    if (!validHeader(h) || pixelsAt > size)
        return nullptr;
    size_t need = (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4)
        ? size_t(h.biSizeImage)
        : size_t(dibStride(h.biWidth, h.biBitCount)) * size_t(std::abs(h.biHeight));
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
        // The stored length of compressed data may be 0 or too large. It becomes what is left of
        // the input in the first case and is capped to that in the second: 1000 stated with 600
        // left gives 600. It is written back because decodeDib reads the length from the header.
        need = std::min(need ? need : size - pixelsAt, size - pixelsAt);
        h.biSizeImage = DWORD(need);
    }
    // Uncompressed pixels must be there in full; a file that was cut short is refused.
    if (pixelsAt + need > size)
        return nullptr;
    bool mono = false;
    // The colours are plain RGB values, so no DC is needed.
    QImage img = decodeDib(bmi, p + pixelsAt, DIB_RGB_COLORS, nullptr, &mono);
    if (img.isNull())
        return nullptr;
    Bitmap* b = makeBitmap(img.width(), img.height(), mono);
    if (!b)
        return nullptr;
    // No outside buffer was passed to the decoder, so the image owns its pixels and can take the
    // place of the one makeBitmap made.
    b->image = img;
    return handleOf<HBITMAP>(b);
}

} // namespace mfc_internal
