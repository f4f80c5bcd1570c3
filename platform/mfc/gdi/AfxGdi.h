/*
 * Wraps Win32 GDI handles in C++ classes whose members mostly forward to the global function of
 * the same name. Drawing objects get their handle through Attach and drop it when destroyed. A CDC
 * takes such an object through SelectObject, draws with it, and returns a wrapper for the object
 * it replaced, which the caller selects back before destroying its own. Wrappers from FromHandle
 * and from the selecting calls are borrowed and short-lived, so they must not be stored or
 * deleted. CDC can carry two handles: drawing goes to m_hDC, while device capabilities and text
 * measurements prefer m_hAttribDC when it is set.
 */
#pragma once
// The class library's drawing classes: CGdiObject and its pens, brushes, fonts, bitmaps,
// regions and palettes, and CDC with its paint, client and window contexts.
//
// Text arguments are LPCTSTR; a CString passes through its conversion to LPCTSTR.
// Window arguments are any window class with GetSafeHwnd() (CWnd and its kin), or an HWND.
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/gdi/WinGdi.h"

#include <utility>

// Declared ahead because CBrush, CFont and CBitmap take pointers to these classes before their
// definitions. Inline bodies above the definitions can pass such pointers on but cannot
// dereference them.
class CDC;
class CBitmap;

// Holds at most one GDI handle. Copying is disabled because two wrappers with the same handle
// would both delete it on destruction. The virtual destructor also makes the class polymorphic,
// which the dynamic_cast in the derived FromHandle functions requires.
class CGdiObject
{
public:
    // Null means the wrapper is empty. It is stored untyped; the derived classes cast it to their
    // own handle type in their conversion operators, so a handle of the wrong kind put here would
    // not be noticed by the compiler.
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    // Deletes the object it holds.
    virtual ~CGdiObject();

    operator HGDIOBJ() const { return m_hObject; }
    // Reads the member directly, so it needs a real object behind the pointer. A null result means
    // an empty wrapper, not a null wrapper pointer.
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    // A wrapper for a handle the caller does not own, valid until DeleteTempMap (the
    // message loop's idle time) on this thread.
    static CGdiObject* FromHandle(HGDIOBJ h);
    // Pointers obtained earlier from FromHandle, SelectObject or the GetCurrent functions dangle
    // after this. Code that needs the object for longer should keep the handle and wrap it again.
    static void DeleteTempMap();

    // The inline Create members pass a fresh handle straight in without testing it, so a failed
    // creation arrives here as null, and the BOOL returned here is what their callers see.
    BOOL Attach(HGDIOBJ h);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // Returns the number of bytes written, 0 on failure. The derived GetLogPen, GetLogBrush,
    // GetLogFont and GetBitmap return this count too, so test it for non-zero rather than
    // comparing it with TRUE.
    int GetObject(int count, LPVOID out) const { return ::GetObject(m_hObject, count, out); }
    UINT GetObjectType() const { return UINT(::GetObjectType(m_hObject)); }
    // A stock object belongs to the system and is shared, unlike the handles made by the other
    // Create members.
    BOOL CreateStockObject(int index) { return Attach(::GetStockObject(index)); }
    BOOL UnrealizeObject() { return ::UnrealizeObject(m_hObject); }
    // Compares handles, not what they describe: two empty wrappers are equal, and two objects with
    // different handles differ even if made from the same parameters.
    bool operator==(const CGdiObject& other) const { return m_hObject == other.m_hObject; }
    bool operator!=(const CGdiObject& other) const { return m_hObject != other.m_hObject; }
};

