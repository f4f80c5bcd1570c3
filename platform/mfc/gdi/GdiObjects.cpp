// Pens, brushes, fonts and palettes; object queries and deletion; system colours.
#include "platform/mfc/gdi/internal/Objects.h"

#include <algorithm>
#include <cstring>

using namespace gdi;

HGDIOBJ GetStockObject(int index)
{
    return stockObject(index);
}

// Device contexts and icons share the handle lookup but are refused here; for other kinds the
// answer is whatever destroyObject reports.
BOOL DeleteObject(HGDIOBJ h)
{
    Object* obj = lookup(h);
    if (!obj || obj->kind == Kind::Dc || obj->kind == Kind::Icon)
        return FALSE;
    return destroyObject(obj) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ h)
{
    Object* obj = lookup(h);
    if (!obj || obj->kind == Kind::Icon)
        return 0;
    if (obj->kind == Kind::Dc)
        return static_cast<Dc*>(obj)->type == Dc::Type::Memory ? OBJ_MEMDC : OBJ_DC;
    // The other kinds return their enumerator's number, so Kind's values are part of the
    // interface: renumbering them changes what callers get.
    return DWORD(obj->kind);
}

BOOL UnrealizeObject(HGDIOBJ h)
{
    return lookup(h) ? TRUE : FALSE;
}

namespace
{
// A null out asks for the size and gets have back. Otherwise at most size bytes are copied and
// counted: have 16 and size 8 copies and returns 8, a truncated structure.
int copyOut(const void* src, int have, int size, LPVOID out)
{
    if (!out)
        return have;
    int n = std::min(have, size);
    if (n <= 0)
        return 0;
    std::memcpy(out, src, size_t(n));
    return n;
}
} // namespace

int GetObject(HGDIOBJ h, int size, LPVOID out)
{
    Object* obj = lookup(h);
    if (!obj)
        return 0;
    switch (obj->kind) {
    case Kind::Pen: {
        auto* p = static_cast<Pen*>(obj);
        LOGPEN lp { p->style, POINT { p->width, 0 }, p->color };
        return copyOut(&lp, sizeof(lp), size, out);
    }
    case Kind::Brush: {
        auto* b = static_cast<Brush*>(obj);
        // A pattern brush reports 0 in lbHatch, so its bitmap cannot be got back from here.
        LOGBRUSH lb { b->style, b->color, ULONG_PTR(b->style == BS_HATCHED ? b->hatch : 0) };
        return copyOut(&lb, sizeof(lb), size, out);
    }
    case Kind::Font:
        return copyOut(&static_cast<Font*>(obj)->lf, sizeof(LOGFONT), size, out);
    case Kind::Palette: {
        WORD n = WORD(static_cast<Palette*>(obj)->entries.size());
        return copyOut(&n, sizeof(n), size, out);
    }
    case Kind::Bitmap: {
        auto* b = static_cast<Bitmap*>(obj);
        DIBSECTION ds {};
        ds.dsBm.bmWidth = b->width();
        ds.dsBm.bmHeight = b->height();
        ds.dsBm.bmPlanes = 1;
        if (b->dib) {
            ds.dsBm.bmBitsPixel = b->dibHeader.biBitCount;
            ds.dsBm.bmWidthBytes = b->dibStride;
            ds.dsBm.bmBits = b->dibBits;
            ds.dsBmih = b->dibHeader;
            std::memcpy(ds.dsBitfields, b->bitfields, sizeof(ds.dsBitfields));
            // The full DIBSECTION goes out only when the buffer holds all of it; a smaller one, or
            // a null one asking for the size, gets the plain BITMAP below.
            if (out && size >= int(sizeof(DIBSECTION)))
                return copyOut(&ds, sizeof(ds), size, out);
        } else {
            ds.dsBm.bmBitsPixel = WORD(b->bitsPixel);
            // Rows are whole 16-bit words: 3 pixels at 24 bits give (72 + 15) / 16 = 5 words, 10
            // bytes. bmBits stays null from the zeroed ds.
            ds.dsBm.bmWidthBytes = ((b->width() * b->bitsPixel + 15) / 16) * 2;
        }
        return copyOut(&ds.dsBm, sizeof(BITMAP), size, out);
    }
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- pens

HPEN CreatePen(int style, int width, COLORREF color)
{
    // Bits outside the mask are dropped; styles above PS_INSIDEFRAME fail.
    int kind = style & PS_STYLE_MASK;
    if (kind > PS_INSIDEFRAME)
        return nullptr;
    auto* p = new Pen;
    p->style = UINT(kind);
    p->width = std::max(0, width);
    p->color = color;
    registerObject(p);
    return handleOf<HPEN>(p);
}

HPEN CreatePenIndirect(const LOGPEN* lp)
{
    return lp ? CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

// The dash count and lengths are ignored, and PS_USERSTYLE, which needs them, fails. Unlike
// CreatePen it keeps the whole style word. The width is capped at 1 << 20 so that a large DWORD
// cannot become a negative int.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD, const DWORD*)
{
    if (!lb || (style & PS_STYLE_MASK) == PS_USERSTYLE)
        return nullptr;
    auto* p = new Pen;
    p->style = style;
    // Cosmetic pens are one pixel wide.
    p->width = (style & PS_TYPE_MASK) == PS_GEOMETRIC ? int(std::min<DWORD>(width, 1u << 20)) : 0;
    p->color = lb->lbStyle == BS_NULL ? 0 : lb->lbColor;
    if (lb->lbStyle == BS_NULL)
        p->style = PS_NULL;
    registerObject(p);
    return handleOf<HPEN>(p);
}

// ---------------------------------------------------------------- brushes

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto* b = new Brush;
    b->style = BS_SOLID;
    b->color = color;
    registerObject(b);
    return handleOf<HBRUSH>(b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    auto* b = new Brush;
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color;
    registerObject(b);
    return handleOf<HBRUSH>(b);
}

HBRUSH CreatePatternBrush(HBITMAP bmp)
{
    auto* src = lookupAs<Bitmap>(bmp, Kind::Bitmap);
    if (!src)
        return nullptr;
    // pull runs over the whole bitmap before the copy, so whatever it brings into image is in the
    // pattern. The copy is deep: deleting or redrawing the bitmap later leaves the brush as it
    // was.
    src->pull(src->image.rect());
    auto* b = new Brush;
    b->style = BS_PATTERN;
    b->pattern = src->image.copy();
    b->monoPattern = src->mono;
    registerObject(b);
    return handleOf<HBRUSH>(b);
}

// Expects header, colour table and bits in one block. No length is passed, so the caller must
// supply a complete one.
HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage)
{
    if (!packedDib)
        return nullptr;
    auto* bmi = static_cast<const BITMAPINFO*>(packedDib);
    if (bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return nullptr;
    size_t colors = dibColorCount(bmi->bmiHeader);
    // Entries are 2-byte palette indexes or 4-byte colours. After a 40-byte header, 16 colours put
    // the bits at 40 + 64 = 104, 16 indexes at 40 + 32 = 72.
    size_t tableBytes = colors * (usage == DIB_PAL_COLORS ? 2 : 4);
    // Three 4-byte masks are counted instead of the table, not on top of it.
    if (bmi->bmiHeader.biCompression == BI_BITFIELDS)
        tableBytes = 12;
    const uint8_t* bits = static_cast<const uint8_t*>(packedDib) + bmi->bmiHeader.biSize + tableBytes;
    QImage img = decodeDib(bmi, bits, usage, nullptr);
    if (img.isNull())
        return nullptr;
    auto* b = new Brush;
    b->style = BS_DIBPATTERNPT;
    b->pattern = img;
    registerObject(b);
    return handleOf<HBRUSH>(b);
}

// lbHatch is a hatch number, a bitmap handle or a packed DIB pointer, depending on the style; for
// a DIB pattern lbColor carries the usage, not a colour.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lb->lbColor);
    case BS_NULL: {
        auto* b = new Brush;
        b->style = BS_NULL;
        registerObject(b);
        return handleOf<HBRUSH>(b);
    }
    case BS_HATCHED:
        return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_DIBPATTERNPT:
        return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(lb->lbHatch), lb->lbColor);
    }
    return nullptr;
}

