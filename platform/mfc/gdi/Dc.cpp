// Device contexts: creation, saved states, device capabilities, selection and attributes.
#include "platform/mfc/gdi/WindowSurface.h"
#include "platform/mfc/gdi/internal/Objects.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using namespace gdi;

namespace
{

// Each stored DcState holds its own use of the objects in it, whether it is current or saved.
// Every call here must be balanced by one releaseState on a state with the same objects, or a
// deleted context leaves its objects counted as in use.
void useState(const DcState& s)
{
    addUse(s.pen);
    addUse(s.brush);
    addUse(s.font);
    addUse(s.palette);
    addUse(s.bitmap);
}

void releaseState(const DcState& s)
{
    dropUse(s.pen);
    dropUse(s.brush);
    dropUse(s.font);
    dropUse(s.palette);
    dropUse(s.bitmap);
}

} // namespace

namespace gdi
{

// Builds a context that is complete before it gets a handle: stock objects fill the slots,
// useState counts them, and registration comes last. Only a memory context starts with a bitmap,
// the shared default one. Its selectedInto link therefore names the context that took it last, not
// all of its users.
Dc* newDc(Dc::Type type, const Metrics& m)
{
    auto* dc = new Dc(type);
    dc->metrics = m;
    dc->st.pen = static_cast<Pen*>(stockObject(BLACK_PEN));
    dc->st.brush = static_cast<Brush*>(stockObject(WHITE_BRUSH));
    dc->st.font = static_cast<Font*>(stockObject(SYSTEM_FONT));
    dc->st.palette = static_cast<Palette*>(stockObject(DEFAULT_PALETTE));
    if (type == Dc::Type::Memory) {
        dc->st.bitmap = defaultBitmap();
        dc->st.bitmap->selectedInto = dc;
    }
    useState(dc->st);
    registerObject(dc);
    return dc;
}

void destroyDc(Dc* dc)
{
    unregisterObject(dc);
    // The link is cleared only if it names this context. The default bitmap can sit in several
    // memory contexts at once, and the link may by now belong to another.
    if (dc->st.bitmap && dc->st.bitmap->selectedInto == dc)
        dc->st.bitmap->selectedInto = nullptr;
    // Saved states that were never restored still hold their uses and may hold bitmaps linked
    // here, so they are let go like the current state.
    for (const DcState& s : dc->saved) {
        if (s.bitmap && s.bitmap->selectedInto == dc)
            s.bitmap->selectedInto = nullptr;
        releaseState(s);
    }
    releaseState(dc->st);
    if (dc->painter && dc->painter->isActive())
        dc->painter->end();
    delete dc;
}

} // namespace gdi

// ---------------------------------------------------------------- creation

HDC CreateCompatibleDC(HDC hdc)
{
    // A null handle asks for a context like the screen, while a handle that does not resolve
    // fails. The reference lends only its metrics; its colours, objects and clip are not carried
    // over.
    Metrics m = screenMetrics();
    if (hdc) {
        Dc* ref = dcOf(hdc);
        if (!ref)
            return nullptr;
        m = ref->metrics;
    }
    return handleOf<HDC>(newDc(Dc::Type::Memory, m));
}

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR, const void*)
{
    // Accepts both names missing, or either one equal to "DISPLAY". A driver of null with some
    // other device name gives no context.
    bool display = (!driver && !device) || (driver && std::strcmp(driver, "DISPLAY") == 0)
        || (device && std::strcmp(device, "DISPLAY") == 0);
    if (!display)
        return nullptr; // printers come from the print support (createPrinterDC)
    return handleOf<HDC>(newDc(Dc::Type::Info, screenMetrics()));
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init)
{
    return CreateDC(driver, device, output, init);
}

