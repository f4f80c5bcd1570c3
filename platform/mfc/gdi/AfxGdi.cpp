// The class library's drawing classes.
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/GdiBridge.h"
#include "platform/mfc/gdi/GdiTesting.h"
#include "platform/mfc/gdi/internal/Objects.h"
#include "platform/mfc/internal/Resources_p.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace
{

// Wrappers handed out by FromHandle, per thread, until DeleteTempMap.
struct TempMaps {
    struct Entry {
        CGdiObject* wrapper;
        // The kind of object the handle named when the wrapper was made; FromHandle compares it to
        // notice a handle value that has since been reused.
        DWORD type;
    };
    std::unordered_map<HGDIOBJ, Entry> objects;
    std::unordered_map<HDC, CDC*> dcs;
    // Wrappers whose handle value now names another kind of object. Callers may still hold
    // pointers to them, so they live until clearObjects.
    std::vector<CGdiObject*> retired;

    void clearObjects()
    {
        for (auto& [h, e] : objects) {
            // The wrapper does not own the handle. Its destructor calls DeleteObject, so without
            // this reset clearing the map would destroy objects still in use elsewhere.
            e.wrapper->m_hObject = nullptr;
            delete e.wrapper;
        }
        objects.clear();
        for (CGdiObject* w : retired) {
            w->m_hObject = nullptr;
            delete w;
        }
        retired.clear();
    }
    void clearDcs()
    {
        for (auto& [h, dc] : dcs) {
            // Same as for objects: ~CDC deletes whatever m_hDC still holds, and a temporary
            // wrapper must leave the DC alone.
            dc->m_hDC = nullptr;
            dc->m_hAttribDC = nullptr;
            delete dc;
        }
        dcs.clear();
    }
    ~TempMaps()
    {
        clearObjects();
        clearDcs();
    }
};

TempMaps& tempMaps()
{
    thread_local TempMaps maps;
    return maps;
}

CGdiObject* newWrapper(DWORD type)
{
    switch (type) {
    case OBJ_PEN:
        return new CPen;
    case OBJ_BRUSH:
        return new CBrush;
    case OBJ_FONT:
        return new CFont;
    case OBJ_BITMAP:
        return new CBitmap;
    case OBJ_REGION:
        return new CRgn;
    case OBJ_PAL:
        return new CPalette;
    }
    // Other kinds still get a plain wrapper, so FromHandle answers non-null for each live object.
    return new CGdiObject;
}

// A null pointer means the built-in lookup, findResourceBytes.
std::atomic<mfc_internal::ResourceFinder> gFinder { nullptr };

bool isPrinterDc(HDC h)
{
    gdi::Dc* dc = gdi::dcOf(h);
    return dc && dc->type == gdi::Dc::Type::Device && dc->metrics.technology == DT_RASPRINTER;
}

} // namespace

// ---------------------------------------------------------------- CGdiObject

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

// Returns a shared, non-owning wrapper: repeated calls for the same live handle on one thread give
// the same pointer. It is valid only until DeleteTempMap or the thread's end, so callers must
// neither delete nor store it.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    // Asked before the map is searched, so a handle that is no longer live gives null even when a
    // wrapper for it is still cached.
    DWORD type = ::GetObjectType(h);
    if (!type)
        return nullptr;
    TempMaps& maps = tempMaps();
    auto it = maps.objects.find(h);
    if (it != maps.objects.end()) {
        if (it->second.type == type)
            return it->second.wrapper;
        // The handle was freed and its address reused by an object of another kind.
        maps.retired.push_back(it->second.wrapper);
        maps.objects.erase(it);
    }
    CGdiObject* w = newWrapper(type);
    w->m_hObject = h;
    maps.objects.emplace(h, TempMaps::Entry { w, type });
    return w;
}

void CGdiObject::DeleteTempMap()
{
    tempMaps().clearObjects();
}

BOOL CGdiObject::Attach(HGDIOBJ h)
{
    if (!h)
        return FALSE;
    // Taking a new handle destroys the old one. Attaching the handle already held must not, or the
    // wrapper would keep a dead handle.
    if (m_hObject && m_hObject != h)
        DeleteObject();
    m_hObject = h;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach empties the member first, so the wrapper ends up empty even if the deletion fails,
    // and a second call returns FALSE.
    return ::DeleteObject(Detach());
}

