// Object registry, stock objects, system colours, device metrics and coordinate mapping,
// and the surfaces that drawing goes to.
#include "platform/mfc/gdi/internal/Objects.h"
#include "platform/mfc/WindowSurface.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace gdi
{

// ---------------------------------------------------------------- registry

namespace
{
// This mutex guards the set of live handles and also the uses and deletePending fields of the
// objects, so that counting and deferred deletion agree. It is not recursive: code holding it must
// not call another registry function.
std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}
std::unordered_set<const void*>& registry()
{
    static auto* r = new std::unordered_set<const void*>; // lives to the end of the process
    return *r;
}
} // namespace

Object* registerObject(Object* obj)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().insert(obj);
    return obj;
}

void unregisterObject(Object* obj)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().erase(obj);
}

// A handle is the address of its object. It is only compared with the registered addresses before
// the cast, so a stale or foreign value gives null without being dereferenced. The lock ends on
// return and does not keep the object alive; a holder needs addUse for that.
Object* lookup(const void* handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard<std::mutex> lock(registryMutex());
    return registry().count(handle) ? static_cast<Object*>(const_cast<void*>(handle)) : nullptr;
}

// Returns false for null only. A stock object reports success and stays as it is, and an object in
// use is just marked, leaving the deletion to the dropUse that brings its count to 0.
bool destroyObject(Object* obj)
{
    if (!obj || obj->stock)
        return obj != nullptr;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        if (obj->uses > 0) {
            obj->deletePending = true;
            return true;
        }
        registry().erase(obj);
    }
    // Deletion runs with the lock released, because a destructor that came back to the registry
    // would otherwise block on the mutex.
    delete obj;
    return true;
}

void addUse(Object* obj)
{
    if (!obj)
        return;
    std::lock_guard<std::mutex> lock(registryMutex());
    ++obj->uses;
}

// Completes a postponed destroyObject. With uses at 1, destroyObject only sets deletePending; the
// matching dropUse then takes the count to 0, unregisters the object and deletes it.
void dropUse(Object* obj)
{
    if (!obj)
        return;
    bool free = false;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        // A drop without a matching addUse leaves the count at 0 instead of making it negative.
        if (obj->uses > 0)
            --obj->uses;
        if (obj->uses == 0 && obj->deletePending && !obj->stock) {
            // Erasing under the same lock as the count test means that lookup cannot hand out the
            // object between this decision and the delete below.
            registry().erase(obj);
            free = true;
        }
    }
    if (free)
        delete obj;
}

Bitmap::~Bitmap()
{
    // Only a DIB section owns its bits. They are released with free, so they have to come from the
    // malloc family and not from new.
    if (dib)
        std::free(dibBits);
}

Dc::~Dc() = default;

// ---------------------------------------------------------------- DIB sections

namespace
{

// Gives the position of the lowest set bit: 0x03E0 gives 5. The zero test is needed because the
// loop would not end on an empty mask.
int maskShift(DWORD mask)
{
    if (!mask)
        return 0;
    int s = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Counts the set bits, which is the width of a field as long as its bits are contiguous: 0x7C00
// gives 5.
int maskBits(DWORD mask)
{
    int n = 0;
    for (; mask; mask >>= 1)
        n += mask & 1;
    return n;
}

// Extracts one colour field and scales it to 0..255. With mask 0x7C00, a field value of 16 becomes
// 16 << 3 = 128, then 128 | (128 >> 5) = 132, and 31 becomes 248 | 7 = 255. An empty mask gives 0.
int fromField(DWORD v, DWORD mask)
{
    int bits = maskBits(mask);
    if (!bits)
        return 0;
    DWORD x = (v & mask) >> maskShift(mask);
    // Fields wider than eight bits keep their top eight.
    if (bits >= 8)
        return int(x >> (bits - 8));
    // Widen by repeating the top bits, so full scale stays full scale.
    DWORD r = x << (8 - bits);
    r |= r >> bits;
    return int(r & 0xFF);
}

// Counterpart of fromField for c in 0..255. Narrow fields drop the low bits: 132 with mask 0x7C00
// gives 132 >> 3 = 16, so a five-bit value survives the trip to eight bits and back.
DWORD toField(int c, DWORD mask)
{
    int bits = maskBits(mask);
    if (!bits)
        return 0;
    DWORD v = bits >= 8 ? DWORD(c) << (bits - 8) : DWORD(c) >> (8 - bits);
    return (v << maskShift(mask)) & mask;
}

// Picks the entry with the smallest squared RGB distance. The first of several equal entries wins,
// and an empty table gives 0. A bestD of -1 means that nothing has been compared yet.
int nearestIndex(const std::vector<RGBQUAD>& table, QRgb c)
{
    int best = 0;
    long bestD = -1;
    for (size_t i = 0; i < table.size(); ++i) {
        long dr = table[i].rgbRed - qRed(c), dg = table[i].rgbGreen - qGreen(c),
             db = table[i].rgbBlue - qBlue(c);
        long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = int(i);
            if (!d)
                break;
        }
    }
    return best;
}

} // namespace

