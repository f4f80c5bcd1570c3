// The player's object table: pens, brushes, fonts and palettes made from records, selected
// and deleted by their table index. Indices come from the file and are checked against the
// table size of the header; stock objects are taken by their index only.
#include "platform/mfc/gdi/metafile/Player.h"

#include "platform/mfc/gdi/metafile/TextCodec.h"

#include <algorithm>

namespace metafile
{

namespace
{

constexpr LONG kMaxWidth = 1 << 20;
constexpr LONG kMaxFontHeight = 1 << 20;

LONG clampSize(LONG v)
{
    return std::clamp<LONG>(v, -kMaxWidth, kMaxWidth);
}

// Brushes other than solid, hollow and hatched carry a bitmap handle in the file, which means
// nothing here: they are drawn solid in their colour.
LOGBRUSH plainBrush(DWORD style, COLORREF color, DWORD hatch)
{
    if (style == BS_HATCHED && hatch <= HS_DIAGCROSS)
        return LOGBRUSH { BS_HATCHED, color, hatch };
    if (style == BS_NULL)
        return LOGBRUSH { BS_NULL, color, 0 };
    return LOGBRUSH { BS_SOLID, color, 0 };
}

HPEN extPen(Bytes r)
{
    DWORD style = r.u32(28);
    const DWORD kind = style & PS_STYLE_MASK;
    if (kind == PS_USERSTYLE || kind == PS_ALTERNATE || kind > PS_INSIDEFRAME)
        style = (style & ~DWORD(PS_STYLE_MASK)) | PS_SOLID;
    const LOGBRUSH lb = plainBrush(r.u32(36), r.u32(40), r.u32(44));
    const LONG width = std::clamp<LONG>(r.i32(32), 0, kMaxWidth);
    return ExtCreatePen(style, DWORD(width), &lb, 0, nullptr);
}

HFONT font(Bytes r, int* height)
{
    Bytes lf = r.sub(12, kLogFontWSize);
    LOGFONT out {};
    out.lfHeight = std::clamp<LONG>(lf.i32(0), -kMaxFontHeight, kMaxFontHeight);
    out.lfWidth = clampSize(lf.i32(4));
    out.lfEscapement = lf.i32(8);
    out.lfOrientation = lf.i32(12);
    out.lfWeight = std::clamp<LONG>(lf.i32(16), 0, 1000);
    out.lfItalic = lf.u8(20);
    out.lfUnderline = lf.u8(21);
    out.lfStrikeOut = lf.u8(22);
    out.lfCharSet = lf.u8(23);
    out.lfOutPrecision = lf.u8(24);
    out.lfClipPrecision = lf.u8(25);
    out.lfQuality = lf.u8(26);
    out.lfPitchAndFamily = lf.u8(27);
    std::u16string face;
    for (size_t i = 0; i < LF_FACESIZE && lf.u16(28 + 2 * i); ++i)
        face += char16_t(lf.u16(28 + 2 * i));
    std::string name = utf16ToUtf8(face);
    // Cut at a character boundary so the name stays whole UTF-8.
    size_t n = std::min<size_t>(name.size(), LF_FACESIZE - 1);
    while (n > 0 && n < name.size() && (uint8_t(name[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(out.lfFaceName, name.data(), n);
    *height = out.lfHeight == 0 ? 16 : std::abs(out.lfHeight);
    return CreateFontIndirect(&out);
}

HPALETTE palette(Bytes r)
{
    const WORD count = r.u16(14);
    if (count == 0 || !r.has(16, size_t(count) * 4))
        return nullptr;
    std::vector<uint8_t> lp(4 + size_t(count) * 4);
    std::memcpy(lp.data(), r.data() + 12, lp.size());
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(lp.data()));
}

bool isPalette(HGDIOBJ obj)
{
    return GetObjectType(obj) == OBJ_PAL;
}

} // namespace

HGDIOBJ* Player::slot(DWORD index)
{
    return index > 0 && index < slots_.size() ? &slots_[index].obj : nullptr;
}

// Puts a new object at its index; an object already there goes.
void Player::store(DWORD index, HGDIOBJ obj, int size)
{
    if (!obj)
        return;
    HGDIOBJ* s = slot(index);
    if (!s) {
        DeleteObject(obj);
        return;
    }
    if (*s)
        DeleteObject(*s);
    *s = obj;
    slots_[index].size = size;
}

void Player::select(DWORD index)
{
    if (index & ENHMETA_STOCK_OBJECT) {
        const DWORD stock = index & ~DWORD(ENHMETA_STOCK_OBJECT);
        if (stock > DC_PEN || stock == 9)
            return;
        HGDIOBJ obj = GetStockObject(int(stock));
        if (isPalette(obj))
            SelectPalette(hdc_, static_cast<HPALETTE>(obj), FALSE);
        else if (obj && SelectObject(hdc_, obj))
            selected(obj, GetObjectType(obj) == OBJ_FONT ? 16 : 0);
        return;
    }
    HGDIOBJ* s = slot(index);
    if (!s || !*s)
        return;
    if (isPalette(*s))
        SelectPalette(hdc_, static_cast<HPALETTE>(*s), FALSE);
    else if (SelectObject(hdc_, *s))
        selected(*s, slots_[index].size);
}

// Remembers the size of a selected pen or font, for the budget.
void Player::selected(HGDIOBJ obj, int size)
{
    const DWORD type = GetObjectType(obj);
    if (type == OBJ_FONT)
        fontHeight_ = size;
    else if (type == OBJ_PEN)
        penWidth_ = size;
}

// Records that make, select and delete objects. Returns whether the record was one of them.
bool Player::objectRecord(DWORD type, Bytes r)
{
    const DWORD index = r.u32(8);
    switch (type) {
    case EMR_CREATEPEN:
        if (r.size() >= 28) {
            const LONG width = std::clamp<LONG>(r.i32(16), 0, kMaxWidth);
            store(index, CreatePen(int(r.u32(12)), width, r.u32(24)), width);
        }
        break;
    case EMR_EXTCREATEPEN:
        if (r.size() >= 52)
            store(index, extPen(r), std::clamp<LONG>(r.i32(32), 0, kMaxWidth));
        break;
    case EMR_CREATEBRUSHINDIRECT:
        if (r.size() >= 24) {
            const LOGBRUSH lb = plainBrush(r.u32(12), r.u32(16), r.u32(20));
            store(index, CreateBrushIndirect(&lb));
        }
        break;
    case EMR_CREATEDIBPATTERNBRUSHPT: {
        CheckedDib dib;
        if (r.size() >= 32 && r.u32(12) == DIB_RGB_COLORS
            && checkDib(r.sub(r.u32(16), r.u32(20)), r.sub(r.u32(24), r.u32(28)), limits_.maxDibPixels, dib)
            && charge(uint64_t(dib.width) * uint64_t(std::abs(dib.height)))) {
            std::vector<uint8_t> packed(dib.info);
            packed.insert(packed.end(), dib.bits.data(), dib.bits.data() + dib.bits.size());
            store(index, CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS));
        }
        break;
    }
    case EMR_EXTCREATEFONTINDIRECTW:
        if (r.size() >= 12 + kLogFontWSize) {
            int height = 0;
            HFONT f = font(r, &height);
            store(index, f, height);
        }
        break;
    case EMR_CREATEPALETTE:
        if (r.size() >= 16)
            store(index, palette(r));
        break;
    case EMR_SELECTOBJECT:
    case EMR_SELECTPALETTE:
        if (r.size() >= 12)
            select(index);
        break;
    case EMR_DELETEOBJECT:
        if (HGDIOBJ* s = r.size() >= 12 ? slot(index) : nullptr) {
            if (*s)
                DeleteObject(*s);
            *s = nullptr;
        }
        break;
    case EMR_REALIZEPALETTE:
        RealizePalette(hdc_);
        break;
    default:
        return false;
    }
    return true;
}

} // namespace metafile
