#pragma once
// The objects behind GDI handles and device contexts. Handles are pointers to these
// objects; every live object is registered so a stale or foreign handle is refused
// instead of followed.
#include "platform/mfc/gdi/GdiBridge.h"
#include "platform/mfc/gdi/GdiTesting.h"
#include "platform/mfc/gdi/WinGdi.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <functional>
#include <memory>
#include <vector>

class QPaintDevice;

namespace gdi
{

enum class Kind : int {
    Pen = OBJ_PEN,
    Brush = OBJ_BRUSH,
    Dc = OBJ_DC,
    Palette = OBJ_PAL,
    Font = OBJ_FONT,
    Bitmap = OBJ_BITMAP,
    Region = OBJ_REGION,
    Icon = 100,
};

struct Object {
    explicit Object(Kind k)
        : kind(k)
    {
    }
    virtual ~Object() = default;
    const Kind kind;
    bool stock = false;
    // State slots (current or saved by SaveDC) of device contexts that hold the object.
    int uses = 0;
    // DeleteObject arrived while the object was selected: it goes when the last use ends.
    bool deletePending = false;
};

// Registers the object and returns it; the registry owns nothing, DeleteObject frees.
Object* registerObject(Object* obj);
void unregisterObject(Object* obj);
// The registered object behind a handle, or null (unknown handle or other kind).
Object* lookup(const void* handle);
template <class T> T* lookupAs(const void* handle, Kind k)
{
    Object* o = lookup(handle);
    return o && o->kind == k ? static_cast<T*>(o) : nullptr;
}
// Frees an object: now when unused, else when its last use ends. Stock objects stay.
bool destroyObject(Object* obj);
void addUse(Object* obj);
void dropUse(Object* obj);

struct Pen : Object {
    Pen()
        : Object(Kind::Pen)
    {
    }
    UINT style = PS_SOLID; // full style word, including end cap, join and type
    int width = 0; // logical units; 0 = one pixel whatever the mapping
    COLORREF color = 0;
    bool dcPen = false; // DC_PEN: colour from the DC
    int styleOf() const { return style & PS_STYLE_MASK; }
};

struct Brush : Object {
    Brush()
        : Object(Kind::Brush)
    {
    }
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    // BS_PATTERN / BS_DIBPATTERN: the pattern; a monochrome pattern takes the DC's text
    // (0 bits) and background (1 bits) colours.
    QImage pattern;
    bool monoPattern = false;
    bool dcBrush = false; // DC_BRUSH
    int sysColor = -1; // system-colour brush of that index
};

struct Font : Object {
    Font()
        : Object(Kind::Font)
    {
    }
    LOGFONT lf {};
};

struct Palette : Object {
    Palette()
        : Object(Kind::Palette)
    {
    }
    std::vector<PALETTEENTRY> entries;
};

struct Region : Object {
    Region()
        : Object(Kind::Region)
    {
    }
    QRegion rgn;
};

struct Dc;

struct Bitmap : Object {
    Bitmap()
        : Object(Kind::Bitmap)
    {
    }
    ~Bitmap() override;
    // Pixels, top-down, Format_RGB32. A monochrome bitmap holds only black and white.
    QImage image;
    bool mono = false;
    int bitsPixel = 32; // what GetObject reports for a device-dependent bitmap
    SIZE dimension { 0, 0 }; // SetBitmapDimensionEx
    Dc* selectedInto = nullptr;

    // DIB section: the caller's view of the pixels, in Windows layout. `image` is a
    // working copy kept in step around every operation (pull before, push after).
    bool dib = false;
    BITMAPINFOHEADER dibHeader {};
    DWORD bitfields[3] {};
    std::vector<RGBQUAD> colorTable;
    uint8_t* dibBits = nullptr;
    int dibStride = 0;
    bool bottomUp = true;