// Decodes the raw DIB bits inside area into image, so that anything written straight to dibBits is
// there before drawing starts. paintOn and rasterOn call it before they draw and call push
// afterwards. Bitmaps that are not DIB sections hold their pixels in image alone and return at
// once.
void Bitmap::pull(const QRect& area)
{
    if (!dib || !dibBits)
        return;
    // Clipping to the image keeps the row and column offsets below within the buffer; an empty
    // result makes the loops run zero times.
    QRect r = area.intersected(image.rect());
    const int bits = dibHeader.biBitCount;
    const bool fields = dibHeader.biCompression == BI_BITFIELDS;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        // A bottom-up DIB stores its lowest row first: with a height of 10, image row 0 is read
        // from stored row 9.
        const uint8_t* row = dibBits + size_t(bottomUp ? image.height() - 1 - y : y) * dibStride;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            QRgb c = 0;
            switch (bits) {
            case 32: {
                DWORD v;
                // Copying the bytes avoids relying on the alignment of row for a DWORD read.
                std::memcpy(&v, row + 4 * x, 4);
                c = fields
                    ? qRgb(fromField(v, bitfields[0]), fromField(v, bitfields[1]), fromField(v, bitfields[2]))
                    : qRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
                break;
            }
            case 24:
                // The bytes of a 24-bit pixel are in the order blue, green, red.
                c = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            case 16: {
                WORD v = WORD(row[2 * x] | (row[2 * x + 1] << 8));
                // Without BI_BITFIELDS a 16-bit pixel is 5-5-5, with red in bits 10 to 14 and the
                // top bit unused.
                DWORD rm = fields ? bitfields[0] : 0x7C00, gm = fields ? bitfields[1] : 0x03E0,
                      bm = fields ? bitfields[2] : 0x001F;
                c = qRgb(fromField(v, rm), fromField(v, gm), fromField(v, bm));
                break;
            }
            case 8:
            case 4:
            case 1: {
                // In the packed formats the leftmost pixel sits in the highest bits. At 4 bits, x
                // = 0 is the high nibble of byte 0; at 1 bit, x = 10 is in byte 1, shifted down by
                // 7 - 2 = 5.
                int idx;
                if (bits == 8)
                    idx = row[x];
                else if (bits == 4)
                    idx = (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
                else
                    idx = (row[x / 8] >> (7 - (x & 7))) & 1;
                // An index beyond the colour table leaves c at 0, so the pixel becomes black.
                if (size_t(idx) < colorTable.size()) {
                    const RGBQUAD& q = colorTable[idx];
                    c = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
                }
                break;
            }
            }
            // The alpha byte is forced to full because the image is opaque and the stored formats
            // give no alpha here.
            out[x] = c | 0xFF000000u;
        }
    }
}

// Encodes image back into the DIB bits, the reverse of pull. Formats with fewer colours lose
// precision here: image keeps the full colours until the next pull over the same area replaces
// them with the stored ones.
void Bitmap::push(const QRect& area)
{
    if (!dib || !dibBits)
        return;
    QRect r = area.intersected(image.rect());
    const int bits = dibHeader.biBitCount;
    const bool fields = dibHeader.biCompression == BI_BITFIELDS;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uint8_t* row = dibBits + size_t(bottomUp ? image.height() - 1 - y : y) * dibStride;
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            QRgb c = in[x];
            switch (bits) {
            case 32: {
                // Without bit fields the pixel is stored as 0x00RRGGBB, so the unused top byte is
                // written as 0.
                DWORD v = fields ? toField(qRed(c), bitfields[0]) | toField(qGreen(c), bitfields[1])
                        | toField(qBlue(c), bitfields[2])
                                 : DWORD(c & 0x00FFFFFFu);
                std::memcpy(row + 4 * x, &v, 4);
                break;
            }
            case 24:
                row[3 * x] = uint8_t(qBlue(c));
                row[3 * x + 1] = uint8_t(qGreen(c));
                row[3 * x + 2] = uint8_t(qRed(c));
                break;
            case 16: {
                DWORD rm = fields ? bitfields[0] : 0x7C00, gm = fields ? bitfields[1] : 0x03E0,
                      bm = fields ? bitfields[2] : 0x001F;
                DWORD v = toField(qRed(c), rm) | toField(qGreen(c), gm) | toField(qBlue(c), bm);
                row[2 * x] = uint8_t(v);
                row[2 * x + 1] = uint8_t(v >> 8);
                break;
            }
            case 8:
                row[x] = uint8_t(nearestIndex(colorTable, c));
                break;
            case 4: {
                int idx = nearestIndex(colorTable, c);
                uint8_t& b = row[x / 2];
                // Two pixels share the byte, so the other nibble is preserved. The index has to
                // fit in four bits, which a table of up to 16 entries ensures.
                b = (x & 1) ? uint8_t((b & 0xF0) | idx) : uint8_t((b & 0x0F) | (idx << 4));
                break;
            }
            case 1: {
                int idx = nearestIndex(colorTable, c);
                uint8_t& b = row[x / 8];
                // The leftmost pixel is the top bit: x = 10 selects 0x80 >> 2 = 0x20 in byte 1.
                // The other seven pixels of the byte keep their bits.
                uint8_t bit = uint8_t(0x80 >> (x & 7));
                b = idx ? (b | bit) : (b & ~bit);
                break;
            }
            }
        }
    }
}

// ---------------------------------------------------------------- colours

