// Device contexts: creation, state, selection, attributes, mapping modes and clipping.
#include "platform/mfc/WindowSurface.h"
#include "platform/mfc/gdi/internal/Objects.h"

#include <QPageLayout>
#include <QPrinter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using namespace gdi;

namespace
{

const QRect kHuge(-(1 << 27), -(1 << 27), 1 << 28, 1 << 28);

int complexity(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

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
    if (dc->st.bitmap && dc->st.bitmap->selectedInto == dc)
        dc->st.bitmap->selectedInto = nullptr;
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

Metrics printerMetrics(QPrinter* printer)
{
    Metrics m;
    int res = printer->resolution();
    if (res <= 0)
        res = 300;
    QPageLayout layout = printer->pageLayout();
    QRect full = layout.fullRectPixels(res);
    QRect paint = layout.paintRectPixels(res);
    m.horzRes = paint.width();
    m.vertRes = paint.height();
    m.logPixelsX = m.logPixelsY = res;
    m.horzSizeMm = int(std::lround(paint.width() * 25.4 / res));
    m.vertSizeMm = int(std::lround(paint.height() * 25.4 / res));
    m.horzSizeUm = int(std::lround(paint.width() * 25400.0 / res));
    m.vertSizeUm = int(std::lround(paint.height() * 25400.0 / res));
    m.physWidth = full.width();
    m.physHeight = full.height();
    m.physOffsetX = paint.left();
    m.physOffsetY = paint.top();
    m.bitsPixel = 24;
    m.technology = DT_RASPRINTER;
    m.rasterCaps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT
        | RC_STRETCHDIB | RC_SCALING;
    return m;
}

// The ratio of a viewport extent to its window extent, in millimetres per logical unit.
void fixIsotropic(Dc* dc)
{
    DcState& s = dc->st;
    if (s.mapMode != MM_ISOTROPIC)
        return;
    const Metrics& m = dc->metrics;
    const double wMm = m.horzSizeUm > 0 ? m.horzSizeUm / 1000.0 : m.horzSizeMm;
    const double hMm = m.vertSizeUm > 0 ? m.vertSizeUm / 1000.0 : m.vertSizeMm;
    double xdim = std::fabs(double(s.viewportExt.cx) * wMm / std::max(1, m.horzRes) / s.windowExt.cx);
    double ydim = std::fabs(double(s.viewportExt.cy) * hMm / std::max(1, m.vertRes) / s.windowExt.cy);
    if (xdim == ydim || xdim == 0 || ydim == 0)
        return;
    if (xdim > ydim) {
        long v = std::lround(s.viewportExt.cx * (ydim / xdim));
        s.viewportExt.cx = LONG(v ? v : (s.viewportExt.cx < 0 ? -1 : 1));
    } else {
        long v = std::lround(s.viewportExt.cy * (xdim / ydim));
        s.viewportExt.cy = LONG(v ? v : (s.viewportExt.cy < 0 ? -1 : 1));
    }
}

} // namespace

// ---------------------------------------------------------------- creation

HDC CreateCompatibleDC(HDC hdc)
{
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

BOOL DeleteDC(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    destroyDc(dc);
    return TRUE;
}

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
    if (!dc || dc->type == Dc::Type::Memory || dc->type == Dc::Type::Device)
        return 0;
    HWND hwnd = dc->hwnd;
    QRect dirty = dc->dirty;
    destroyDc(dc);
    if (hwnd && !dirty.isEmpty()) {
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
    std::memset(ps, 0, sizeof(*ps));
    QRect bounds;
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

namespace mfc_internal
{

HDC createPrinterDC(QPrinter* printer)
{
    if (!printer)
        return nullptr;
    Dc* dc = newDc(Dc::Type::Device, printerMetrics(printer));
    dc->printer = printer;
    dc->device = printer;
    return handleOf<HDC>(dc);
}

HDC createPaintDeviceDC(QPaintDevice* device, const DeviceMetrics& dm)
{
    if (!device)
        return nullptr;
    Metrics m;
    m.horzRes = dm.widthPixels > 0 ? dm.widthPixels : device->width();
    m.vertRes = dm.heightPixels > 0 ? dm.heightPixels : device->height();
    m.logPixelsX = dm.pixelsPerInchX > 0 ? dm.pixelsPerInchX : 96;
    m.logPixelsY = dm.pixelsPerInchY > 0 ? dm.pixelsPerInchY : 96;
    m.horzSizeMm = dm.widthMm > 0 ? dm.widthMm : int(std::lround(m.horzRes * 25.4 / m.logPixelsX));
    m.vertSizeMm = dm.heightMm > 0 ? dm.heightMm : int(std::lround(m.vertRes * 25.4 / m.logPixelsY));
    if (dm.widthMm <= 0)
        m.horzSizeUm = int(std::lround(m.horzRes * 25400.0 / m.logPixelsX));
    if (dm.heightMm <= 0)
        m.vertSizeUm = int(std::lround(m.vertRes * 25400.0 / m.logPixelsY));
    m.physWidth = dm.physicalWidth > 0 ? dm.physicalWidth : m.horzRes;
    m.physHeight = dm.physicalHeight > 0 ? dm.physicalHeight : m.vertRes;
    m.physOffsetX = dm.offsetX;
    m.physOffsetY = dm.offsetY;
    m.technology = dm.printer ? DT_RASPRINTER : DT_RASDISPLAY;
    m.rasterCaps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT
        | RC_STRETCHDIB | RC_SCALING;
    Dc* dc = newDc(Dc::Type::Device, m);
    dc->device = device;
    dc->painter = std::make_unique<QPainter>();
    if (!dc->painter->begin(device)) {
        destroyDc(dc);
        return nullptr;
    }
    dc->pageOpen = true;
    // Printing is what IsPrinting reports; a plain device answers as a display.
    return handleOf<HDC>(dc);
}

} // namespace mfc_internal

// ---------------------------------------------------------------- printing

int StartDoc(HDC hdc, const DOCINFO* di)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->printer || (dc->painter && dc->painter->isActive()))
        return SP_ERROR;
    if (di && di->lpszDocName)
        dc->printer->setDocName(QString::fromUtf8(di->lpszDocName));
    if (di && di->lpszOutput && *di->lpszOutput)
        dc->printer->setOutputFileName(QString::fromUtf8(di->lpszOutput));
    dc->painter = std::make_unique<QPainter>();
    if (!dc->painter->begin(dc->printer)) {
        dc->painter.reset();
        return SP_ERROR;
    }
    dc->pagesDone = 0;
    dc->pageOpen = false;
    return 1;
}

int StartPage(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->painter || !dc->painter->isActive())
        return SP_ERROR;
    if (dc->pagesDone > 0 && dc->printer && !dc->printer->newPage())
        return SP_ERROR;
    dc->pageOpen = true;
    return 1;
}