class CPen : public CGdiObject
{
public:
    CPen() = default;
    // The constructor drops the BOOL of CreatePen. Where a failure has to be handled,
    // default-construct the pen and call CreatePen instead.
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    CPen(int style, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* styles = nullptr)
    {
        CreatePen(style, width, brush, styleCount, styles);
    }
    // The dynamic_cast yields null when the wrapper found for the handle is not a CPen, and also
    // when there is no wrapper. Callers therefore get null rather than a mistyped pointer; the
    // other derived classes follow the same scheme.
    static CPen* FromHandle(HPEN h) { return dynamic_cast<CPen*>(CGdiObject::FromHandle(h)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    // The leading :: is needed throughout these classes: without it the name would resolve to the
    // member itself, not the Win32 function.
    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
    BOOL CreatePen(
        int style, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* styles = nullptr)
    {
        // Makes an extended pen. The styles array holds alternating dash and gap lengths and
        // counts only with PS_USERSTYLE; otherwise the defaults of 0 and null are right.
        return Attach(::ExtCreatePen(DWORD(style), DWORD(width), brush, DWORD(styleCount), styles));
    }
    BOOL CreatePenIndirect(const LOGPEN* lp) { return Attach(::CreatePenIndirect(lp)); }
    int GetLogPen(LOGPEN* out) const { return GetObject(sizeof(LOGPEN), out); }
};

class CBrush : public CGdiObject
{
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    explicit CBrush(CBitmap* bitmap) { CreatePatternBrush(bitmap); }
    static CBrush* FromHandle(HBRUSH h) { return dynamic_cast<CBrush*>(CGdiObject::FromHandle(h)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    BOOL CreateHatchBrush(int hatch, COLORREF color) { return Attach(::CreateHatchBrush(hatch, color)); }
    BOOL CreateBrushIndirect(const LOGBRUSH* lb) { return Attach(::CreateBrushIndirect(lb)); }
    // Cannot be written inline here, since reading the bitmap's handle needs the full definition
    // of CBitmap, which comes later.
    BOOL CreatePatternBrush(CBitmap* bitmap);
    BOOL CreateDIBPatternBrush(const void* packedDib, UINT usage)
    {
        return Attach(::CreateDIBPatternBrushPt(packedDib, usage));
    }
    // Takes the system colour as it is at this moment and makes an ordinary solid brush from it. A
    // later change of the system colours does not reach the brush, so it has to be created again
    // then.
    BOOL CreateSysColorBrush(int index) { return Attach(::CreateSolidBrush(::GetSysColor(index))); }
    int GetLogBrush(LOGBRUSH* out) const { return GetObject(sizeof(LOGBRUSH), out); }
};

class CFont : public CGdiObject
{
public:
    static CFont* FromHandle(HFONT h) { return dynamic_cast<CFont*>(CGdiObject::FromHandle(h)); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    BOOL CreateFontIndirect(const LOGFONT* lf) { return Attach(::CreateFontIndirect(lf)); }
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
        BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
        BYTE pitchAndFamily, LPCTSTR face)
    {
        return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline,
            strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
    }
    // Size in tenths of a point, converted through the DC (the screen when null).
    BOOL CreatePointFont(int pointSize, LPCTSTR face, CDC* dc = nullptr);
    BOOL CreatePointFontIndirect(const LOGFONT* lf, CDC* dc = nullptr);
    int GetLogFont(LOGFONT* out) const { return GetObject(sizeof(LOGFONT), out); }
};

class CBitmap : public CGdiObject
{
public:
    static CBitmap* FromHandle(HBITMAP h) { return dynamic_cast<CBitmap*>(CGdiObject::FromHandle(h)); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    // From the program's bitmap resources (see the resource finder of GdiBridge.h).
    BOOL LoadBitmap(LPCTSTR name);
    // Packs a numeric id into the pointer argument the way MAKEINTRESOURCE does. WORD keeps the
    // low 16 bits only: 100 stays 100, but 0x10064 also becomes 0x64, that is 100.
    BOOL LoadBitmap(UINT id) { return LoadBitmap(reinterpret_cast<LPCTSTR>(uintptr_t(WORD(id)))); }
    BOOL CreateBitmap(int cx, int cy, UINT planes, UINT bitsPerPixel, const void* bits)
    {
        return Attach(::CreateBitmap(cx, cy, planes, bitsPerPixel, bits));
    }
    BOOL CreateBitmapIndirect(const BITMAP* bm) { return Attach(::CreateBitmapIndirect(bm)); }
    BOOL CreateCompatibleBitmap(CDC* dc, int cx, int cy);
    // Discardable is treated as a plain compatible bitmap, so the contents are not subject to a
    // separate discarding rule and the same null and size conditions apply to both calls.
    BOOL CreateDiscardableBitmap(CDC* dc, int cx, int cy) { return CreateCompatibleBitmap(dc, cx, cy); }
    int GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }
    DWORD GetBitmapBits(DWORD count, LPVOID out) const
    {
        return DWORD(::GetBitmapBits(*this, LONG(count), out));
    }
    DWORD SetBitmapBits(DWORD count, const void* bits) { return DWORD(::SetBitmapBits(*this, count, bits)); }
    CSize SetBitmapDimension(int cx, int cy)
    {
        // Starts at zero so that a call that fails without writing it returns 0,0 rather than
        // garbage. The setters below that return an old point or size do the same; 0,0 alone
        // therefore does not prove success.
        SIZE old { 0, 0 };
        ::SetBitmapDimensionEx(*this, cx, cy, &old);
        return old;
    }
    CSize GetBitmapDimension() const
    {
        SIZE s { 0, 0 };
        ::GetBitmapDimensionEx(*this, &s);
        return s;
    }
};

// Regions leave out their right and bottom edges: a rectangle region of 0,0,10,10 contains the
// point 9,9 but not 10,10. The Create members attach a new region, whereas SetRectRgn, CombineRgn,
// CopyRgn and OffsetRgn change one that must already exist.
class CRgn : public CGdiObject
{
public:
    static CRgn* FromHandle(HRGN h) { return dynamic_cast<CRgn*>(CGdiObject::FromHandle(h)); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
    BOOL CreateRectRgnIndirect(LPCRECT rc) { return Attach(::CreateRectRgnIndirect(rc)); }
    BOOL CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
    BOOL CreateEllipticRgnIndirect(LPCRECT rc) { return Attach(::CreateEllipticRgnIndirect(rc)); }
    BOOL CreatePolygonRgn(const POINT* pts, int count, int fillMode)
    {
        return Attach(::CreatePolygonRgn(pts, count, fillMode));
    }
    BOOL CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polygons, int fillMode)
    {
        return Attach(::CreatePolyPolygonRgn(pts, counts, polygons, fillMode));
    }
    BOOL CreateRoundRectRgn(int l, int t, int r, int b, int cw, int ch)
    {
        return Attach(::CreateRoundRectRgn(l, t, r, b, cw, ch));
    }
    // Rebuilds a region from the data GetRegionData delivers. A null xform means no
    // transformation.
    BOOL CreateFromData(const XFORM* xform, int size, const RGNDATA* data)
    {
        return Attach(::ExtCreateRegion(xform, DWORD(size), data));
    }
    void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(*this, l, t, r, b); }
    void SetRectRgn(LPCRECT rc) { ::SetRectRgn(*this, rc->left, rc->top, rc->right, rc->bottom); }
    // The result goes into this region, which must already hold a handle, for example an empty one
    // from CreateRectRgn(0, 0, 0, 0). Returns the kind of region (NULLREGION, SIMPLEREGION,
    // COMPLEXREGION) or ERROR, which is 0; an empty result is not a failure.
    int CombineRgn(CRgn* a, CRgn* b, int mode)
    {
        // The explicit HRGN conversions give both arms of each conditional a common type; a CRgn
        // and nullptr have none.
        return ::CombineRgn(*this, a ? HRGN(*a) : nullptr, b ? HRGN(*b) : nullptr, mode);
    }
    int CopyRgn(CRgn* src) { return ::CombineRgn(*this, src ? HRGN(*src) : nullptr, nullptr, RGN_COPY); }
    // A null other is simply unequal; the && stops before it is dereferenced.
    BOOL EqualRgn(CRgn* other) const { return other && ::EqualRgn(*this, *other); }
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
    int OffsetRgn(POINT pt) { return ::OffsetRgn(*this, pt.x, pt.y); }
    int GetRgnBox(LPRECT out) const { return ::GetRgnBox(*this, out); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
    BOOL PtInRegion(POINT pt) const { return ::PtInRegion(*this, pt.x, pt.y); }
    BOOL RectInRegion(LPCRECT rc) const { return ::RectInRegion(*this, rc); }
    // Call it first with a null buffer to learn the byte count, then again with a buffer of that
    // size.
    int GetRegionData(LPRGNDATA out, int size) const { return int(::GetRegionData(*this, DWORD(size), out)); }
};

class CPalette : public CGdiObject
{
public:
    static CPalette* FromHandle(HPALETTE h) { return dynamic_cast<CPalette*>(CGdiObject::FromHandle(h)); }
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
    BOOL CreatePalette(const LOGPALETTE* lp) { return Attach(::CreatePalette(lp)); }
    int GetEntryCount() const
    {
        // For a palette, GetObject writes just a 16-bit entry count, hence the WORD. It stays 0 if
        // the call fails, so an empty wrapper reports no entries.
        WORD n = 0;
        GetObject(sizeof(n), &n);
        return n;
    }
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const
    {
        return ::GetPaletteEntries(*this, start, count, out);
    }
};

namespace mfc_internal
{
// Turns a possibly null window pointer into a handle, with null staying null. Being a template, it
// needs the window class to be complete only where a DC is constructed, so this header does not
// depend on the window classes.
template <class W> HWND safeHwndOf(W* wnd)
{
    return wnd ? wnd->GetSafeHwnd() : nullptr;
}
// An HWND is itself a pointer and would match the template above too; on an equal match the
// compiler prefers this non-template overload, so GetSafeHwnd is not looked for on a raw handle.
inline HWND safeHwndOf(HWND hwnd)
{
    return hwnd;
}
} // namespace mfc_internal

// A device context with an output handle and an optional attribute handle. The two can differ, for
// example when drawing is recorded in one place and measured against another device. Colours,
// modes, coordinates and the current objects are read from m_hDC, not from the attribute handle.
// The virtual members are the points where a derived context can step in.
class CDC
{
public:
    HDC m_hDC = nullptr;
    // Null means there is no separate attribute DC; the measuring members then fall back to m_hDC.
    HDC m_hAttribDC = nullptr;
    BOOL m_bPrinting = FALSE;

    CDC() = default;
    // A copy would hold the same DC, and both destructors would delete it.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    // Deletes the DC it holds.
    virtual ~CDC();

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    // A wrapper for a DC the caller does not own, valid until DeleteTempMap on this thread.
    static CDC* FromHandle(HDC h);
    static void DeleteTempMap();
    BOOL Attach(HDC h);
    HDC Detach();
    // The next four only assign the members; no DC is created or deleted. After ReleaseOutputDC
    // this object no longer knows the handle, so whoever needs to delete it must have kept it.
    virtual void SetAttribDC(HDC h) { m_hAttribDC = h; }
    virtual void SetOutputDC(HDC h) { m_hDC = h; }
    virtual void ReleaseAttribDC() { m_hAttribDC = nullptr; }
    virtual void ReleaseOutputDC() { m_hDC = nullptr; }

    BOOL CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* init)
    {
        return Attach(::CreateDC(driver, device, output, init));
    }
    BOOL CreateIC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* init)
    {
        // An information context answers queries about a device but is not meant for drawing.
        return Attach(::CreateIC(driver, device, output, init));
    }
    // A null dc gives a memory DC compatible with the screen. A new memory DC holds only a
    // one-pixel monochrome bitmap, so select a real bitmap before drawing into it.
    BOOL CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }
    BOOL DeleteDC();
    virtual int SaveDC() { return ::SaveDC(m_hDC); }
    // Takes the number SaveDC returned, or a negative count back from the latest, -1 being the
    // last save. Restoring drops the saves above it as well: after saves 1, 2 and 3, RestoreDC(1)
    // also discards 2 and 3.
    virtual BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC ? m_hAttribDC : m_hDC, index); }
    BOOL IsPrinting() const { return m_bPrinting; }

    // ---- objects
    CPen* SelectObject(CPen* pen) { return CPen::FromHandle(static_cast<HPEN>(selectHandle(pen))); }
    // Returns the brush that was selected before. Keep it and select it back before the new brush
    // is destroyed, since GDI objects must not be deleted while selected. The returned wrapper is
    // temporary, so the pair belongs within one drawing routine.
    CBrush* SelectObject(CBrush* brush)
    {
        return CBrush::FromHandle(static_cast<HBRUSH>(selectHandle(brush)));
    }
    virtual CFont* SelectObject(CFont* font)
    {
        return CFont::FromHandle(static_cast<HFONT>(selectHandle(font)));
    }
    CBitmap* SelectObject(CBitmap* bitmap)
    {
        return CBitmap::FromHandle(static_cast<HBITMAP>(selectHandle(bitmap)));
    }
    // For a region this sets the clip and returns the region kind, not a previous object. GDI
    // works on a copy, so the caller may delete its region afterwards; null removes the clip.
    // Overloads are chosen by the static pointer type, so pass a region as CRgn* and not as
    // CGdiObject*.
    int SelectObject(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr); }
    CGdiObject* SelectObject(CGdiObject* obj) { return CGdiObject::FromHandle(selectHandle(obj)); }
    // Works on raw handles and makes no temporary wrapper, so the returned handle stays usable
    // after DeleteTempMap.
    HGDIOBJ SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
    virtual CGdiObject* SelectStockObject(int index)
    {
        // The previous object comes back as a plain CGdiObject*, because the index alone decides
        // which kind is replaced. Pass that pointer to SelectObject to restore it.
        return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
    }
    // Palettes have their own call because the general SelectObject does not accept them. The
    // colours are mapped to the device only when RealizePalette follows.
    CPalette* SelectPalette(CPalette* pal, BOOL forceBackground)
    {
        return CPalette::FromHandle(::SelectPalette(m_hDC, pal ? HPALETTE(*pal) : nullptr, forceBackground));
    }
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    CPen* GetCurrentPen() const
    {
        return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
    }
    CBrush* GetCurrentBrush() const
    {
        return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
    }
    CFont* GetCurrentFont() const
    {
        return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
    }
    CBitmap* GetCurrentBitmap() const
    {
        return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
    }
    CPalette* GetCurrentPalette() const
    {
        return CPalette::FromHandle(static_cast<HPALETTE>(::GetCurrentObject(m_hDC, OBJ_PAL)));
    }
    static CBrush* GetHalftoneBrush();

    // ---- attributes
    COLORREF GetNearestColor(COLORREF c) const { return ::GetNearestColor(m_hDC, c); }
    virtual COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    virtual COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    int SetROP2(int rop2) { return ::SetROP2(m_hDC, rop2); }
    int GetROP2() const { return ::GetROP2(m_hDC); }
    int SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
    int GetPolyFillMode() const { return ::GetPolyFillMode(m_hDC); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
    int SetTextCharacterExtra(int extra) { return ::SetTextCharacterExtra(m_hDC, extra); }
    int GetTextCharacterExtra() const { return ::GetTextCharacterExtra(m_hDC); }
    int SetArcDirection(int dir) { return ::SetArcDirection(m_hDC, dir); }
    int GetArcDirection() const { return ::GetArcDirection(m_hDC); }
    CPoint SetBrushOrg(int x, int y)
    {
        POINT old { 0, 0 };
        ::SetBrushOrgEx(m_hDC, x, y, &old);
        return old;
    }
    CPoint SetBrushOrg(POINT pt) { return SetBrushOrg(pt.x, pt.y); }
    CPoint GetBrushOrg() const
    {
        POINT p { 0, 0 };
        ::GetBrushOrgEx(m_hDC, &p);
        return p;
    }

    // ---- coordinates
    virtual int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    CPoint GetViewportOrg() const
    {
        POINT p { 0, 0 };
        ::GetViewportOrgEx(m_hDC, &p);
        return p;
    }
    virtual CPoint SetViewportOrg(int x, int y)
    {
        POINT old { 0, 0 };
        ::SetViewportOrgEx(m_hDC, x, y, &old);
        return old;
    }
    // Goes through the virtual two-int form, so an override of that form serves both. In a derived
    // class such an override hides this overload by name unless a using-declaration brings it
    // back.
    CPoint SetViewportOrg(POINT pt) { return SetViewportOrg(pt.x, pt.y); }
    virtual CPoint OffsetViewportOrg(int dx, int dy)
    {
        POINT old { 0, 0 };
        ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
        return old;
    }
    CSize GetViewportExt() const
    {
        SIZE s { 0, 0 };
        ::GetViewportExtEx(m_hDC, &s);
        return s;
    }
    virtual CSize SetViewportExt(int cx, int cy)
    {
        SIZE old { 0, 0 };
        ::SetViewportExtEx(m_hDC, cx, cy, &old);
        return old;
    }
    CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
    // Multiplies the current extents by num/denom: a width of 100 with xNum 3 and xDenom 2 becomes
    // 150. The denominators must not be zero. Extents can be changed only in MM_ISOTROPIC and
    // MM_ANISOTROPIC, so set the mapping mode first.
    virtual CSize ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
    {
        SIZE old { 0, 0 };
        ::ScaleViewportExtEx(m_hDC, xNum, xDenom, yNum, yDenom, &old);
        return old;
    }
    CPoint GetWindowOrg() const
    {
        POINT p { 0, 0 };
        ::GetWindowOrgEx(m_hDC, &p);
        return p;
    }
    // Device = (logical - window origin) * viewport extent / window extent + viewport origin. With
    // window origin 10, window extent 100, viewport extent 200 and viewport origin 5, logical 60
    // lands on (60 - 10) * 200 / 100 + 5 = 105. Raising the window origin thus moves the picture
    // the opposite way from raising the viewport origin.
    CPoint SetWindowOrg(int x, int y)
    {
        POINT old { 0, 0 };
        ::SetWindowOrgEx(m_hDC, x, y, &old);
        return old;
    }
    CPoint SetWindowOrg(POINT pt) { return SetWindowOrg(pt.x, pt.y); }
    CPoint OffsetWindowOrg(int dx, int dy)
    {
        POINT old { 0, 0 };
        ::OffsetWindowOrgEx(m_hDC, dx, dy, &old);
        return old;
    }
    CSize GetWindowExt() const
    {
        SIZE s { 0, 0 };
        ::GetWindowExtEx(m_hDC, &s);
        return s;
    }
    virtual CSize SetWindowExt(int cx, int cy)
    {
        SIZE old { 0, 0 };
        ::SetWindowExtEx(m_hDC, cx, cy, &old);
        return old;
    }
    CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
    virtual CSize ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
    {
        SIZE old { 0, 0 };
        ::ScaleWindowExtEx(m_hDC, xNum, xDenom, yNum, yDenom, &old);
        return old;
    }
    void DPtoLP(LPPOINT pts, int count = 1) const { ::DPtoLP(m_hDC, pts, count); }
    // Treats the rectangle as two points, left/top and right/bottom, relying on RECT being four
    // consecutive values in that order. Where the y axis points up, as in MM_LOMETRIC, the
    // converted top is numerically greater than the bottom, so normalise before testing for
    // containment.
    void DPtoLP(LPRECT rc) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(rc), 2); }
    // Sizes go through the absolute extents, so they stay positive.
    void DPtoLP(LPSIZE size) const;
    void LPtoDP(LPPOINT pts, int count = 1) const { ::LPtoDP(m_hDC, pts, count); }
    void LPtoDP(LPRECT rc) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(rc), 2); }
    void LPtoDP(LPSIZE size) const;
    // HIMETRIC <-> device: through the device's physical size in the constrained mapping
    // modes, through the logical inch otherwise.
    void DPtoHIMETRIC(LPSIZE size) const;
    // HIMETRIC counts hundredths of a millimetre, 2540 to the inch. Through a logical inch of 96
    // units, 2540 corresponds to 96 device units.
    void HIMETRICtoDP(LPSIZE size) const;
    void LPtoHIMETRIC(LPSIZE size) const;
    void HIMETRICtoLP(LPSIZE size) const;

    // ---- clipping (regions in device units)
    virtual int GetClipBox(LPRECT out) const { return ::GetClipBox(m_hDC, out); }
    int SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr); }
    int SelectClipRgn(CRgn* rgn, int mode)
    {
        // The mode says how the region joins the current clip (RGN_AND, RGN_OR and so on). A null
        // region is valid only with RGN_COPY, where it restores the default clip.
        return ::ExtSelectClipRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr, mode);
    }
    // Unlike the regions above, the rectangles and offsets of these calls are in logical units, so
    // under a scaled mapping the same numbers cover a different area.
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    int ExcludeClipRect(LPCRECT rc)
    {
        return ::ExcludeClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom);
    }
    // Can only shrink the clip. To widen it again, bracket the drawing with SaveDC and RestoreDC
    // or select a new region.
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(LPCRECT rc)
    {
        return ::IntersectClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom);
    }
    int OffsetClipRgn(int dx, int dy) { return ::OffsetClipRgn(m_hDC, dx, dy); }
    int OffsetClipRgn(SIZE s) { return ::OffsetClipRgn(m_hDC, s.cx, s.cy); }
    virtual BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL PtVisible(POINT pt) const { return PtVisible(pt.x, pt.y); }
    virtual BOOL RectVisible(LPCRECT rc) const { return ::RectVisible(m_hDC, rc); }

    // ---- lines and shapes
    CPoint GetCurrentPosition() const
    {
        POINT p { 0, 0 };
        ::GetCurrentPositionEx(m_hDC, &p);
        return p;
    }
    CPoint MoveTo(int x, int y)
    {
        POINT old { 0, 0 };
        ::MoveToEx(m_hDC, x, y, &old);
        return old;
    }
    CPoint MoveTo(POINT pt) { return MoveTo(pt.x, pt.y); }
    // Draws from the current position up to but not including the end point, then makes that point
    // the current position, so consecutive calls join up.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT pt) { return ::LineTo(m_hDC, pt.x, pt.y); }
    // The two trailing points need not lie on the curve: the lines from the ellipse's centre
    // through them mark start and end. SetArcDirection decides which way round the arc runs.
    BOOL Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4)
    {
        return ::Arc(m_hDC, l, t, r, b, x3, y3, x4, y4);
    }
    BOOL Arc(LPCRECT rc, POINT start, POINT end)
    {
        return ::Arc(m_hDC, rc->left, rc->top, rc->right, rc->bottom, start.x, start.y, end.x, end.y);
    }
    // Unlike Arc, first draws a line from the current position to the start of the arc, then
    // leaves the current position at its end.
    BOOL ArcTo(int l, int t, int r, int b, int x3, int y3, int x4, int y4)
    {
        return ::ArcTo(m_hDC, l, t, r, b, x3, y3, x4, y4);
    }
    BOOL Polyline(const POINT* pts, int count) { return ::Polyline(m_hDC, pts, count); }
    BOOL PolylineTo(const POINT* pts, int count) { return ::PolylineTo(m_hDC, pts, DWORD(count)); }
    BOOL PolyPolyline(const POINT* pts, const DWORD* counts, int n)
    {
        return ::PolyPolyline(m_hDC, pts, counts, DWORD(n));
    }
    // Needs three points per curve plus the starting one: two curves take 2 * 3 + 1 = 7 points.
    // PolyBezierTo starts at the current position instead, so the same two curves take 6.
    BOOL PolyBezier(const POINT* pts, int count) { return ::PolyBezier(m_hDC, pts, DWORD(count)); }
    BOOL PolyBezierTo(const POINT* pts, int count) { return ::PolyBezierTo(m_hDC, pts, DWORD(count)); }
    BOOL Chord(int l, int t, int r, int b, int x3, int y3, int x4, int y4)
    {
        return ::Chord(m_hDC, l, t, r, b, x3, y3, x4, y4);
    }
    BOOL Chord(LPCRECT rc, POINT start, POINT end)
    {
        return ::Chord(m_hDC, rc->left, rc->top, rc->right, rc->bottom, start.x, start.y, end.x, end.y);
    }
    BOOL Pie(int l, int t, int r, int b, int x3, int y3, int x4, int y4)
    {
        return ::Pie(m_hDC, l, t, r, b, x3, y3, x4, y4);
    }
    BOOL Pie(LPCRECT rc, POINT start, POINT end)
    {
        return ::Pie(m_hDC, rc->left, rc->top, rc->right, rc->bottom, start.x, start.y, end.x, end.y);
    }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(LPCRECT rc) { return ::Ellipse(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }
    // Closes the figure itself, so the first point need not be repeated. The current pen outlines
    // it and the current brush fills it, with SetPolyFillMode deciding how overlapping parts are
    // treated.
    BOOL Polygon(const POINT* pts, int count) { return ::Polygon(m_hDC, pts, count); }
    BOOL PolyPolygon(const POINT* pts, const INT* counts, int n)
    {
        return ::PolyPolygon(m_hDC, pts, counts, n);
    }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT rc) { return ::Rectangle(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }
    // cw and ch are the full width and height of the corner ellipse, not radii: a corner radius of
    // 5 needs 10 and 10.
    BOOL RoundRect(int l, int t, int r, int b, int cw, int ch)
    {
        return ::RoundRect(m_hDC, l, t, r, b, cw, ch);
    }
    BOOL RoundRect(LPCRECT rc, POINT corner)
    {
        return ::RoundRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom, corner.x, corner.y);
    }
    // Returns the colour really set, which may be the nearest the device has, or CLR_INVALID on
    // failure. SetPixelV reports success only.
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF SetPixel(POINT pt, COLORREF c) { return ::SetPixel(m_hDC, pt.x, pt.y, c); }
    BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
    BOOL SetPixelV(POINT pt, COLORREF c) { return ::SetPixelV(m_hDC, pt.x, pt.y, c); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT pt) const { return ::GetPixel(m_hDC, pt.x, pt.y); }
    // The mode decides what mesh points to: GRADIENT_RECT entries for the two rectangle modes,
    // GRADIENT_TRIANGLE for the triangle mode. nm counts those entries and nv the vertices they
    // index.
    BOOL GradientFill(TRIVERTEX* v, ULONG nv, void* mesh, ULONG nm, ULONG mode)
    {
        return ::GradientFill(m_hDC, v, nv, mesh, nm, mode);
    }

    // ---- fills and frames
    void FillRect(LPCRECT rc, CBrush* brush) { ::FillRect(m_hDC, rc, brush ? HBRUSH(*brush) : nullptr); }
    void FrameRect(LPCRECT rc, CBrush* brush) { ::FrameRect(m_hDC, rc, brush ? HBRUSH(*brush) : nullptr); }
    // Inverting the same rectangle a second time restores the original pixels.
    void InvertRect(LPCRECT rc) { ::InvertRect(m_hDC, rc); }
    // Fills with one colour through the background colour, which it leaves set.
    void FillSolidRect(LPCRECT rc, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    // Top and left edges in one colour, bottom and right (with their corners) in the other.
    void Draw3dRect(LPCRECT rc, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    // Drawn by XOR, so the same call with the same rectangle takes the focus frame off again.
    // Pairs must match, or remnants stay.
    void DrawFocusRect(LPCRECT rc) { ::DrawFocusRect(m_hDC, rc); }
    // The rectangle is not const because BF_ADJUST in flags shrinks it to the area inside the
    // edge.
    BOOL DrawEdge(LPRECT rc, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rc, edge, flags); }
    // The tracker of a drag: a frame of the given thickness inverted with a (halftone)
    // brush; the previous frame, when given, is taken off in the same step.
    void DrawDragRect(LPCRECT rc, SIZE size, LPCRECT last, SIZE sizeLast, CBrush* brush = nullptr,
        CBrush* brushLast = nullptr);
    // The region calls dereference their arguments, so neither rgn nor brush may be null here,
    // unlike FillRect and FrameRect, which turn a null brush into a null handle.
    BOOL FillRgn(CRgn* rgn, CBrush* brush) { return ::FillRgn(m_hDC, *rgn, *brush); }
    BOOL FrameRgn(CRgn* rgn, CBrush* brush, int w, int h) { return ::FrameRgn(m_hDC, *rgn, *brush, w, h); }
    BOOL InvertRgn(CRgn* rgn) { return ::InvertRgn(m_hDC, *rgn); }
    BOOL PaintRgn(CRgn* rgn) { return ::PaintRgn(m_hDC, *rgn); }

    // ---- icons and states
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    BOOL DrawIcon(POINT pt, HICON icon) { return ::DrawIcon(m_hDC, pt.x, pt.y, icon); }
    // The DrawState overloads add the DST_ image type themselves, so callers pass only DSS_ state
    // bits. The types are numbers, not independent bits: DST_ICON (3) combined with DST_BITMAP (4)
    // would give 7, which is neither.
    BOOL DrawState(CPoint pt, CSize size, HBITMAP bitmap, UINT flags, HBRUSH brush = nullptr)
    {
        return ::DrawState(
            m_hDC, brush, nullptr, LPARAM(bitmap), 0, pt.x, pt.y, size.cx, size.cy, flags | DST_BITMAP);
    }
    BOOL DrawState(CPoint pt, CSize size, CBitmap* bitmap, UINT flags, CBrush* brush = nullptr)
    {
        return DrawState(
            pt, size, bitmap ? HBITMAP(*bitmap) : nullptr, flags, brush ? HBRUSH(*brush) : nullptr);
    }
    BOOL DrawState(CPoint pt, CSize size, HICON icon, UINT flags, HBRUSH brush = nullptr)
    {
        return ::DrawState(
            m_hDC, brush, nullptr, LPARAM(icon), 0, pt.x, pt.y, size.cx, size.cy, flags | DST_ICON);
    }
    // The brush has no default here on purpose: with one, a four-argument call with an icon would
    // be ambiguous with the HBRUSH overload above.
    BOOL DrawState(CPoint pt, CSize size, HICON icon, UINT flags, CBrush* brush)
    {
        return DrawState(pt, size, icon, flags, brush ? HBRUSH(*brush) : nullptr);
    }
    BOOL DrawState(CPoint pt, CSize size, LPCTSTR text, UINT flags, BOOL prefixText = TRUE, int textLen = 0,
        HBRUSH brush = nullptr)
    {
        // A textLen of 0 makes DrawState measure the text itself, which then has to be
        // null-terminated. With DST_PREFIXTEXT an ampersand underlines the next character; pass
        // FALSE for prefixText to show it literally.
        return ::DrawState(m_hDC, brush, nullptr, LPARAM(text), WPARAM(textLen), pt.x, pt.y, size.cx, size.cy,
            flags | (prefixText ? DST_PREFIXTEXT : DST_TEXT));
    }
    BOOL DrawState(CPoint pt, CSize size, DRAWSTATEPROC proc, LPARAM data, UINT flags, HBRUSH brush = nullptr)
    {
        // Here proc does the drawing and receives data unchanged, so whatever data points to must
        // live until the call returns.
        return ::DrawState(m_hDC, brush, proc, data, 0, pt.x, pt.y, size.cx, size.cy, flags | DST_COMPLEX);
    }

    // ---- blits
    BOOL BitBlt(int x, int y, int cx, int cy, CDC* src, int xSrc, int ySrc, DWORD rop)
    {
        // A null src suits only raster operations that use no source, such as BLACKNESS or
        // PATCOPY. The source position is in the source DC's own logical units.
        return ::BitBlt(m_hDC, x, y, cx, cy, src ? src->m_hDC : nullptr, xSrc, ySrc, rop);
    }
    BOOL StretchBlt(
        int x, int y, int cx, int cy, CDC* src, int xSrc, int ySrc, int cxSrc, int cySrc, DWORD rop)
    {
        // Source and destination sizes of opposite sign mirror the image along that axis. The mode
        // set by SetStretchBltMode on the destination decides how pixels are merged when
        // shrinking.
        return ::StretchBlt(m_hDC, x, y, cx, cy, src ? src->m_hDC : nullptr, xSrc, ySrc, cxSrc, cySrc, rop);
    }
    BOOL PatBlt(int x, int y, int cx, int cy, DWORD rop) { return ::PatBlt(m_hDC, x, y, cx, cy, rop); }
    BOOL MaskBlt(int x, int y, int cx, int cy, CDC* src, int xSrc, int ySrc, CBitmap& mask, int xMask,
        int yMask, DWORD rop)
    {
        // The mask is a reference and so cannot be omitted. It must be monochrome: set bits use
        // the foreground operation of rop, clear bits the background one, the two being combined
        // with MAKEROP4.
        return ::MaskBlt(
            m_hDC, x, y, cx, cy, src ? src->m_hDC : nullptr, xSrc, ySrc, mask, xMask, yMask, rop);
    }

    // ---- text
    virtual BOOL TextOut(int x, int y, LPCTSTR text, int count)
    {
        return ::TextOut(m_hDC, x, y, text, count);
    }
    BOOL TextOut(int x, int y, LPCTSTR text);
    // count is in characters, and the text need not be null-terminated. dx, if given, supplies the
    // distance from each character cell to the next; null uses the font's spacing.
    virtual BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rc, LPCTSTR text, UINT count, LPINT dx)
    {
        return ::ExtTextOut(m_hDC, x, y, options, rc, text, count, dx);
    }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rc, LPCTSTR text, LPINT dx);
    virtual int DrawText(LPCTSTR text, int count, LPRECT rc, UINT format)
    {
        // Returns the text height. With DT_CALCRECT nothing is drawn and rc is changed to fit the
        // text, so pass a copy if the original is still needed.
        return ::DrawText(m_hDC, text, count, rc, format);
    }
    // The count of -1 tells DrawText that the text is null-terminated. It calls the virtual form,
    // so overrides see this call as well.
    int DrawText(LPCTSTR text, LPRECT rc, UINT format) { return DrawText(text, -1, rc, format); }
    CSize GetTextExtent(LPCTSTR text, int count) const;
    CSize GetTextExtent(LPCTSTR text) const;
    CSize GetOutputTextExtent(LPCTSTR text, int count) const { return GetTextExtent(text, count); }
    CSize GetOutputTextExtent(LPCTSTR text) const { return GetTextExtent(text); }
    CSize GetTabbedTextExtent(LPCTSTR text, int count, int tabPositions, LPINT tabStops) const
    {
        DWORD r
            = ::GetTabbedTextExtent(m_hAttribDC ? m_hAttribDC : m_hDC, text, count, tabPositions, tabStops);
        // Width is in the low and height in the high 16 bits: 0x00100064 gives a width of 100 and
        // a height of 16. Neither can exceed 65535.
        return CSize(LOWORD(r), HIWORD(r));
    }
    BOOL GetTextMetrics(LPTEXTMETRIC out) const
    {
        return ::GetTextMetrics(m_hAttribDC ? m_hAttribDC : m_hDC, out);
    }
    // Asks the output DC even when an attribute DC is set, so it can differ from GetTextMetrics
    // when the two have different fonts or devices.
    BOOL GetOutputTextMetrics(LPTEXTMETRIC out) const { return ::GetTextMetrics(m_hDC, out); }
    int GetTextFace(int size, LPTSTR out) const
    {
        return ::GetTextFace(m_hAttribDC ? m_hAttribDC : m_hDC, size, out);
    }
    BOOL GetCharWidth(UINT first, UINT last, LPINT out) const
    {
        // Writes one int for each character in the inclusive range, so out needs last - first + 1
        // elements: 26 for 'A' to 'Z'.
        return ::GetCharWidth32(m_hAttribDC ? m_hAttribDC : m_hDC, first, last, out);
    }

    // ---- printing
    int StartDoc(const DOCINFO* di) { return ::StartDoc(m_hDC, di); }
    int StartDoc(LPCTSTR docName);
    // The printing calls run in the order StartDoc, then StartPage and EndPage for each page, then
    // EndDoc, or AbortDoc to give the job up. They return a positive value on success and zero or
    // less on failure, so test for > 0: an error of -1 would count as true.
    int StartPage() { return ::StartPage(m_hDC); }
    int EndPage() { return ::EndPage(m_hDC); }
    int EndDoc() { return ::EndDoc(m_hDC); }
    int AbortDoc() { return ::AbortDoc(m_hDC); }

