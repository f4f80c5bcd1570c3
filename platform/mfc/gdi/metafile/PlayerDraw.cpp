// The player's drawing records: shapes, lines and polygons, text, and pictures. Point counts,
// string lengths and embedded pictures are checked against the record before use, and each
// drawing is charged to the budget before it is made.
#include "platform/mfc/gdi/metafile/Player.h"

#include "platform/mfc/gdi/metafile/TextCodec.h"

#include <algorithm>
#include <cmath>

namespace metafile
{

namespace
{

constexpr DWORD kGlyphIndex = 0x0010; // ETO_GLYPH_INDEX: the string holds glyph numbers
constexpr DWORD kPdy = 0x2000; // ETO_PDY: the spacing array holds x and y pairs
constexpr LONG kSourceLimit = 1 << 28;

// Whether a ternary raster operation reads its source.
bool usesSource(DWORD rop)
{
    const unsigned i = (rop >> 16) & 0xFF;
    return (((i >> 2) ^ i) & 0x33) != 0;
}

bool is16(DWORD type)
{
    return type >= EMR_POLYBEZIER16 && type <= EMR_POLYPOLYGON16;
}

// `count` points from `at`, 32-bit or 16-bit; false when they do not lie inside the record.
bool readPoints(Bytes r, size_t at, uint64_t count, bool small, std::vector<POINT>& out)
{
    const size_t step = small ? 4 : 8;
    if (count > uint64_t(INT32_MAX) || !r.has(at, count * step))
        return false;
    out.resize(size_t(count));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = small ? r.point16(at + i * step) : r.point(at + i * step);
    return true;
}

LONG clampSource(int64_t v)
{
    return LONG(std::clamp<int64_t>(v, -kSourceLimit, kSourceLimit));
}

} // namespace

// Records that draw. Returns whether the record was one of them.
bool Player::drawRecord(DWORD type, Bytes r)
{
    switch (type) {
    case EMR_RECTANGLE:
    case EMR_ELLIPSE:
        if (r.size() >= 24) {
            const RECT b = r.rect(8);
            if (admit(b.left, b.top, b.right, b.bottom, Stroke::Shape))
                (type == EMR_RECTANGLE ? Rectangle : Ellipse)(hdc_, b.left, b.top, b.right, b.bottom);
        }
        return true;
    case EMR_ROUNDRECT:
        if (r.size() >= 32) {
            const RECT b = r.rect(8);
            const SIZE c = r.size2(24);
            if (admit(b.left, b.top, b.right, b.bottom, Stroke::Shape))
                RoundRect(hdc_, b.left, b.top, b.right, b.bottom, c.cx, c.cy);
        }
        return true;
    case EMR_ARC:
    case EMR_ARCTO:
    case EMR_CHORD:
    case EMR_PIE:
        if (r.size() >= 40) {
            const RECT b = r.rect(8);
            const POINT s = r.point(24), e = r.point(32);
            auto* fn = type == EMR_ARC ? Arc : type == EMR_ARCTO ? ArcTo : type == EMR_CHORD ? Chord : Pie;
            if (admit(b.left, b.top, b.right, b.bottom, Stroke::Shape))
                fn(hdc_, b.left, b.top, b.right, b.bottom, s.x, s.y, e.x, e.y);
        }
        return true;
    case EMR_LINETO:
        if (r.size() >= 16) {
            POINT from {};
            GetCurrentPositionEx(hdc_, &from);
            const POINT to = r.point(8);
            if (admit(from.x, from.y, to.x, to.y, Stroke::Shape))
                LineTo(hdc_, to.x, to.y);
            else
                MoveToEx(hdc_, to.x, to.y, nullptr);
        }
        return true;
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16:
        return polyRecord(type, r);
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16:
        return polyPolyRecord(type, r);
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW:
        return textRecord(type, r);
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_STRETCHDIBITS:
        return blitRecord(type, r);
    default:
        return false;
    }
}

// Bounds (16 bytes), a point count and the points.
bool Player::polyRecord(DWORD type, Bytes r)
{
    std::vector<POINT> pts;
    if (!readPoints(r, 28, r.u32(24), is16(type), pts) || pts.empty())
        return true;
    const DWORD kind = is16(type) ? type - (EMR_POLYBEZIER16 - EMR_POLYBEZIER) : type;
    if (!admitPoints(pts)) {
        if (kind == EMR_POLYLINETO || kind == EMR_POLYBEZIERTO)
            MoveToEx(hdc_, pts.back().x, pts.back().y, nullptr);
        return true;
    }
    const int n = int(pts.size());
    switch (kind) {
    case EMR_POLYBEZIER:
        if (n % 3 == 1)
            PolyBezier(hdc_, pts.data(), DWORD(n));
        break;
    case EMR_POLYGON:
        Polygon(hdc_, pts.data(), n);
        break;
    case EMR_POLYLINE:
        Polyline(hdc_, pts.data(), n);
        break;
    case EMR_POLYBEZIERTO:
        if (n % 3 == 0)
            PolyBezierTo(hdc_, pts.data(), DWORD(n));
        break;
    case EMR_POLYLINETO:
        PolylineTo(hdc_, pts.data(), DWORD(n));
        break;
    }
    return true;
}

// Bounds, the number of figures, the total point count, the count of each figure, the points.
bool Player::polyPolyRecord(DWORD type, Bytes r)
{
    const uint64_t figures = r.u32(24), total = r.u32(28);
    if (figures == 0 || figures > uint64_t(INT32_MAX) || !r.has(32, figures * 4))
        return true;
    std::vector<INT> counts(static_cast<size_t>(figures));
    uint64_t sum = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        const DWORD c = r.u32(32 + 4 * i);
        sum += c;
        counts[i] = INT(std::min<DWORD>(c, INT32_MAX));
    }
    std::vector<POINT> pts;
    if (sum > total || !readPoints(r, 32 + figures * 4, total, is16(type), pts) || !admitPoints(pts))
        return true;
    if (type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16) {
        PolyPolygon(hdc_, pts.data(), counts.data(), int(figures));
    } else {
        std::vector<DWORD> lines(counts.begin(), counts.end());
        PolyPolyline(hdc_, pts.data(), lines.data(), DWORD(figures));
    }
    return true;
}