// Makes an information context that reports the given pixel size and physical size in place of the
// screen's. The physical size is in hundredths of a millimetre. For 1000 pixels across 25400
// units, it reports 254000 micrometres, 254 mm and 1000 * 2540 / 25400 = 100 pixels per inch.
HDC CreateScaledIC(int pixelsX, int pixelsY, int himetricX, int himetricY)
{
    // The size in micrometres must fit the metrics.
    constexpr int kMost = INT_MAX / 10;
    // Zero sizes would divide by zero in the resolution below, and anything above kMost would
    // overflow an int when multiplied by 10.
    if (pixelsX <= 0 || pixelsY <= 0 || himetricX <= 0 || himetricY <= 0 || himetricX > kMost
        || himetricY > kMost)
        return nullptr;
    Metrics m = screenMetrics();
    m.horzRes = pixelsX;
    m.vertRes = pixelsY;
    m.horzSizeUm = himetricX * 10;
    m.vertSizeUm = himetricY * 10;
    // Rounding can reach zero for tiny sizes: 40 units are 0.4 mm. The floor of 1 keeps callers
    // that divide by the size or the resolution from dividing by zero.
    m.horzSizeMm = std::max(1, int(std::lround(himetricX / 100.0)));
    m.vertSizeMm = std::max(1, int(std::lround(himetricY / 100.0)));
    m.logPixelsX = std::max(1, int(std::lround(pixelsX * 2540.0 / himetricX)));
    m.logPixelsY = std::max(1, int(std::lround(pixelsY * 2540.0 / himetricY)));
    return handleOf<HDC>(newDc(Dc::Type::Info, m));
}

// A null result has two meanings: the handle did not resolve, or no procedure was set before.
PRINTIDLEPROC SetPrinterIdleProc(HDC printer, PRINTIDLEPROC idle)
{
    Dc* dc = dcOf(printer);
    if (!dc)
        return nullptr;
    PRINTIDLEPROC before = dc->idle;
    dc->idle = idle;
    return before;
}

BOOL DeleteDC(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    destroyDc(dc);
    return TRUE;
}

// Each call makes a new context that the caller must give back. Without a window it is only an
// information context on the screen's metrics; with one, the window is remembered so that
// ReleaseDC can report what was drawn.
HDC GetDC(HWND hwnd)
{
    if (!hwnd)
        return handleOf<HDC>(newDc(Dc::Type::Info, screenMetrics()));
    Dc* dc = newDc(Dc::Type::Window, screenMetrics());
    dc->hwnd = hwnd;
    return handleOf<HDC>(dc);
}

HDC GetWindowDC(HWND hwnd)
{
    return GetDC(hwnd);
}

int ReleaseDC(HWND, HDC hdc)
{
    Dc* dc = dcOf(hdc);
    // Memory and device contexts are refused here and stay alive; DeleteDC is the call that ends
    // them.
    if (!dc || dc->type == Dc::Type::Memory || dc->type == Dc::Type::Device)
        return 0;
    // The window and the dirty area are copied out first, because destroyDc deletes the context.
    // The window is told only afterwards, and only if something was marked dirty.
    HWND hwnd = dc->hwnd;
    QRect dirty = dc->dirty;
    destroyDc(dc);
    if (hwnd && !dirty.isEmpty()) {
        // Turns the inclusive edges of QRect into the exclusive ones of RECT: a dirty area 5 wide
        // starting at 10 has a right() of 14 and is passed on as 10 to 15.
        RECT r { dirty.left(), dirty.top(), dirty.right() + 1, dirty.bottom() + 1 };
        mfc_internal::surfaceChanged(hwnd, &r);
    }
    return 1;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    if (!hwnd || !ps)
        return nullptr;
    Dc* dc = newDc(Dc::Type::Paint, screenMetrics());
    dc->hwnd = hwnd;
    // Clears the whole structure, so rcPaint stays an empty rectangle when there is neither a
    // paint region nor a surface to take bounds from.
    std::memset(ps, 0, sizeof(*ps));
    QRect bounds;
    // A pending paint region becomes the system clip, kept outside the state that SaveDC and
    // RestoreDC handle, so restoring a state cannot lift it. Without such a region no system clip
    // is set, and the bounds are the whole client surface if there is one.
    if (const QRegion* r = mfc_internal::paintRegion(hwnd)) {
        dc->hasSystemClip = true;
        dc->systemClip = *r;
        bounds = r->boundingRect();
    } else if (QImage* img = mfc_internal::clientSurface(hwnd)) {
        bounds = img->rect();
    }
    if (!bounds.isEmpty())
        ps->rcPaint = RECT { bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1 };
    ps->hdc = handleOf<HDC>(dc);
    return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps)
        return FALSE;
    Dc* dc = dcOf(ps->hdc);
    if (!dc || dc->type != Dc::Type::Paint)
        return FALSE;
    QRect dirty = dc->dirty;
    // The window stored by BeginPaint wins over the argument, which serves only when the context
    // has none.
    HWND target = dc->hwnd ? dc->hwnd : hwnd;
    destroyDc(dc);
    if (target && !dirty.isEmpty()) {
        RECT r { dirty.left(), dirty.top(), dirty.right() + 1, dirty.bottom() + 1 };
        mfc_internal::surfaceChanged(target, &r);
    }
    return TRUE;
}