int EndPage(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->painter || !dc->painter->isActive())
        return SP_ERROR;
    dc->pageOpen = false;
    ++dc->pagesDone;
    return 1;
}

int EndDoc(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->painter || !dc->painter->isActive())
        return SP_ERROR;
    bool ok = dc->painter->end();
    return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->painter || !dc->painter->isActive())
        return SP_ERROR;
    if (dc->printer)
        dc->printer->abort();
    dc->painter->end();
    return 1;
}

// ---------------------------------------------------------------- state

int SaveDC(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->st);
    useState(dc->st);
    return int(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    int n = int(dc->saved.size());
    int index = level < 0 ? n + level : level - 1;
    if (index < 0 || index >= n)
        return FALSE;
    Bitmap* oldBitmap = dc->st.bitmap;
    releaseState(dc->st);
    dc->st = dc->saved[index];
    for (int i = index + 1; i < n; ++i)
        releaseState(dc->saved[i]);
    dc->saved.resize(index);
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
    Dc* dc = dcOf(hdc);
    Object* obj = lookup(h);
    if (!dc || !obj)
        return nullptr;
    auto swap = [](auto*& slot, auto* next) -> HGDIOBJ {
        auto* prev = slot;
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
        if (bmp->selectedInto && bmp->selectedInto != dc && bmp != defaultBitmap())
            return nullptr; // a bitmap lives in one memory DC at a time
        Bitmap* prev = dc->st.bitmap;
        if (prev && prev->selectedInto == dc)
            prev->selectedInto = nullptr;
        bmp->selectedInto = dc;
        return swap(dc->st.bitmap, bmp);
    }
    case Kind::Region:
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
    addUse(p);
    dc->st.palette = p;
    dropUse(prev);
    return handleOf<HPALETTE>(prev);
}

UINT RealizePalette(HDC hdc)
{
    return dcOf(hdc) ? 0 : GDI_ERROR;
}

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
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->st.brushOrg;
    dc->st.brushOrg = POINT { x, y };
    return TRUE;
}
BOOL GetBrushOrgEx(HDC hdc, LPPOINT out)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->st.brushOrg;
    return TRUE;
}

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
    if (dc->type == Dc::Type::Memory && dc->st.bitmap && dc->st.bitmap->mono)
        c = monoOf(c);
    return colorrefOf(c);
}

// ---------------------------------------------------------------- mapping