// Text at a reference point, with options, a rectangle and optional character spacing.
bool Player::textRecord(DWORD type, Bytes r)
{
    if (r.size() < kExtTextOutSize)
        return true;
    const POINT at = r.point(36);
    const uint64_t chars = r.u32(44);
    const DWORD offString = r.u32(48), options = r.u32(52), offDx = r.u32(72);
    const RECT box = r.rect(56);
    const bool wide = type == EMR_EXTTEXTOUTW;
    const Bytes str = r.sub(offString, chars * (wide ? 2 : 1));
    if ((options & kGlyphIndex) || (chars > 0 && str.size() == 0))
        return true;
    std::u16string units;
    if (wide) {
        units.resize(size_t(chars));
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = char16_t(str.u16(2 * i));
    } else {
        units = cp1252ToUtf16(str.data(), str.size());
    }
    std::vector<int> perChar;
    const std::string text = utf16ToUtf8(units, &perChar);

    // Spacing per character: the units' spacings added up (pairs when y is given too).
    const size_t step = (options & kPdy) ? 8 : 4;
    const Bytes dxBytes = offDx ? r.sub(offDx, chars * step) : Bytes();
    std::vector<INT> dx;
    if (dxBytes.size() > 0) {
        dx.assign(std::max<size_t>(text.size(), 1), 0);
        size_t unit = 0;
        for (size_t c = 0; c < perChar.size(); ++c)
            for (int k = 0; k < perChar[c]; ++k, ++unit)
                dx[c] += std::clamp<INT>(dxBytes.i32(unit * step), -(1 << 20), 1 << 20);
    }

    const UINT use = options & (ETO_OPAQUE | ETO_CLIPPED);
    const double height = fontHeight_ * std::fabs(deviceY(1) - deviceY(0));
    const double surface = (surfRight_ - surfLeft_) * (surfBottom_ - surfTop_);
    const uint64_t glyphs = uint64_t(perChar.size()) * uint64_t(std::min(surface, height * height) + 1);
    if ((use && !admit(box.left, box.top, box.right, box.bottom, Stroke::None))
        || !admit(at.x, at.y, at.x, at.y, Stroke::Text, glyphs))
        return true;
    ExtTextOut(hdc_, at.x, at.y, use, use ? &box : nullptr, text.data(), UINT(text.size()),
        dx.empty() ? nullptr : dx.data());
    return true;
}