HWND WindowFromDC(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    return dc ? dc->hwnd : nullptr;
}

// ---------------------------------------------------------------- state

int SaveDC(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return 0;
    // The copy goes on the stack with uses of its own, since both it and the current state now
    // refer to the same objects. The returned depth is the level that RestoreDC takes to come back
    // to this state.
    dc->saved.push_back(dc->st);
    useState(dc->st);
    return int(dc->saved.size());
}

// Goes back to a saved state and discards it together with all states saved after it. A level that
// fits no saved state changes nothing.
BOOL RestoreDC(HDC hdc, int level)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    int n = int(dc->saved.size());
    // Positive levels count from 1 at the oldest state, negative ones back from the newest. With
    // three saved, 3 and -1 both give index 2, and -3 gives index 0. Level 0 gives -1 and is
    // refused.
    int index = level < 0 ? n + level : level - 1;
    if (index < 0 || index >= n)
        return FALSE;
    Bitmap* oldBitmap = dc->st.bitmap;
    releaseState(dc->st);
    // The saved entry's uses pass to the current state along with its pointers, so nothing is
    // counted again. That is why the loop below releases only the entries after index, while
    // resize drops the entry itself without releasing it.
    dc->st = dc->saved[index];
    for (int i = index + 1; i < n; ++i)
        releaseState(dc->saved[i]);
    dc->saved.resize(index);
    // The bitmap links live outside DcState and do not come back with it, so they are moved by
    // hand. The old bitmap must be unlinked, or SelectObject would go on refusing it to other
    // contexts.
    if (oldBitmap != dc->st.bitmap) {
        if (oldBitmap && oldBitmap->selectedInto == dc)
            oldBitmap->selectedInto = nullptr;
        if (dc->st.bitmap)
            dc->st.bitmap->selectedInto = dc;
    }
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return 0;
    const Metrics& m = dc->metrics;
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return m.technology;
    case HORZSIZE:
        return m.horzSizeMm;
    case VERTSIZE:
        return m.vertSizeMm;
    case HORZRES:
        return m.horzRes;
    case VERTRES:
        return m.vertRes;
    case BITSPIXEL:
        // A memory context has the depth of its bitmap when that is monochrome, whatever its
        // metrics say. Selecting another bitmap can therefore change this answer.
        return dc->type == Dc::Type::Memory && dc->st.bitmap && dc->st.bitmap->mono ? 1 : m.bitsPixel;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        return -1;
    case NUMFONTS:
        return 0;
    case CURVECAPS:
        return 0xFF;
    case LINECAPS:
        return 0xFE;
    case POLYGONALCAPS:
        return 0xFF;
    case TEXTCAPS:
        return 0x7807;
    case CLIPCAPS:
        return 1;
    case RASTERCAPS:
        return m.rasterCaps;
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        // The diagonal of the two values above: the square root of 36 * 36 + 36 * 36 is about
        // 50.9, rounded to 51.
        return 51;
    case LOGPIXELSX:
        return m.logPixelsX;
    case LOGPIXELSY:
        return m.logPixelsY;
    case SIZEPALETTE:
    case NUMRESERVED:
        return 0;
    case COLORRES:
        return 24;
    case PHYSICALWIDTH:
        return m.physWidth;
    case PHYSICALHEIGHT:
        return m.physHeight;
    case PHYSICALOFFSETX:
        return m.physOffsetX;
    case PHYSICALOFFSETY:
        return m.physOffsetY;
    case SCALINGFACTORX:
    case SCALINGFACTORY:
        return 0;
    case VREFRESH:
        // Only a raster display reports a rate; other technologies give 0.
        return m.technology == DT_RASDISPLAY ? 60 : 0;
    case DESKTOPHORZRES:
        return m.horzRes;
    case DESKTOPVERTRES:
        return m.vertRes;
    case BLTALIGNMENT:
        return 0;
    }
    return 0;
}