    int width() const { return image.width(); }
    int height() const { return image.height(); }
    // Copy DIB bits -> image, and image -> DIB bits, over a rectangle of the image.
    void pull(const QRect& r);
    void push(const QRect& r);
};

struct Icon : Object {
    Icon()
        : Object(Kind::Icon)
    {
    }
    // Colour plane (ARGB32, not premultiplied; alpha 255 unless the icon has an alpha
    // channel) and AND mask (true where the screen shows through).
    QImage color;
    QImage mask; // Format_RGB32, black = opaque, white = transparent
    bool hasAlpha = false;
    bool isIcon = true;
    int hotX = 0, hotY = 0;
    int width() const { return color.width(); }
    int height() const { return color.height(); }
};

// What GetDeviceCaps reports for a device.
struct Metrics {
    int horzRes = 1024, vertRes = 768; // pixels
    int horzSizeMm = 271, vertSizeMm = 203;
    // The exact size in micrometres where the device knows it (printers): the metric
    // mapping modes scale by it, so a page is placed to the pixel. 0: the millimetres.
    int horzSizeUm = 0, vertSizeUm = 0;
    int logPixelsX = 96, logPixelsY = 96;
    int bitsPixel = 32;
    int physWidth = 0, physHeight = 0, physOffsetX = 0, physOffsetY = 0; // printers
    int technology = DT_RASDISPLAY;
    int rasterCaps = 0;
};

struct DcState {
    Pen* pen = nullptr;
    Brush* brush = nullptr;
    Font* font = nullptr;
    Palette* palette = nullptr;
    Bitmap* bitmap = nullptr; // memory DCs
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    int arcDirection = AD_COUNTERCLOCKWISE;
    UINT textAlign = 0;
    int charExtra = 0;
    int mapMode = MM_TEXT;
    POINT windowOrg { 0, 0 }, viewportOrg { 0, 0 };
    SIZE windowExt { 1, 1 }, viewportExt { 1, 1 };
    POINT brushOrg { 0, 0 };
    POINT pos { 0, 0 };
    bool hasClip = false;
    QRegion clip; // device units
};

struct Dc : Object {
    enum class Type { Memory, Window, Paint, Device, Info };
    explicit Dc(Type t)
        : Object(Kind::Dc)
        , type(t)
    {
    }
    ~Dc() override;
    Type type;
    HWND hwnd = nullptr;
    Metrics metrics;
    DcState st;
    std::vector<DcState> saved;
    // Paint DCs: the region being painted (device units).
    bool hasSystemClip = false;
    QRegion systemClip;
    // Device DCs (printers and other paint devices): one painter for the document.
    QPaintDevice* device = nullptr;
    std::unique_ptr<mfc_internal::PrintJob> job; // printers
    std::unique_ptr<QPainter> painter;
    bool pageOpen = false;
    int pagesDone = 0;
    void (*idle)() = nullptr; // SetPrinterIdleProc
    std::vector<QRgb> pictureBuffer; // the pixels of the DIB being drawn (StretchDIBits)
    // Window DCs: device rectangle changed since the DC was made.
    QRect dirty;
};

// A new device context with the stock objects selected, and its end.
Dc* newDc(Dc::Type type, const Metrics& m);
void destroyDc(Dc* dc);

inline Dc* dcOf(HDC h)
{
    return lookupAs<Dc>(h, Kind::Dc);
}
template <class H> H handleOf(Object* o)
{
    return reinterpret_cast<H>(o);
}

// ---- stock objects and system colours
Object* stockObject(int index);
Object* sysColorBrush(int index);
QRgb sysColorRgb(int index);

// ---- colours
inline QRgb rgbOf(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF colorrefOf(QRgb c)
{
    return RGB(qRed(c), qGreen(c), qBlue(c));
}
// Resolves palette-relative colours (PALETTEINDEX, PALETTERGB) to plain RGB.
COLORREF plainColor(COLORREF c);
// The colour a monochrome surface shows for c: black or white.
QRgb monoOf(QRgb c);

// ---- metrics and mapping
Metrics screenMetrics();
// Logical -> device and back (MulDiv rounding, half away from zero).
QPoint toDevice(const Dc* dc, int x, int y);
QPoint toLogical(const Dc* dc, int x, int y);
// Sizes, through the absolute extents.
int scaleX(const Dc* dc, int lx);
int scaleY(const Dc* dc, int ly);
int unscaleX(const Dc* dc, int dx);
int unscaleY(const Dc* dc, int dy);
// Device scale factors (signed) and whether the mapping mirrors exactly one axis.
double factorX(const Dc* dc);
double factorY(const Dc* dc);
bool flipsOrientation(const Dc* dc);
// A logical rectangle as a normalised device rectangle (right and bottom exclusive).
QRect deviceRect(const Dc* dc, int l, int t, int r, int b);
void setMapModeExtents(Dc* dc, int mode);
// A point of the DC's state set (or moved by x, y with `offset`) with the old one given back,
// and read: origins, the brush origin, the current position.
BOOL setDcPoint(HDC hdc, POINT DcState::*field, int x, int y, LPPOINT old, bool offset);
BOOL getDcPoint(HDC hdc, POINT DcState::*field, LPPOINT out);
int64_t mulDiv(int64_t a, int64_t b, int64_t c);

// NULLREGION, SIMPLEREGION or COMPLEXREGION.
inline int regionComplexity(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// ---- surfaces
// Where a DC's pixels are: a raster image (bitmap, window surface) or a painter.
struct Surface {
    QImage* image = nullptr;
    Bitmap* bitmap = nullptr;
    QPainter* painter = nullptr;
    bool mono = false;
    QRect bounds;
    bool valid() const { return image || painter; }
};
Surface surfaceOf(Dc* dc);
// The region drawing may touch, in device units: surface, paint region and clip region.
QRegion effectiveClip(Dc* dc, const Surface& s);

// Runs fn(QPainter&) on the DC's surface for a drawing that stays within `area` (device
// units): the painter is clipped, unaliased, and its composition follows the ROP2 when
// `useRop2`. Keeps DIB sections, monochrome surfaces and window damage in step.
void paintOn(
    Dc* dc, const QRect& area, bool useRop2, const std::function<void(QPainter&, const Surface&)>& fn);
// Runs fn(image, clip) on a raster surface for pixel work within `area`. Returns false
// (without calling fn) for painter surfaces. `overwrites`: fn sets every pixel of the clip
// without reading it, so a DIB section's bits need not be copied in first when the clip is
// the whole of the area.
bool rasterOn(Dc* dc, const QRect& area,
    const std::function<void(QImage&, const QRegion&, const Surface&)>& fn, bool overwrites = false);
// Records a change of device pixels for window DCs.
void touched(Dc* dc, const QRect& r);
// Work a device takes long over (a printer taking a large picture): on a helper thread while
// the calling thread calls the DC's idle procedure, when it has one; else in place. Returns
// when the work is done (an exception it throws comes back here).
void runWhileIdle(Dc* dc, const std::function<void()>& work);

// ---- raster operations
// Applies a binary raster operation (R2_*) to a pen colour and a destination pixel.
QRgb rop2Apply(int rop2, QRgb pen, QRgb dst);
// Applies a ternary raster operation (its index byte) to pattern, source and destination.
QRgb rop3Apply(int rop3, QRgb p, QRgb s, QRgb d);
bool ropUsesSource(DWORD rop);
bool ropUsesPattern(DWORD rop);
bool ropUsesDest(DWORD rop);

// Brush pattern at a device pixel. Returns false where the brush leaves the destination
// (hollow brushes, transparent hatch background).
struct BrushSampler {
    BrushSampler(Dc* dc, Brush* brush, bool mono);
    bool hollow = true;
    bool at(int x, int y, QRgb& out) const;
    bool opaque() const; // at() gives a colour for every pixel
    QBrush qbrush() const; // the same brush for QPainter (pattern aligned to the origin)

private:
    QRgb solid = 0;
    QImage pattern; // 8x8 or bitmap-sized, ARGB32; alpha 0 = leave destination
    int orgX = 0, orgY = 0;
};

// One-pixel line from a to b (device), end point excluded, with pen style, background
// for gaps and ROP2. Used for thin pens on raster surfaces.
struct LineStyle {
    std::vector<int> dashes; // on, off, on, off... pixels; empty = solid
    int phase = 0;
};
void rasterLine(QImage& img, const QRegion& clip, QPoint a, QPoint b, QRgb color, int rop2, LineStyle& style,
    bool opaqueGaps, QRgb bk, bool includeLast = false);

// A device rectangle whose width or height may be negative (mirrored).
struct Area {
    int x = 0, y = 0, w = 0, h = 0;
};
// Where a blit reads: a raster image, top-down, Format_RGB32.
struct BlitSource {
    const QImage* image = nullptr;
    bool mono = false;
    COLORREF bkColor = RGB(255, 255, 255); // the source DC's background (colour -> mono)
    Area area;
};
// Stretching blit with monochrome <-> colour conversion, the DC's brush as pattern, the
// stretch mode and a ternary raster operation; `mask` (monochrome, device-aligned with the
// destination from maskOrigin) selects the foreground or background operation of a
// MAKEROP4 code. Returns FALSE when nothing can be read.
BOOL blit(Dc* dst, Area d, const BlitSource* src, DWORD rop, const QImage* mask = nullptr,
    QPoint maskOrigin = QPoint());
// Fills a device region with a brush through a raster operation (PATCOPY, PATINVERT,
// DSTINVERT...).
void fillRegion(Dc* dc, const QRegion& region, Brush* brush, DWORD rop);
// The device area of a logical rectangle given by origin and extent (signed).
Area deviceArea(const Dc* dc, int x, int y, int cx, int cy);
// The pixels of an area: from its start (included) toward its end (excluded), so a
// negative width starting at x covers x + w + 1 ... x.
QRect normalized(const Area& a);
// The pixels a DC can be read from (memory and window DCs), with its source attributes.
bool sourceOf(Dc* dc, BlitSource& out, Area a);

// ---- pixels of bitmaps and DIBs
// Decodes a packed DIB (header, colour table, bits) or separate header and bits; with an
// area (top-down pixels of the DIB), only the part of it within the DIB, as an image of that
// part's size. With `into`, the pixels go there (grown to fit) and the image refers to them.
QImage decodeDib(const BITMAPINFO* bmi, const void* bits, UINT usage, Dc* dc, bool* isMono = nullptr,
    UINT startScan = 0, UINT lines = 0xFFFFFFFF, const QRect* area = nullptr,
    std::vector<QRgb>* into = nullptr);
size_t dibColorCount(const BITMAPINFOHEADER& h);
// A colour channel (0..255) out of and into a BI_BITFIELDS field (the mask's set bits); a
// field narrower than 8 bits widens by repeating its top bits.
int fromField(DWORD v, DWORD mask);
DWORD toField(int c, DWORD mask);
int dibStride(int width, int bits);
Bitmap* makeBitmap(int w, int h, bool mono);
Bitmap* defaultBitmap(); // the 1x1 monochrome stock bitmap of new memory DCs

// ---- text
struct TextRun; // defined in Text.cpp

} // namespace gdi