namespace
{

// The classic (Windows Standard) scheme.
const COLORREF kSysColors[31] = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(0, 128, 128), // COLOR_BACKGROUND
    RGB(0, 0, 128), // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(192, 192, 192), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0), // COLOR_WINDOWFRAME
    RGB(0, 0, 0), // COLOR_MENUTEXT
    RGB(0, 0, 0), // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(0, 0, 128), // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0), // COLOR_BTNTEXT
    RGB(192, 192, 192), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0), // COLOR_3DDKSHADOW
    RGB(192, 192, 192), // COLOR_3DLIGHT
    RGB(0, 0, 0), // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(0, 0, 0), // (unused)
    RGB(0, 0, 255), // COLOR_HOTLIGHT
    RGB(16, 132, 208), // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192), // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 0, 128), // COLOR_MENUHILIGHT
    RGB(192, 192, 192), // COLOR_MENUBAR
};

// The 20 static entries of the default palette.
const PALETTEENTRY kDefaultPalette[20] = {
    { 0, 0, 0, 0 },
    { 128, 0, 0, 0 },
    { 0, 128, 0, 0 },
    { 128, 128, 0, 0 },
    { 0, 0, 128, 0 },
    { 128, 0, 128, 0 },
    { 0, 128, 128, 0 },
    { 192, 192, 192, 0 },
    { 192, 220, 192, 0 },
    { 166, 202, 240, 0 },
    { 255, 251, 240, 0 },
    { 160, 160, 164, 0 },
    { 128, 128, 128, 0 },
    { 255, 0, 0, 0 },
    { 0, 255, 0, 0 },
    { 255, 255, 0, 0 },
    { 0, 0, 255, 0 },
    { 255, 0, 255, 0 },
    { 0, 255, 255, 0 },
    { 255, 255, 255, 0 },
};

} // namespace

// An index outside the table gives black, not an error.
QRgb sysColorRgb(int index)
{
    if (index < 0 || index >= int(std::size(kSysColors)))
        return qRgb(0, 0, 0);
    return rgbOf(kSysColors[index]);
}

// Reduces a COLORREF to its plain colour. A high byte of 1 selects a palette entry: 0x01000009 is
// entry 9, RGB(166, 202, 240), and an index of 20 or more falls back to entry 0, black. With other
// high bytes the low 24 bits are taken as the colour.
COLORREF plainColor(COLORREF c)
{
    switch (c >> 24) {
    case 0x01: { // PALETTEINDEX into the default palette
        unsigned i = c & 0xFFFF;
        if (i >= std::size(kDefaultPalette))
            i = 0;
        return RGB(kDefaultPalette[i].peRed, kDefaultPalette[i].peGreen, kDefaultPalette[i].peBlue);
    }
    default:
        return c & 0x00FFFFFF;
    }
}

// The channel sum runs from 0 to 765, so 383 is the first value above the middle. Grey 128 sums to
// 384 and turns white; grey 127 sums to 381 and turns black.
QRgb monoOf(QRgb c)
{
    // The nearer of black and white.
    return qRed(c) + qGreen(c) + qBlue(c) >= 383 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
}

// ---------------------------------------------------------------- stock objects