// ---------------------------------------------------------------- selection

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    // Picks the slot by the object's own kind, so the caller need not name it. The result is the
    // object that was there before, which callers keep to put back later. Palettes fall through to
    // null here and go through SelectPalette instead.
    Dc* dc = dcOf(hdc);
    Object* obj = lookup(h);
    if (!dc || !obj)
        return nullptr;
    auto swap = [](auto*& slot, auto* next) -> HGDIOBJ {
        auto* prev = slot;
        // The new object is counted before the old one is dropped. When both are the same object,
        // its count thus never dips to zero in between.
        addUse(next);
        slot = next;
        HGDIOBJ result = prev;
        dropUse(prev);
        return result;
    };
    switch (obj->kind) {
    case Kind::Pen:
        return swap(dc->st.pen, static_cast<Pen*>(obj));
    case Kind::Brush:
        return swap(dc->st.brush, static_cast<Brush*>(obj));
    case Kind::Font:
        return swap(dc->st.font, static_cast<Font*>(obj));
    case Kind::Bitmap: {
        auto* bmp = static_cast<Bitmap*>(obj);
        if (dc->type != Dc::Type::Memory)
            return nullptr;
        // The default bitmap is exempt because newDc puts it into every memory context, so its
        // link often names another one. Selecting a bitmap again into the context that already
        // holds it is allowed.
        if (bmp->selectedInto && bmp->selectedInto != dc && bmp != defaultBitmap())
            return nullptr; // a bitmap lives in one memory DC at a time
        // The old link is cleared before the new one is set. In the other order, selecting the
        // bitmap already in place would wipe its own link and let a second context take it.
        Bitmap* prev = dc->st.bitmap;
        if (prev && prev->selectedInto == dc)
            prev->selectedInto = nullptr;
        bmp->selectedInto = dc;
        return swap(dc->st.bitmap, bmp);
    }
    case Kind::Region:
        // A region goes into the clip by value and fills no slot, so there is no earlier object to
        // hand back. The complexity code from SelectClipRgn is returned in the handle's place.
        return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(hdc, reinterpret_cast<HRGN>(h))));
    default:
        return nullptr;
    }
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL)
{
    Dc* dc = dcOf(hdc);
    auto* p = lookupAs<Palette>(pal, Kind::Palette);
    if (!dc || !p)
        return nullptr;
    Palette* prev = dc->st.palette;
    // Same order as in SelectObject: the new palette is counted first, so selecting the current
    // one again is harmless to its count.
    addUse(p);
    dc->st.palette = p;
    dropUse(prev);
    return handleOf<HPALETTE>(prev);
}

// Nothing is mapped, so a live context reports 0 changed entries; GDI_ERROR marks a handle that
// does not resolve.
UINT RealizePalette(HDC hdc)
{
    return dcOf(hdc) ? 0 : GDI_ERROR;
}

// Hands out what the slot holds without adding a use, so the handle does not keep the object
// selected or alive by itself.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->st.pen;
    case OBJ_BRUSH:
        return dc->st.brush;
    case OBJ_FONT:
        return dc->st.font;
    case OBJ_PAL:
        return dc->st.palette;
    case OBJ_BITMAP:
        return dc->st.bitmap;
    }
    return nullptr;
}

// ---------------------------------------------------------------- attributes