// ---------------------------------------------------------------- pens, brushes, fonts, bitmaps

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    // Attach refuses a null handle, so a failed creation comes back as FALSE; the other creators
    // here rely on this too.
    return bitmap && Attach(::CreatePatternBrush(*bitmap));
}

BOOL CFont::CreatePointFont(int pointSize, LPCTSTR face, CDC* dc)
{
    LOGFONT lf {};
    lf.lfCharSet = DEFAULT_CHARSET;
    // Still in tenths of a point here (120 is 12 points); CreatePointFontIndirect turns it into
    // logical units.
    lf.lfHeight = pointSize;
    // At most LF_FACESIZE - 1 characters are copied into the zeroed struct, so a long name is cut
    // but stays terminated.
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC* dc)
{
    if (!lf)
        return FALSE;
    HDC h = dc ? (dc->m_hAttribDC ? dc->m_hAttribDC : dc->m_hDC) : ::GetDC(nullptr);
    LOGFONT copy = *lf;
    // Tenths of a point -> device pixels -> logical units.
    POINT pt { 0, int(gdi::mulDiv(::GetDeviceCaps(h, LOGPIXELSY), copy.lfHeight, 720)) };
    // The origin is converted as well and subtracted below, so shifted window or viewport origins
    // do not change the height.
    POINT org { 0, 0 };
    ::DPtoLP(h, &pt, 1);
    ::DPtoLP(h, &org, 1);
    // 120 tenths at 96 dpi give 96 * 120 / 720 = 16 pixels, hence -16 in MM_TEXT. The negative
    // sign asks for character height rather than cell height, whichever way the y axis runs.
    copy.lfHeight = -std::abs(pt.y - org.y);
    if (!dc)
        ::ReleaseDC(nullptr, h);
    return CreateFontIndirect(&copy);
}

BOOL CBitmap::LoadBitmap(LPCTSTR name)
{
    const void* data = nullptr;
    size_t size = 0;
    if (!mfc_internal::findResource(2, name, &data, &size))
        return FALSE;
    return Attach(mfc_internal::bitmapFromDib(data, size));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int cx, int cy)
{
    return dc && Attach(::CreateCompatibleBitmap(dc->m_hDC, cx, cy));
}

// ---------------------------------------------------------------- CDC

CDC::~CDC()
{
    // Derived window DCs release and detach in their own destructors, which run first, so this
    // deletes only DCs that are still owned.
    if (m_hDC)
        ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC h)
{
    if (!h || !gdi::dcOf(h))
        return nullptr;
    TempMaps& maps = tempMaps();
    auto it = maps.dcs.find(h);
    if (it != maps.dcs.end())
        return it->second;
    auto* dc = new CDC;
    dc->m_hDC = dc->m_hAttribDC = h;
    dc->m_bPrinting = isPrinterDc(h);
    maps.dcs.emplace(h, dc);
    return dc;
}

void CDC::DeleteTempMap()
{
    tempMaps().clearDcs();
}