// ---------------------------------------------------------------- fonts

HFONT CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return nullptr;
    auto* f = new Font;
    f->lf = *lf;
    // The caller's name may fill the array without a terminator; this one keeps later string reads
    // inside it.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    registerObject(f);
    return handleOf<HFONT>(f);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
    DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
    DWORD pitchAndFamily, LPCSTR face)
{
    // Zeroing leaves the face name empty for a null face and terminated when strncpy fills all
    // LF_FACESIZE - 1 characters.
    LOGFONT lf {};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strikeOut);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// ---------------------------------------------------------------- palettes

HPALETTE CreatePalette(const LOGPALETTE* lp)
{
    if (!lp || lp->palNumEntries == 0)
        return nullptr;
    auto* p = new Palette;
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    registerObject(p);
    return handleOf<HPALETTE>(p);
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out)
{
    auto* p = lookupAs<Palette>(pal, Kind::Palette);
    if (!p)
        return 0;
    UINT n = UINT(p->entries.size());
    // A null out asks for the total, whatever start is, so it is answered before the range check.
    if (!out)
        return n;
    if (start >= n)
        return 0;
    // start is below n here, so the subtraction cannot wrap: 16 entries, start 10, count 10 copies
    // 6.
    count = std::min(count, n - start);
    std::copy(p->entries.begin() + start, p->entries.begin() + start + count, out);
    return count;
}

// The display has no palette: there are no system palette entries to read.
UINT GetSystemPaletteEntries(HDC, UINT, UINT, PALETTEENTRY*)
{
    return 0;
}

// ---------------------------------------------------------------- system colours

DWORD GetSysColor(int index)
{
    return colorrefOf(sysColorRgb(index));
}

HBRUSH GetSysColorBrush(int index)
{
    return handleOf<HBRUSH>(sysColorBrush(index));
}
