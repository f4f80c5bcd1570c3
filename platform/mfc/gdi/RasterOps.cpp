// Binary and ternary raster operations and the brush pattern at a device pixel.
#include "platform/mfc/gdi/internal/Objects.h"

namespace gdi
{

// Combines pen, pattern, source and destination colours bit by bit under raster operation codes,
// and gives the brush colour at a device pixel. A code serves as a truth table, four entries for
// ROP2 and eight for ROP3, and the ropUses functions read from the same table which inputs matter.
// BrushSampler turns a brush and the context's colours into a solid colour or an ARGB tile once,
// in its constructor; at, opaque and qbrush then only read that.
QRgb rop2Apply(int rop2, QRgb pen, QRgb dst)
{
    // ROP2 codes count from 1, so subtracting 1 gives the table. R2_XORPEN is 7: 6 is binary 0110,
    // which keeps pen without destination and destination without pen.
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
    for (int i = 0; i < 8; ++i) {
        if (!((rop3 >> i) & 1))
            continue;
        // Bit i holds the result for pattern, source and destination equal to bits 2, 1 and 0 of
        // i. Code 0x5A has bits 1, 3, 4 and 6 set, which adds up to pattern XOR destination.
        uint32_t t = (i & 4 ? p : ~p) & (i & 2 ? s : ~s) & (i & 1 ? d : ~d);
        out |= t;
    }
    return out | 0xFF000000u;
}

bool ropUsesSource(DWORD rop)
{
    int r = (rop >> 16) & 0xFF;
    // An input matters if flipping its bit changes a table entry. Entries that differ only in the
    // source lie two apart: 0xCC shifted by 2 is 0x33, which differs from 0xCC under the mask, so
    // SRCCOPY needs a source.
    return (((r >> 2) ^ r) & 0x33) != 0;
}
bool ropUsesPattern(DWORD rop)
{
    int r = (rop >> 16) & 0xFF;
    return (((r >> 4) ^ r) & 0x0F) != 0;
}
bool ropUsesDest(DWORD rop)
{
    int r = (rop >> 16) & 0xFF;
    return (((r >> 1) ^ r) & 0x55) != 0;
}

// ---------------------------------------------------------------- brushes

namespace
{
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
        // In transparent mode the gaps get alpha 0, which at reports as nothing to paint.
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
        if (brush->monoPattern) {
            // A monochrome pattern takes its colours from the context: black pixels get the text
            // colour, others the background.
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
        solid = conv(brush->dcBrush ? dc->st.dcBrushColor : brush->color);
        break;
    }
}

bool BrushSampler::at(int x, int y, QRgb& out) const
{
    if (hollow)
        return false;
    if (pattern.isNull()) {
        out = solid;
        return true;
    }
    int w = pattern.width(), h = pattern.height();
    // C++ remainders can be negative: with width 8 and origin 3, x = 1 gives -2, and adding 8
    // makes it column 6.
    int px = ((x - orgX) % w + w) % w, py = ((y - orgY) % h + h) % h;
    QRgb c = reinterpret_cast<const QRgb*>(pattern.constScanLine(py))[px];
    if (qAlpha(c) == 0)
        return false;
    out = c | 0xFF000000u;
    return true;
}

bool BrushSampler::opaque() const
{
    if (hollow)
        return false;
    // A solid brush has a null pattern of height 0, so the loop is skipped and the answer is true.
    for (int y = 0; y < pattern.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(pattern.constScanLine(y));
        for (int x = 0; x < pattern.width(); ++x)
            if (qAlpha(row[x]) == 0)
                return false;
    }
    return true;
}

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