BOOL CDC::Attach(HDC h)
{
    if (!h)
        return FALSE;
    if (m_hDC && m_hDC != h)
        DeleteDC();
    m_hDC = m_hAttribDC = h;
    m_bPrinting = isPrinterDc(h);
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

// Scales by the ratio of extents alone: a size has no position, so origins play no part. Absolute
// extents keep the sign of the input under a flipped axis. With window extent 100 and viewport
// extent 200, 50 pixels become 25 units.
void CDC::DPtoLP(LPSIZE size) const
{
    SIZE w { 1, 1 }, v { 1, 1 };
    ::GetWindowExtEx(m_hDC, &w);
    ::GetViewportExtEx(m_hDC, &v);
    size->cx = LONG(gdi::mulDiv(size->cx, std::abs(w.cx), std::abs(v.cx)));
    size->cy = LONG(gdi::mulDiv(size->cy, std::abs(w.cy), std::abs(v.cy)));
}

void CDC::LPtoDP(LPSIZE size) const
{
    SIZE w { 1, 1 }, v { 1, 1 };
    ::GetWindowExtEx(m_hDC, &w);
    ::GetViewportExtEx(m_hDC, &v);
    size->cx = LONG(gdi::mulDiv(size->cx, std::abs(v.cx), std::abs(w.cx)));
    size->cy = LONG(gdi::mulDiv(size->cy, std::abs(v.cy), std::abs(w.cy)));
}

namespace
{
const int kHimetricInch = 2540;
// True for the modes with a fixed physical unit, which lie between MM_TEXT and MM_ISOTROPIC.
bool constrained(int mode)
{
    return mode != MM_TEXT && mode < MM_ISOTROPIC;
}
} // namespace

void CDC::HIMETRICtoDP(LPSIZE size) const
{
    int mode = GetMapMode();
    // In a fixed-unit mode the DC is switched to MM_HIMETRIC for a moment so that LPtoDP reads its
    // extents, then switched back. Otherwise the resolution decides: 2540 units at 96 dpi give 96
    // pixels.
    if (constrained(mode)) {
        ::SetMapMode(m_hDC, MM_HIMETRIC);
        LPtoDP(size);
        ::SetMapMode(m_hDC, mode);
    } else {
        size->cx = LONG(gdi::mulDiv(size->cx, GetDeviceCaps(LOGPIXELSX), kHimetricInch));
        size->cy = LONG(gdi::mulDiv(size->cy, GetDeviceCaps(LOGPIXELSY), kHimetricInch));
    }
}

void CDC::DPtoHIMETRIC(LPSIZE size) const
{
    int mode = GetMapMode();
    if (constrained(mode)) {
        ::SetMapMode(m_hDC, MM_HIMETRIC);
        DPtoLP(size);
        ::SetMapMode(m_hDC, mode);
    } else {
        size->cx = LONG(gdi::mulDiv(size->cx, kHimetricInch, GetDeviceCaps(LOGPIXELSX)));
        size->cy = LONG(gdi::mulDiv(size->cy, kHimetricInch, GetDeviceCaps(LOGPIXELSY)));
    }
}

// Goes through whole device pixels, so detail finer than a pixel is lost and a round trip with
// HIMETRICtoLP need not be exact.
void CDC::LPtoHIMETRIC(LPSIZE size) const
{
    LPtoDP(size);
    DPtoHIMETRIC(size);
}

void CDC::HIMETRICtoLP(LPSIZE size) const
{
    HIMETRICtoDP(size);
    DPtoLP(size);
}

// An opaque text call with no text fills the rectangle with the background colour. The DC keeps
// that background colour afterwards.
void CDC::FillSolidRect(LPCRECT rc, COLORREF color)
{
    ::SetBkColor(m_hDC, color);
    ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, rc, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    RECT r { x, y, x + cx, y + cy };
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT rc, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    // Negative extents reach back from the far edge: for x = 0 and cx = 10 this covers column 9.
    // The top and left lines stop one short, so the top-right and bottom-left corners take the
    // bottomRight colour.
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

CBrush* CDC::GetHalftoneBrush()
{
    // Made on first use and shared by all callers for the life of the program; callers must not
    // delete it.
    static CBrush* brush = [] {
        // 8 x 8 checkerboard, one bit per pixel, rows padded to 16 bits.
        WORD bits[8];
        for (int i = 0; i < 8; ++i)
            bits[i] = WORD((i & 1) ? 0xAAAA : 0x5555);
        auto* b = new CBrush;
        HBITMAP bmp = ::CreateBitmap(8, 8, 1, 1, bits);
        // The brush does not need the bitmap once created, so the bitmap can be deleted straight
        // after.
        b->Attach(::CreatePatternBrush(bmp));
        ::DeleteObject(bmp);
        return b;
    }();
    return brush;
}

// Frames are drawn by inversion, so drawing one again with the same brush erases it. Callers pass
// the previous rectangle and size as `last` to remove it, or null on the first call.
void CDC::DrawDragRect(LPCRECT rc, SIZE size, LPCRECT last, SIZE sizeLast, CBrush* brush, CBrush* brushLast)
{
    gdi::Dc* dc = gdi::dcOf(m_hDC);
    if (!dc || !rc)
        return;
    auto frame = [&](LPCRECT r, SIZE s) {
        QRect outer = gdi::deviceRect(dc, r->left, r->top, r->right, r->bottom);
        QRect inner = outer.adjusted(s.cx, s.cy, -s.cx, -s.cy);
        QRegion f(outer);
        // A border thicker than half the rectangle leaves no inside, and the frame is then the
        // whole rectangle.
        if (inner.isValid())
            f -= QRegion(inner);
        return f;
    };
    CBrush* halftone = GetHalftoneBrush();
    CBrush* now = brush ? brush : halftone;
    // A missing old brush means the current one, not the halftone, so such calls take the
    // single-step path below.
    CBrush* before = brushLast ? brushLast : now;
    auto brushOf = [](CBrush* b) { return gdi::lookupAs<gdi::Brush>(b->m_hObject, gdi::Kind::Brush); };
    QRegion fresh = frame(rc, size);
    // With one brush, only the difference of the two frames is inverted: the old parts vanish, the
    // new appear, and the overlap is left untouched, which avoids flicker. Different brushes need
    // a full erase and a full draw.
    if (last && before == now) {
        gdi::fillRegion(dc, fresh ^ frame(last, sizeLast), brushOf(now), PATINVERT);
        return;
    }
    if (last)
        gdi::fillRegion(dc, frame(last, sizeLast), brushOf(before), PATINVERT);
    gdi::fillRegion(dc, fresh, brushOf(now), PATINVERT);
}

BOOL CDC::TextOut(int x, int y, LPCTSTR text)
{
    return TextOut(x, y, text, text ? int(std::strlen(text)) : 0);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rc, LPCTSTR text, LPINT dx)
{
    return ExtTextOut(x, y, options, rc, text, text ? UINT(std::strlen(text)) : 0, dx);
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const
{
    // Measured on the attribute DC when there is one, since that is where the font metrics are to
    // come from.
    SIZE s { 0, 0 };
    ::GetTextExtentPoint32(m_hAttribDC ? m_hAttribDC : m_hDC, text, count, &s);
    return s;
}

CSize CDC::GetTextExtent(LPCTSTR text) const
{
    return GetTextExtent(text, text ? int(std::strlen(text)) : 0);
}

int CDC::StartDoc(LPCTSTR docName)
{
    DOCINFO di {};
    di.cbSize = sizeof(di);
    di.lpszDocName = docName;
    return StartDoc(&di);
}

// ---------------------------------------------------------------- window DCs

CPaintDC::CPaintDC(HWND hwnd)
    : m_hWnd(hwnd)
{
    if (hwnd)
        Attach(::BeginPaint(hwnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    if (m_hDC) {
        ::EndPaint(m_hWnd, &m_ps);
        // EndPaint has already given the DC back; without this ~CDC would delete it as well.
        Detach();
    }
}

CClientDC::CClientDC(HWND hwnd)
    : m_hWnd(hwnd)
{
    // A null window gives the DC of the whole screen, and the destructor passes the same null to
    // ReleaseDC.
    Attach(::GetDC(hwnd));
}

CClientDC::~CClientDC()
{
    // Detach runs as the argument is evaluated, so the base destructor finds no handle left to
    // delete.
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(HWND hwnd)
    : m_hWnd(hwnd)
{
    Attach(::GetWindowDC(hwnd));
}

CWindowDC::~CWindowDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

// ---------------------------------------------------------------- bridge

namespace mfc_internal
{

void setResourceFinder(ResourceFinder finder)
{
    gFinder.store(finder);
}

bool findResource(int type, LPCSTR name, const void** data, size_t* size)
{
    if (!data || !size)
        return false;
    // Loaded once, so the null test and the call use the same pointer even if another thread sets
    // a new finder in between.
    ResourceFinder f = gFinder.load();
    return f ? f(type, name, data, size) : findResourceBytes(type, name, data, size);
}

} // namespace mfc_internal