private:
    // Common step of the typed SelectObject overloads. GDI returns the previous object of the same
    // kind as the new one, which is what justifies their static_cast. A null obj selects nothing,
    // and null comes back.
    HGDIOBJ selectHandle(CGdiObject* obj) { return ::SelectObject(m_hDC, obj ? obj->m_hObject : nullptr); }
};

// The DC of a window's WM_PAINT: clipped to the region being painted, handed back (and the
// window's surface shown) when it goes.
class CPaintDC : public CDC
{
public:
    // Zeroed at construction. It lives as long as the DC because BeginPaint and EndPaint have to
    // be given the same structure.
    PAINTSTRUCT m_ps {};
    HWND m_hWnd = nullptr;

    template <class W>
    explicit CPaintDC(W* wnd)
        : CPaintDC(mfc_internal::safeHwndOf(wnd))
    {
    }
    // Also taken for a raw HWND and for a literal nullptr: the template cannot deduce W from
    // nullptr, and on an equal match the non-template constructor wins.
    explicit CPaintDC(HWND hwnd);
    // Runs before ~CDC, which deletes a DC still held. A window's DC is handed back rather than
    // deleted, so m_hDC must be empty by the time the base destructor starts.
    ~CPaintDC() override;
};

// A DC on a window's client area outside WM_PAINT; null window: the screen.
class CClientDC : public CDC
{
public:
    HWND m_hWnd = nullptr;

    // A null window pointer becomes a null HWND, so passing no window selects the screen case and
    // is not an error.
    template <class W>
    explicit CClientDC(W* wnd)
        : CClientDC(mfc_internal::safeHwndOf(wnd))
    {
    }
    explicit CClientDC(HWND hwnd);
    // The same order matters as for CPaintDC: the DC goes back to its window here, while m_hWnd is
    // still alive, and must not be left for ~CDC to delete.
    ~CClientDC() override;
};

// A DC on the whole window. Frames and captions are drawn by the desktop here, so it
// reaches the client area as CClientDC does.
class CWindowDC : public CDC
{
public:
    HWND m_hWnd = nullptr;

    template <class W>
    explicit CWindowDC(W* wnd)
        : CWindowDC(mfc_internal::safeHwndOf(wnd))
    {
    }
    // Because this reaches the client area, coordinates start at the client's top left corner.
    // Code that offsets its drawing by a caption or border height would land too far down or
    // right.
    explicit CWindowDC(HWND hwnd);
    ~CWindowDC() override;
};

// Enhanced metafiles and CMetaFileDC.
#include "platform/mfc/gdi/metafile/Metafile.h"
