// DIB sections: the caller's pixels in Windows layout kept in step with the working image.
#include "platform/mfc/gdi/internal/Objects.h"

#include <type_traits>

namespace gdi
{

namespace
{

// Counts the zero bits below the mask's lowest set bit: 0x03E0 gives 5, the distance its field
// must move to reach bit 0.
int maskShift(DWORD mask)
{
    // Shifting zero never brings up a set bit, so the loop below would not end on an empty mask.
    if (!mask)
        return 0;
    int s = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Counts the set bits: 0x7C00 gives 5. fromField and toField take the count as the field's width,
// which holds for masks whose set bits are adjacent.
int maskBits(DWORD mask)
{
    int n = 0;
    for (; mask; mask >>= 1)
        n += mask & 1;
    return n;
}

// Linear search by squared RGB distance. On a tie the lower index stays, since only a strictly
// smaller distance replaces the best; an empty table gives 0.
int nearestIndex(const std::vector<RGBQUAD>& table, QRgb c)
{
    int best = 0;
    // A negative distance means that no entry has been measured yet, so the first one is taken
    // whatever its distance.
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

// Turns one colour field of a pixel into 0..255. With a 5-bit mask, a field of 16 becomes 0x80,
// then 0x84 once its top bits are repeated below; a field of 31 becomes 0xFF.
int fromField(DWORD v, DWORD mask)
{
    int bits = maskBits(mask);
    if (!bits)
        return 0;
    DWORD x = (v & mask) >> maskShift(mask);
    // Wider fields lose their low bits: a 10-bit 1023 shifts down by 2 to 255.
    if (bits >= 8)
        return int(x >> (bits - 8));
    // Widen by repeating the top bits, so full scale stays full scale.
    DWORD r = x << (8 - bits);
    r |= r >> bits;
    return int(r & 0xFF);
}

// The reverse of fromField, for a component in 0..255. Narrow fields keep the top bits without
// rounding: 0x84 in 5 bits is 16 again, so a value widened by fromField returns to the same field.
DWORD toField(int c, DWORD mask)
{
    int bits = maskBits(mask);
    if (!bits)
        return 0;
    DWORD v = bits >= 8 ? DWORD(c) << (bits - 8) : DWORD(c) >> (8 - bits);
    return (v << maskShift(mask)) & mask;
}

// Refreshes the working image from the caller's pixels. The area is clipped to the image first, so
// callers may pass one that overhangs it; a bitmap without a section is left alone.
void Bitmap::pull(const QRect& area)
{
    if (!dib || !dibBits)
        return;
    QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return;
    const int bits = dibHeader.biBitCount;
    const bool fields = dibHeader.biCompression == BI_BITFIELDS;
    // The common layouts row by row without a per-pixel switch: a blit of a photo-sized
    // section costs one pass over the pixels it touches.
    if (!fields && (bits == 24 || bits == 32)) {
        // A fixed step a loop, so that the compiler can take several pixels at once.
        auto rows = [&](auto step) {
            const int n = r.width();
            for (int y = r.top(); y <= r.bottom(); ++y) {
                // A bottom-up section stores its last image row first: in an image 100 high, y 0
                // reads stored row 99.
                const uint8_t* in = dibBits + size_t(bottomUp ? image.height() - 1 - y : y) * dibStride
                    + size_t(r.left()) * step;
                QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y)) + r.left();
                // The bytes lie blue, green, red. The fourth byte of a 32-bit pixel is ignored and
                // the image's alpha set to opaque.
                for (int i = 0; i < n; ++i)
                    out[i] = 0xFF000000u | (QRgb(in[step * i + 2]) << 16) | (QRgb(in[step * i + 1]) << 8)
                        | QRgb(in[step * i]);
            }
        };
        if (bits == 24)
            rows(std::integral_constant<size_t, 3>());
        else
            rows(std::integral_constant<size_t, 4>());
        return;
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uint8_t* row = dibBits + size_t(bottomUp ? image.height() - 1 - y : y) * dibStride;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            QRgb c = 0;
            switch (bits) {
            case 32: {
                DWORD v;
                // Copying the four bytes avoids any demand on the alignment of the caller's
                // memory.
                std::memcpy(&v, row + 4 * x, 4);
                c = fields
                    ? qRgb(fromField(v, bitfields[0]), fromField(v, bitfields[1]), fromField(v, bitfields[2]))
                    : qRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
                break;
            }
            case 24:
                c = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            case 16: {
                WORD v = WORD(row[2 * x] | (row[2 * x + 1] << 8));
                // Without explicit masks a 16-bit pixel is 5-5-5, with the top bit unused. push
                // must use the same defaults, or the two directions would disagree.
                DWORD rm = fields ? bitfields[0] : 0x7C00, gm = fields ? bitfields[1] : 0x03E0,
                      bm = fields ? bitfields[2] : 0x001F;
                c = qRgb(fromField(v, rm), fromField(v, gm), fromField(v, bm));
                break;
            }
            case 8:
            case 4:
            case 1: {
                int idx;
                // Packed pixels run from the high bits down: at 4 bits, x 1 is the low nibble of
                // byte 0; at 1 bit, x 3 is found by shifting right by 4.
                if (bits == 8)
                    idx = row[x];
                else if (bits == 4)
                    idx = (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
                else
                    idx = (row[x / 8] >> (7 - (x & 7))) & 1;
                // An index beyond the table leaves c at 0, which ends up as opaque black.
                if (size_t(idx) < colorTable.size()) {
                    const RGBQUAD& q = colorTable[idx];
                    c = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
                }
                break;
            }
            }
            out[x] = c | 0xFF000000u;
        }
    }
}

// Writes the working image back over the caller's pixels, with the same clipping and row order as
// pull. Alpha is dropped. For indexed and narrow formats the section holds only the nearest or
// truncated colour, so a later pull brings back that colour and not the one drawn.
void Bitmap::push(const QRect& area)
{
    if (!dib || !dibBits)
        return;
    QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return;
    const int bits = dibHeader.biBitCount;
    const bool fields = dibHeader.biCompression == BI_BITFIELDS;
    if (!fields && (bits == 24 || bits == 32)) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            uint8_t* out = dibBits + size_t(bottomUp ? image.height() - 1 - y : y) * dibStride;
            const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y)) + r.left();
            if (bits == 32) {
                // The fourth byte is 0, as the general path writes it.
                out += size_t(r.left()) * 4;
                for (int x = r.left(); x <= r.right(); ++x, out += 4) {
                    const uint32_t v = *in++ & 0x00FFFFFFu;
                    std::memcpy(out, &v, 4);
                }
            } else {
                out += size_t(r.left()) * 3;
                for (int x = r.left(); x <= r.right(); ++x, out += 3, ++in) {
                    out[0] = uint8_t(*in);
                    out[1] = uint8_t(*in >> 8);
                    out[2] = uint8_t(*in >> 16);
                }
            }
        }
        return;
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uint8_t* row = dibBits + size_t(bottomUp ? image.height() - 1 - y : y) * dibStride;
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            QRgb c = in[x];
            switch (bits) {
            case 32: {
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
                // Two pixels share the byte, so the neighbour's nibble is kept; the clipped area
                // may start or end in the middle of a byte. The index is merged unmasked, which
                // relies on a table of at most 16 entries.
                uint8_t& b = row[x / 2];
                b = (x & 1) ? uint8_t((b & 0xF0) | idx) : uint8_t((b & 0x0F) | (idx << 4));
                break;
            }
            case 1: {
                int idx = nearestIndex(colorTable, c);
                uint8_t& b = row[x / 8];
                // The leftmost pixel is the highest bit: x 3 gives 0x10. The other seven bits of
                // the byte stay as they were.
                uint8_t bit = uint8_t(0x80 >> (x & 7));
                b = idx ? (b | bit) : (b & ~bit);
                break;
            }
            }
        }
    }
}

} // namespace gdi