int SetMapMode(HDC hdc, int mode)
{
    Dc* dc = dcOf(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    int prev = dc->st.mapMode;
    setMapModeExtents(dc, mode);
    return prev;
}
int GetMapMode(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    return dc ? dc->st.mapMode : 0;
}

static BOOL setPoint(HDC hdc, POINT DcState::*field, int x, int y, LPPOINT old, bool offset)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    POINT& p = dc->st.*field;
    if (old)
        *old = p;
    if (offset) {
        p.x += x;
        p.y += y;
    } else {
        p = POINT { x, y };
    }
    return TRUE;
}

static BOOL getPoint(HDC hdc, POINT DcState::*field, LPPOINT out)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->st.*field;
    return TRUE;
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return setPoint(hdc, &DcState::windowOrg, x, y, old, false);
}
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return setPoint(hdc, &DcState::windowOrg, x, y, old, true);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT out)
{
    return getPoint(hdc, &DcState::windowOrg, out);
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return setPoint(hdc, &DcState::viewportOrg, x, y, old, false);
}
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return setPoint(hdc, &DcState::viewportOrg, x, y, old, true);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT out)
{
    return getPoint(hdc, &DcState::viewportOrg, out);
}

static BOOL setExtent(HDC hdc, bool window, int x, int y, LPSIZE old)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    SIZE& e = window ? dc->st.windowExt : dc->st.viewportExt;
    if (old)
        *old = e;
    if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC)
        return TRUE; // fixed modes ignore extents
    if (x == 0 || y == 0)
        return FALSE;
    e = SIZE { x, y };
    fixIsotropic(dc);
    return TRUE;
}

BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old)
{
    return setExtent(hdc, true, x, y, old);
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old)
{
    return setExtent(hdc, false, x, y, old);
}
BOOL GetWindowExtEx(HDC hdc, LPSIZE out)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->st.windowExt;
    return TRUE;
}
BOOL GetViewportExtEx(HDC hdc, LPSIZE out)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->st.viewportExt;
    return TRUE;
}

static BOOL scaleExtent(HDC hdc, bool window, int xNum, int xDenom, int yNum, int yDenom, LPSIZE old)
{
    Dc* dc = dcOf(hdc);
    if (!dc || xDenom == 0 || yDenom == 0)
        return FALSE;
    SIZE e = window ? dc->st.windowExt : dc->st.viewportExt;
    if (old)
        *old = e;
    if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC)
        return TRUE;
    return setExtent(
        hdc, window, int(int64_t(e.cx) * xNum / xDenom), int(int64_t(e.cy) * yNum / yDenom), nullptr);
}

BOOL ScaleViewportExtEx(HDC hdc, int xNum, int xDenom, int yNum, int yDenom, LPSIZE old)
{
    return scaleExtent(hdc, false, xNum, xDenom, yNum, yDenom, old);
}
BOOL ScaleWindowExtEx(HDC hdc, int xNum, int xDenom, int yNum, int yDenom, LPSIZE old)
{
    return scaleExtent(hdc, true, xNum, xDenom, yNum, yDenom, old);
}

BOOL LPtoDP(HDC hdc, LPPOINT pts, int count)
{
    Dc* dc = dcOf(hdc);
    if (!dc || (!pts && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        QPoint p = toDevice(dc, pts[i].x, pts[i].y);
        pts[i] = POINT { p.x(), p.y() };
    }
    return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT pts, int count)
{
    Dc* dc = dcOf(hdc);
    if (!dc || (!pts && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        QPoint p = toLogical(dc, pts[i].x, pts[i].y);
        pts[i] = POINT { p.x(), p.y() };
    }
    return TRUE;
}

// ---------------------------------------------------------------- clipping

namespace
{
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
    return complexity(next);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return ERROR;
    dc->st.clip = currentClipOrAll(dc) & logicalToDeviceRect(dc, left, top, right, bottom);
    dc->st.hasClip = true;
    return complexity(dc->st.clip);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return ERROR;
    dc->st.clip = currentClipOrAll(dc) - logicalToDeviceRect(dc, left, top, right, bottom);
    dc->st.hasClip = true;
    return complexity(dc->st.clip);
}

int OffsetClipRgn(HDC hdc, int dx, int dy)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return ERROR;
    if (!dc->st.hasClip)
        return SIMPLEREGION;
    dc->st.clip.translate(int(std::lround(dx * factorX(dc))), int(std::lround(dy * factorY(dc))));
    return complexity(dc->st.clip);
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
    QPoint c = toLogical(dc, b.right() + 1, b.bottom() + 1);
    *out = RECT { a.x(), a.y(), c.x(), c.y() };
    return complexity(clip);
}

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