// Pictures: StretchDIBits in DIB coordinates; BitBlt and StretchBlt with their source bitmap
// as a DIB, in the source's top-down coordinates. Without a source they fill with the brush.
bool Player::blitRecord(DWORD type, Bytes r)
{
    if (type == EMR_STRETCHDIBITS) {
        if (r.size() < kStretchDibitsSize)
            return true;
        const RECT dest { r.i32(24), r.i32(28), r.i32(72), r.i32(76) }; // x, y, cx, cy
        const RECT src { r.i32(32), r.i32(36), r.i32(40), r.i32(44) };
        if (r.u32(64) == DIB_RGB_COLORS)
            dibPlay(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60), dest, src, false, r.u32(68));
        return true;
    }
    const bool stretch = type == EMR_STRETCHBLT;
    if (r.size() < (stretch ? kStretchBltSize : kBitBltSize))
        return true;
    const RECT dest { r.i32(24), r.i32(28), r.i32(32), r.i32(36) };
    const DWORD rop = r.u32(40);
    const RECT src { r.i32(44), r.i32(48), stretch ? r.i32(100) : dest.right,
        stretch ? r.i32(104) : dest.bottom };
    if (r.u32(88) == 0 || !usesSource(rop)) {
        if (!usesSource(rop)
            && admit(dest.left, dest.top, double(dest.left) + dest.right, double(dest.top) + dest.bottom,
                Stroke::None))
            PatBlt(hdc_, dest.left, dest.top, dest.right, dest.bottom, rop);
        return true;
    }
    if (r.u32(80) == DIB_RGB_COLORS)
        dibPlay(r, r.u32(84), r.u32(88), r.u32(92), r.u32(96), dest, src, true, rop);
    return true;
}

// dest and src hold x, y, width and height.
bool Player::dibPlay(Bytes r, size_t offInfo, size_t cbInfo, size_t offBits, size_t cbBits, const RECT& dest,
    RECT src, bool srcTopDown, DWORD rop)
{
    CheckedDib dib;
    if (!checkDib(r.sub(offInfo, cbInfo), r.sub(offBits, cbBits), limits_.maxDibPixels, dib))
        return false;
    const uint64_t pixels = uint64_t(dib.width) * uint64_t(std::abs(dib.height));
    if (!charge(pixels)
        || !admit(dest.left, dest.top, double(dest.left) + dest.right, double(dest.top) + dest.bottom,
            Stroke::None))
        return false;
    src = RECT { clampSource(src.left), clampSource(src.top), clampSource(src.right),
        clampSource(src.bottom) };
    // Top-down source rows of a bottom-up DIB are counted from its lower edge.
    if (srcTopDown && dib.height > 0)
        src.top = clampSource(int64_t(dib.height) - src.top - src.bottom);
    StretchDIBits(hdc_, dest.left, dest.top, dest.right, dest.bottom, src.left, src.top, src.right,
        src.bottom, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS, rop);
    return true;
}

} // namespace metafile