namespace
{

// As usual in LOGFONT, a positive height is the cell height and a negative one the character
// height. The structure starts zeroed and the copy leaves the last byte alone, so the face name
// stays terminated.
LOGFONT stockFont(LONG height, LONG weight, BYTE pitchFamily, const char* face)
{
    LOGFONT lf {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = pitchFamily;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Holds the shared objects, with the stock constants as indexes into objects and the system colour
// numbers as indexes into sysBrushes. A slot that the constructor does not fill stays null.
struct Stock {
    Object* objects[DC_PEN + 1] = {};
    Object* sysBrushes[std::size(kSysColors)] = {};
    Bitmap* defaultBitmap = nullptr;

    Stock()
    {
        auto brush = [](UINT style, COLORREF c) {
            auto* b = new Brush;
            b->style = style;
            b->color = c;
            return b;
        };
        auto pen = [](UINT style, COLORREF c) {
            auto* p = new Pen;
            p->style = style;
            p->color = c;
            return p;
        };
        auto font = [](const LOGFONT& lf) {
            auto* f = new Font;
            f->lf = lf;
            return f;
        };
        objects[WHITE_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = brush(BS_SOLID, RGB(192, 192, 192));
        objects[GRAY_BRUSH] = brush(BS_SOLID, RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = brush(BS_SOLID, RGB(64, 64, 64));
        objects[BLACK_BRUSH] = brush(BS_SOLID, RGB(0, 0, 0));
        objects[NULL_BRUSH] = brush(BS_NULL, 0);
        objects[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
        objects[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
        objects[NULL_PEN] = pen(PS_NULL, 0);
        objects[OEM_FIXED_FONT] = font(stockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal"));
        objects[ANSI_FIXED_FONT] = font(stockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier"));
        objects[ANSI_VAR_FONT] = font(stockFont(12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"));
        objects[SYSTEM_FONT] = font(stockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"));
        objects[DEVICE_DEFAULT_FONT] = font(stockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"));
        objects[SYSTEM_FIXED_FONT] = font(stockFont(15, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys"));
        objects[DEFAULT_GUI_FONT]
            = font(stockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg"));
        auto* pal = new Palette;
        pal->entries.assign(std::begin(kDefaultPalette), std::end(kDefaultPalette));
        objects[DEFAULT_PALETTE] = pal;
        auto* dcBrush = brush(BS_SOLID, RGB(255, 255, 255));
        // The flag makes BrushSampler take the colour from the DC's dcBrushColor, so one shared
        // object can look different in each DC. Its own white is not used there.
        dcBrush->dcBrush = true;
        objects[DC_BRUSH] = dcBrush;
        auto* dcPen = pen(PS_SOLID, RGB(0, 0, 0));
        dcPen->dcPen = true;
        objects[DC_PEN] = dcPen;
        for (size_t i = 0; i < std::size(kSysColors); ++i) {
            auto* b = brush(BS_SOLID, kSysColors[i]);
            b->sysColor = int(i);
            sysBrushes[i] = b;
        }
        defaultBitmap = new Bitmap;
        defaultBitmap->image = QImage(1, 1, QImage::Format_RGB32);
        defaultBitmap->image.fill(0xFF000000u);
        defaultBitmap->mono = true;
        defaultBitmap->bitsPixel = 1;
        // Marks each object as stock before it is registered, so destroyObject and dropUse refuse
        // to free it from the moment its handle is valid. The null test covers the unfilled slots.
        auto keep = [](Object* o) {
            if (o) {
                o->stock = true;
                registerObject(o);
            }
        };
        for (Object* o : objects)
            keep(o);
        for (Object* o : sysBrushes)
            keep(o);
        keep(defaultBitmap);
    }
};

// The first call builds the whole set, and the language makes that initialisation thread-safe. The
// constructor registers its objects and so takes the registry mutex; a caller must not hold that
// mutex here.
Stock& stock()
{
    static Stock* s = new Stock; // never freed: stock objects outlive every DC
    return *s;
}

} // namespace

// Gives null for an index out of range and also for a slot with no object.
Object* stockObject(int index)
{
    if (index < 0 || index > DC_PEN)
        return nullptr;
    return stock().objects[index];
}

Bitmap* defaultBitmap()
{
    return stock().defaultBitmap;
}

// Entry 25 is a placeholder in the colour table. It has a brush in the array, but callers get null
// for it, as for an index out of range.
Object* sysColorBrush(int index)
{
    if (index < 0 || index >= int(std::size(kSysColors)) || index == 25)
        return nullptr;
    return stock().sysBrushes[index];
}

// Creates a registered bitmap, or returns null when the size is refused or the image cannot be
// allocated. Mono bitmaps also use 32-bit pixels; only the flag and bitsPixel tell them apart. The
// result is to be released through destroyObject.
Bitmap* makeBitmap(int w, int h, bool mono)
{
    // The product is limited to 2^28 pixels, which is 1 GiB at four bytes each. 20000 x 20000
    // passes the side limits but is refused at 400 million pixels. The 64-bit cast keeps the
    // product from overflowing.
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767 || int64_t(w) * h > (int64_t(1) << 28))
        return nullptr;
    auto* b = new Bitmap;
    b->image = QImage(w, h, QImage::Format_RGB32);
    if (b->image.isNull()) {
        // The bitmap is not yet registered at this point, so a plain delete is enough.
        delete b;
        return nullptr;
    }
    b->image.fill(0xFF000000u);
    b->mono = mono;
    b->bitsPixel = mono ? 1 : 32;
    registerObject(b);
    return b;
}

// ---------------------------------------------------------------- metrics

namespace
{
// Guards gMetricsSet and gMetrics together. The stored values count only while the flag is set.
std::mutex& metricsMutex()
{
    static std::mutex m;
    return m;
}
bool gMetricsSet = false;
mfc_internal::ScreenMetrics gMetrics;
} // namespace

// Turns the completed screen metrics of the bridge below into the form a DC uses, adding a fixed
// 32-bit raster display. The size is given in whole millimetres; setMapModeExtents falls back on
// these when no micrometre size is set.
Metrics screenMetrics()
{
    mfc_internal::ScreenMetrics m = mfc_internal::screenMetrics();
    Metrics out;
    out.horzRes = m.widthPixels;
    out.vertRes = m.heightPixels;
    out.horzSizeMm = m.widthMm;
    out.vertSizeMm = m.heightMm;
    out.logPixelsX = m.pixelsPerInchX;
    out.logPixelsY = m.pixelsPerInchY;
    out.bitsPixel = 32;
    out.technology = DT_RASDISPLAY;
    out.rasterCaps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT
        | RC_STRETCHDIB;
    return out;
}

// ---------------------------------------------------------------- mapping

int64_t mulDiv(int64_t a, int64_t b, int64_t c)
{
    // A zero divisor gives 0 instead of a division fault, so a zero extent collapses coordinates
    // onto the origin.
    if (c == 0)
        return 0;
    int64_t n = a * b;
    int64_t q = n / c, r = n % c;
    // Rounds halves away from zero: 7 / 2 has quotient 3 and remainder 1, and 2 * 1 >= 2 makes it
    // 4, while -7 / 2 gives -4. The direction comes from the signs of n and c because the quotient
    // may be 0, as in -1 / 2, which becomes -1.
    if (2 * std::llabs(r) >= std::llabs(c))
        q += ((n < 0) != (c < 0)) ? -1 : 1;
    return q;
}

// Moves the point to the window origin, scales it by viewport over window extent, then adds the
// viewport origin. With window origin 100 and extent 200, viewport origin 10 and extent 100, x =
// 150 gives 50 * 100 / 200 + 10 = 35.
QPoint toDevice(const Dc* dc, int x, int y)
{
    const DcState& s = dc->st;
    return QPoint(int(mulDiv(int64_t(x) - s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx) + s.viewportOrg.x),
        int(mulDiv(int64_t(y) - s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy) + s.viewportOrg.y));
}

// Reverses toDevice, apart from rounding. In a mapping that halves coordinates, with both origins
// at 0, logical 51 becomes device 26, which comes back as 52.
QPoint toLogical(const Dc* dc, int x, int y)
{
    const DcState& s = dc->st;
    return QPoint(int(mulDiv(int64_t(x) - s.viewportOrg.x, s.windowExt.cx, s.viewportExt.cx) + s.windowOrg.x),
        int(mulDiv(int64_t(y) - s.viewportOrg.y, s.windowExt.cy, s.viewportExt.cy) + s.windowOrg.y));
}

// Scales a length, not a position: the origins are left out, and the absolute extents keep a
// flipped axis from changing the sign.
int scaleX(const Dc* dc, int lx)
{
    return int(mulDiv(lx, std::abs(dc->st.viewportExt.cx), std::abs(dc->st.windowExt.cx)));
}
int scaleY(const Dc* dc, int ly)
{
    return int(mulDiv(ly, std::abs(dc->st.viewportExt.cy), std::abs(dc->st.windowExt.cy)));
}
// Device length to logical length, the reverse of scaleX, with the same rounding and sign
// handling.
int unscaleX(const Dc* dc, int dx)
{
    return int(mulDiv(dx, std::abs(dc->st.windowExt.cx), std::abs(dc->st.viewportExt.cx)));
}
int unscaleY(const Dc* dc, int dy)
{
    return int(mulDiv(dy, std::abs(dc->st.windowExt.cy), std::abs(dc->st.viewportExt.cy)));
}

// The unrounded ratio, with its sign: negative when the axis is reversed. The window extent has to
// be nonzero.
double factorX(const Dc* dc)
{
    return double(dc->st.viewportExt.cx) / dc->st.windowExt.cx;
}
double factorY(const Dc* dc)
{
    return double(dc->st.viewportExt.cy) / dc->st.windowExt.cy;
}
// True when exactly one axis is reversed, which mirrors shapes and swaps clockwise and
// counterclockwise. Reversing both is a half turn and keeps the direction. The metric modes
// reverse y alone, so they give true.
bool flipsOrientation(const Dc* dc)
{
    return (factorX(dc) < 0) != (factorY(dc) < 0);
}

// Both corners are mapped first and sorted afterwards, since a reversed axis swaps them. The right
// and bottom edges are exclusive, while QRect stores inclusive ones, hence the - 1: edges 0 and 10
// cover pixels 0 to 9. Equal edges give an empty rectangle.
QRect deviceRect(const Dc* dc, int l, int t, int r, int b)
{
    QPoint a = toDevice(dc, l, t), c = toDevice(dc, r, b);
    int x0 = std::min(a.x(), c.x()), x1 = std::max(a.x(), c.x());
    int y0 = std::min(a.y(), c.y()), y1 = std::max(a.y(), c.y());
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

// Sets the window and viewport extents for a mapping mode and leaves both origins alone. The
// metric and English modes derive the extents from the physical size and resolution in
// dc->metrics, so those have to be filled in first.
void setMapModeExtents(Dc* dc, int mode)
{
    DcState& s = dc->st;
    const Metrics& m = dc->metrics;
    // Window extents per millimetre of the device, times the device size.
    auto fixed = [&](int64_t unitsPerMmNum, int64_t unitsPerMmDen) {
        // Micrometres are preferred where known, as whole millimetres would make the scale
        // coarser.
        const int64_t wUm = m.horzSizeUm > 0 ? m.horzSizeUm : int64_t(m.horzSizeMm) * 1000;
        const int64_t hUm = m.vertSizeUm > 0 ? m.vertSizeUm : int64_t(m.vertSizeMm) * 1000;
        // The window extent is the device width in logical units. For a width of 320 mm in
        // MM_LOMETRIC, 320000 * 10 / 1000 = 3200 tenths of a millimetre; over 1280 pixels that is
        // 2.5 units per pixel.
        s.windowExt.cx = LONG(mulDiv(wUm, unitsPerMmNum, unitsPerMmDen * 1000));
        s.windowExt.cy = LONG(mulDiv(hUm, unitsPerMmNum, unitsPerMmDen * 1000));
        s.viewportExt.cx = m.horzRes;
        // The negative extent makes y grow upwards in these modes.
        s.viewportExt.cy = -m.vertRes;
        // The extents serve as divisors in both directions of the mapping, so none of the four may
        // stay 0.
        if (s.windowExt.cx == 0)
            s.windowExt.cx = 1;
        if (s.windowExt.cy == 0)
            s.windowExt.cy = 1;
        if (s.viewportExt.cx == 0)
            s.viewportExt.cx = 1;
        if (s.viewportExt.cy == 0)
            s.viewportExt.cy = -1;
    };
    switch (mode) {
    case MM_TEXT:
        s.windowExt = { 1, 1 };
        s.viewportExt = { 1, 1 };
        break;
    case MM_LOMETRIC:
    // Isotropic mode starts with the MM_LOMETRIC extents.
    case MM_ISOTROPIC:
        fixed(10, 1);
        break;
    case MM_HIMETRIC:
        fixed(100, 1);
        break;
    case MM_LOENGLISH:
        // Hundredths of an inch: 100 per 25.4 mm is 1000 / 254 per millimetre, so a width of 254
        // mm gives 1000 units.
        fixed(1000, 254);
        break;
    case MM_HIENGLISH:
        fixed(10000, 254);
        break;
    case MM_TWIPS:
        // Twips, 1440 to the inch: 14400 / 254 per millimetre.
        fixed(14400, 254);
        break;
    case MM_ANISOTROPIC:
        break; // keeps the extents it had
    }
    s.mapMode = mode;
}

// ---------------------------------------------------------------- surfaces

Surface surfaceOf(Dc* dc)
{
    // Chooses where the DC draws: an image for memory and window DCs, a painter for device DCs.
    // When there is nothing to draw on, both pointers stay null and the callers do nothing. The
    // image pointer refers to storage owned elsewhere, so the result is meant for one operation
    // and not for keeping.
    Surface s;
    switch (dc->type) {
    case Dc::Type::Memory:
        // The 1 x 1 stock bitmap of a new memory DC is shared: nothing draws on it.
        s.bitmap = dc->st.bitmap && !dc->st.bitmap->stock ? dc->st.bitmap : nullptr;
        if (s.bitmap) {
            s.image = &s.bitmap->image;
            s.mono = s.bitmap->mono;
        }
        break;
    case Dc::Type::Window:
    case Dc::Type::Paint:
        s.image = mfc_internal::clientSurface(dc->hwnd);
        break;
    case Dc::Type::Device:
        // A painter that has not begun, or has already ended, counts as no surface.
        s.painter = dc->painter && dc->painter->isActive() ? dc->painter.get() : nullptr;
        if (s.painter)
            s.bounds = QRect(0, 0, dc->metrics.horzRes, dc->metrics.vertRes);
        break;
    case Dc::Type::Info:
        break;
    }
    if (s.image) {
        if (s.image->isNull()) {
            s.image = nullptr;
        } else {
            // Pixel code casts scan lines to QRgb, so other formats are converted first. The
            // conversion replaces the owner's image in place, so that drawing reaches the real
            // surface and not a copy.
            if (s.image->format() != QImage::Format_RGB32 && s.image->format() != QImage::Format_ARGB32)
                *s.image = s.image->convertToFormat(QImage::Format_RGB32);
            s.bounds = s.image->rect();
        }
    }
    return s;
}

// Intersects the surface bounds with the system clip and the clip selected in the DC, each only
// where present. The result may be empty.
QRegion effectiveClip(Dc* dc, const Surface& s)
{
    QRegion r(s.bounds);
    if (dc->hasSystemClip)
        r &= dc->systemClip;
    if (dc->st.hasClip)
        r &= dc->st.clip;
    return r;
}

// Only window and paint DCs collect a dirty area; for the others the call does nothing.
void touched(Dc* dc, const QRect& r)
{
    if (dc->type == Dc::Type::Window || dc->type == Dc::Type::Paint)
        dc->dirty |= r;
}

namespace
{

// Maps the binary raster operations to Qt's. R2_COPYPEN reaches the default, plain painting, and
// R2_NOP is handled by paintOn before it gets here.
QPainter::CompositionMode compositionFor(int rop2)
{
    switch (rop2) {
    case R2_NOTMERGEPEN:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN:
        return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN:
        return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT:
        return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT:
        return QPainter::RasterOp_NotDestination;
    case R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN:
        return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN:
        return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN:
        return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT:
        return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN:
        return QPainter::RasterOp_SourceOrDestination;
    case R2_BLACK:
        return QPainter::RasterOp_ClearDestination;
    case R2_WHITE:
        return QPainter::RasterOp_SetDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// Snaps painted pixels back to pure black or white. The rectangle has to lie within the image;
// paintOn passes one already limited by the clip.
void monoThreshold(QImage& img, const QRect& r)
{
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            row[x] = monoOf(row[x]);
    }
}

} // namespace

// Runs fn with a painter set up for the DC's surface, clip and, on request, its rop2. On an image
// the order is pull, paint, threshold for mono, push, then mark as dirty. Nothing happens, and fn
// is not called, when there is no surface or the clipped image area is empty.
void paintOn(
    Dc* dc, const QRect& area, bool useRop2, const std::function<void(QPainter&, const Surface&)>& fn)
{
    if (useRop2 && dc->st.rop2 == R2_NOP)
        return;
    Surface s = surfaceOf(dc);
    if (!s.valid())
        return;
    QRegion clip = effectiveClip(dc, s);
    if (s.image) {
        QRect a = area.intersected(clip.boundingRect());
        if (a.isEmpty())
            return;
        if (s.bitmap)
            s.bitmap->pull(a);
        {
            // The inner scope ends the painter before the pixels are accessed directly by
            // monoThreshold and push.
            QPainter p(s.image);
            p.setClipRegion(clip & a);
            p.setRenderHint(QPainter::Antialiasing, false);
            // Smoothed glyph edges would only be forced to black or white afterwards, so mono
            // surfaces get unsmoothed text.
            p.setRenderHint(QPainter::TextAntialiasing, !s.mono);
            if (useRop2)
                p.setCompositionMode(compositionFor(dc->st.rop2));
            fn(p, s);
        }
        if (s.mono)
            monoThreshold(*s.image, a);
        if (s.bitmap)
            s.bitmap->push(a);
        touched(dc, a);
    } else {
        QPainter& p = *s.painter;
        // The device painter outlives this call, so its clip, hints and whatever fn changes are
        // undone by restore. The composition mode is not set on this path.
        p.save();
        p.setClipRegion(clip);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        fn(p, s);
        p.restore();
    }
}

// Gives fn direct access to the pixels, with the same pull and push around it as in paintOn. False
// means there is no image, as with a device painter, so the caller needs another way; an area
// clipped away entirely still returns true. No threshold follows, so on a mono surface fn has to
// write only black or white itself.
bool rasterOn(
    Dc* dc, const QRect& area, const std::function<void(QImage&, const QRegion&, const Surface&)>& fn)
{
    Surface s = surfaceOf(dc);
    if (!s.image)
        return false;
    QRegion clip = effectiveClip(dc, s);
    QRect a = area.intersected(clip.boundingRect());
    if (a.isEmpty())
        return true;
    if (s.bitmap)
        s.bitmap->pull(a);
    fn(*s.image, clip & a, s);
    if (s.bitmap)
        s.bitmap->push(a);
    touched(dc, a);
    return true;
}

// ---------------------------------------------------------------- raster operations

QRgb rop2Apply(int rop2, QRgb pen, QRgb dst)
{
    // The codes run from 1 to 16, and one less is a four-bit truth table over pen and destination.
    // R2_COPYPEN, 13, gives 1100: the two terms containing the pen, which together are the pen.
    // R2_XORPEN, 7, gives 0110.
    unsigned table = unsigned(rop2 - 1) & 0xF;
    uint32_t p = pen, d = dst, out = 0;
    if (table & 8)
        out |= p & d;
    if (table & 4)
        out |= p & ~d;
    if (table & 2)
        out |= ~p & d;
    if (table & 1)
        out |= ~p & ~d;
    return out | 0xFF000000u;
}

// Takes the eight-bit operation code, not the full DWORD. The cases are shortcuts for common codes
// and give the same results as the loop below.
QRgb rop3Apply(int rop3, QRgb p, QRgb s, QRgb d)
{
    switch (rop3) {
    case 0xCC:
        return s | 0xFF000000u;
    case 0xF0:
        return p | 0xFF000000u;
    case 0x88:
        return (s & d) | 0xFF000000u;
    case 0xEE:
        return (s | d) | 0xFF000000u;
    case 0x66:
        return (s ^ d) | 0xFF000000u;
    case 0xAA:
        return d | 0xFF000000u;
    }
    uint32_t out = 0;
    // Bit i of the code is the result for pattern, source and destination bits equal to bits 2, 1
    // and 0 of i. Code 0x5A has bits 1, 3, 4 and 6 set, the combinations where pattern and
    // destination differ, so it is their XOR.
    for (int i = 0; i < 8; ++i) {
        if (!((rop3 >> i) & 1))
            continue;
        uint32_t t = (i & 4 ? p : ~p) & (i & 2 ? s : ~s) & (i & 1 ? d : ~d);
        out |= t;
    }
    return out | 0xFF000000u;
}

// Takes the full DWORD code and compares the table entries that differ only in the source bit; a
// difference means the source matters. For 0xCC, 0x33 ^ 0xCC is 0xFF, so it does; for 0xF0, 0x3C ^
// 0xF0 is 0xCC, and the mask leaves 0.
bool ropUsesSource(DWORD rop)
{
    int r = (rop >> 16) & 0xFF;
    return (((r >> 2) ^ r) & 0x33) != 0;
}
// The same test for the pattern bit, whose entries lie four apart: 0xF0 depends on it, 0xCC does
// not.
bool ropUsesPattern(DWORD rop)
{
    int r = (rop >> 16) & 0xFF;
    return (((r >> 4) ^ r) & 0x0F) != 0;
}
// The same test for the destination bit, whose entries are neighbours: 0x66 depends on it, 0xCC
// does not.
bool ropUsesDest(DWORD rop)
{
    int r = (rop >> 16) & 0xFF;
    return (((r >> 1) ^ r) & 0x55) != 0;
}

// ---------------------------------------------------------------- brushes

namespace
{
// Tells whether a pixel of the 8 x 8 hatch cell belongs to a line; x and y have to be 0 to 7. An
// unknown hatch has no lines.
bool hatchBit(int hatch, int x, int y)
{
    switch (hatch) {
    case HS_HORIZONTAL:
        return y == 7;
    case HS_VERTICAL:
        return x == 7;
    case HS_FDIAGONAL:
        return x == y;
    case HS_BDIAGONAL:
        return x + y == 7;
    case HS_CROSS:
        return x == 7 || y == 7;
    case HS_DIAGCROSS:
        return x == y || x + y == 7;
    }
    return false;
}
} // namespace

// Resolves a brush to a solid colour or an ARGB pattern, using the DC's colours, background mode
// and brush origin as they are now; later changes to the DC do not reach the sampler. A null or
// BS_NULL brush returns before hollow is cleared.
BrushSampler::BrushSampler(Dc* dc, Brush* brush, bool mono)
{
    if (!brush || brush->style == BS_NULL)
        return;
    hollow = false;
    orgX = dc->st.brushOrg.x;
    orgY = dc->st.brushOrg.y;
    auto conv = [mono](COLORREF c) {
        QRgb q = rgbOf(plainColor(c));
        return mono ? monoOf(q) : q;
    };
    switch (brush->style) {
    case BS_HATCHED: {
        pattern = QImage(8, 8, QImage::Format_ARGB32);
        QRgb fg = conv(brush->color);
        // In transparent mode the gaps get alpha 0, which at() reports as nothing to paint, so the
        // destination shows through.
        QRgb bg = dc->st.bkMode == OPAQUE ? conv(dc->st.bkColor) : 0u;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                pattern.setPixel(x, y, hatchBit(brush->hatch, x, y) ? fg : bg);
        break;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
        if (brush->pattern.isNull()) {
            hollow = true;
            break;
        }
        pattern = brush->pattern.convertToFormat(QImage::Format_ARGB32);
        // A mono pattern carries no colours of its own: its black pixels take the text colour and
        // the others the background colour.
        if (brush->monoPattern) {
            QRgb fg = conv(dc->st.textColor), bg = conv(dc->st.bkColor);
            for (int y = 0; y < pattern.height(); ++y)
                for (int x = 0; x < pattern.width(); ++x)
                    pattern.setPixel(x, y, (pattern.pixel(x, y) & 0xFFFFFF) ? bg : fg);
        } else if (mono) {
            for (int y = 0; y < pattern.height(); ++y)
                for (int x = 0; x < pattern.width(); ++x)
                    pattern.setPixel(x, y, monoOf(pattern.pixel(x, y)));
        }
        break;
    default:
        // The pattern image stays null here, which is how at() and qbrush() recognise a solid
        // brush.
        solid = conv(brush->dcBrush ? dc->st.dcBrushColor : brush->color);
        break;
    }
}

// Gives the brush colour for a device pixel, or returns false, leaving out untouched, when that
// pixel is not to be painted.
bool BrushSampler::at(int x, int y, QRgb& out) const
{
    if (hollow)
        return false;
    if (pattern.isNull()) {
        out = solid;
        return true;
    }
    int w = pattern.width(), h = pattern.height();
    // The remainder of a negative number is negative in C++, so the width is added and the
    // remainder taken again: with origin 0 and width 8, x = -1 gives -1, then 7.
    int px = ((x - orgX) % w + w) % w, py = ((y - orgY) % h + h) % h;
    QRgb c = reinterpret_cast<const QRgb*>(pattern.constScanLine(py))[px];
    if (qAlpha(c) == 0)
        return false;
    out = c | 0xFF000000u;
    return true;
}

// The same brush in a form for QPainter, with the tiling that at() uses: for an origin of 3,
// texture column 3 holds pattern column 0.
QBrush BrushSampler::qbrush() const
{
    if (hollow)
        return Qt::NoBrush;
    if (pattern.isNull())
        return QBrush(QColor::fromRgb(solid));
    // Aligned by shifting the texture, so the painter's brush origin can stay at 0.
    int w = pattern.width(), h = pattern.height();
    QImage shifted(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            shifted.setPixel(x, y, pattern.pixel(((x - orgX) % w + w) % w, ((y - orgY) % h + h) % h));
    return QBrush(shifted);
}

} // namespace gdi

// ---------------------------------------------------------------- bridge: metrics, colours

namespace mfc_internal
{

// Overrides the screen values until resetScreenMetrics. Sizes and resolutions of 0 or less may be
// passed; screenMetrics fills them in on reading.
void setScreenMetrics(const ScreenMetrics& m)
{
    std::lock_guard<std::mutex> lock(gdi::metricsMutex());
    gdi::gMetrics = m;
    gdi::gMetricsSet = true;
}

void resetScreenMetrics()
{
    std::lock_guard<std::mutex> lock(gdi::metricsMutex());
    gdi::gMetricsSet = false;
}

// Copies the override under the lock, then completes the missing values outside it. Resolution is
// settled before the physical size, which is computed from it.
ScreenMetrics screenMetrics()
{
    ScreenMetrics m;
    {
        std::lock_guard<std::mutex> lock(gdi::metricsMutex());
        if (gdi::gMetricsSet)
            m = gdi::gMetrics;
    }
    // Width and height are replaced as a pair, even if only one of them is missing.
    if (m.widthPixels <= 0 || m.heightPixels <= 0) {
        m.widthPixels = 1024;
        m.heightPixels = 768;
        // The primary screen is asked for only when a GUI application object exists; otherwise
        // 1024 x 768 stands.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                QSize sz = screen->geometry().size();
                if (sz.width() > 0 && sz.height() > 0) {
                    m.widthPixels = sz.width();
                    m.heightPixels = sz.height();
                }
            }
        }
    }
    if (m.pixelsPerInchX <= 0)
        m.pixelsPerInchX = 96;
    if (m.pixelsPerInchY <= 0)
        m.pixelsPerInchY = 96;
    // Pixels / dpi * 25.4 in integers: 1024 pixels at 96 per inch give 1024 * 254 / 960, rounded
    // to 271 mm.
    if (m.widthMm <= 0)
        m.widthMm = int(gdi::mulDiv(m.widthPixels, 254, int64_t(m.pixelsPerInchX) * 10));
    if (m.heightMm <= 0)
        m.heightMm = int(gdi::mulDiv(m.heightPixels, 254, int64_t(m.pixelsPerInchY) * 10));
    return m;
}

// Goes through plainColor, so palette index values are resolved as well.
QColor qColorOf(COLORREF c)
{
    return QColor::fromRgb(gdi::rgbOf(gdi::plainColor(c)));
}

// COLORREF has no alpha, so the colour's transparency is dropped.
COLORREF colorrefOf(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace mfc_internal