#define DC_ATTRIBUTE(setter, getter, type, field, fail)                                                      \
    type setter(HDC hdc, type value)                                                                         \
    {                                                                                                        \
        Dc* dc = dcOf(hdc);                                                                                  \
        if (!dc)                                                                                             \
            return fail;                                                                                     \
        type prev = dc->st.field;                                                                            \
        dc->st.field = value;                                                                                \
        return prev;                                                                                         \
    }                                                                                                        \
    type getter(HDC hdc)                                                                                     \
    {                                                                                                        \
        Dc* dc = dcOf(hdc);                                                                                  \
        return dc ? dc->st.field : fail;                                                                     \
    }

// Each line makes a setter that returns the previous value and a matching getter. Unlike the modes
// below, values are stored unchecked. The failure value differs by type because 0 is an ordinary
// value here: black as a colour, or no extra spacing between characters.
DC_ATTRIBUTE(SetTextColor, GetTextColor, COLORREF, textColor, CLR_INVALID)
DC_ATTRIBUTE(SetBkColor, GetBkColor, COLORREF, bkColor, CLR_INVALID)
DC_ATTRIBUTE(SetTextAlign, GetTextAlign, UINT, textAlign, GDI_ERROR)
DC_ATTRIBUTE(SetTextCharacterExtra, GetTextCharacterExtra, int, charExtra, int(0x80000000))
#undef DC_ATTRIBUTE

// Modes: a value outside the mode's range is refused with 0, like a missing context.
#define DC_MODE(setter, getter, field, valid)                                                                \
    int setter(HDC hdc, int mode)                                                                            \
    {                                                                                                        \
        Dc* dc = dcOf(hdc);                                                                                  \
        if (!dc || !(valid))                                                                                 \
            return 0;                                                                                        \
        int prev = dc->st.field;                                                                             \
        dc->st.field = mode;                                                                                 \
        return prev;                                                                                         \
    }                                                                                                        \
    int getter(HDC hdc)                                                                                      \
    {                                                                                                        \
        Dc* dc = dcOf(hdc);                                                                                  \
        return dc ? dc->st.field : 0;                                                                        \
    }

DC_MODE(SetBkMode, GetBkMode, bkMode, mode == OPAQUE || mode == TRANSPARENT)
DC_MODE(SetROP2, GetROP2, rop2, mode >= R2_BLACK && mode <= R2_WHITE)
DC_MODE(SetPolyFillMode, GetPolyFillMode, polyFillMode, mode == ALTERNATE || mode == WINDING)
DC_MODE(SetStretchBltMode, GetStretchBltMode, stretchMode, mode >= BLACKONWHITE && mode <= HALFTONE)
DC_MODE(SetArcDirection, GetArcDirection, arcDirection, mode == AD_CLOCKWISE || mode == AD_COUNTERCLOCKWISE)
#undef DC_MODE

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return setDcPoint(hdc, &DcState::brushOrg, x, y, old, false);
}
BOOL GetBrushOrgEx(HDC hdc, LPPOINT out)
{
    return getDcPoint(hdc, &DcState::brushOrg, out);
}

// The colour is part of DcState, so SaveDC and RestoreDC carry it. It is stored whichever brush is
// selected at the time.
COLORREF SetDCBrushColor(HDC hdc, COLORREF color)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF prev = dc->st.dcBrushColor;
    dc->st.dcBrushColor = color;
    return prev;
}
COLORREF SetDCPenColor(HDC hdc, COLORREF color)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF prev = dc->st.dcPenColor;
    dc->st.dcPenColor = color;
    return prev;
}

COLORREF GetNearestColor(HDC hdc, COLORREF color)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    QRgb c = rgbOf(plainColor(color));
    // With a monochrome bitmap selected, the colour is first reduced by monoOf, so the answer can
    // change once another bitmap is selected. In other contexts the plain colour comes back
    // without a search for a nearest match.
    if (dc->type == Dc::Type::Memory && dc->st.bitmap && dc->st.bitmap->mono)
        c = monoOf(c);
    return colorrefOf(c);
}
