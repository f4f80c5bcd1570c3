// Bit-field and 32-bit rows into 24-bit pictures.
#include "labeldoc/image/Bitfields.h"

#include <algorithm>
#include <bit>

namespace
{

// One channel of a mask: where its bits start, and its value scaled to 0..255. Channels of
// up to 8 bits go through a table, their bits repeated down the byte (5-bit 31 is 255, 16 is
// 132, as ImageMagick reads them); wider ones keep their top 8 bits.
class Channel
{
public:
    explicit Channel(uint32_t mask)
        : mask_(mask)
    {
        // With no bits the shift and table stay 0, so each pixel gives 0. Going on would count 32
        // trailing zeros, and a shift by 32 is undefined.
        if (mask == 0)
            return;
        shift_ = std::countr_zero(mask);
        const int width = std::bit_width(mask >> shift_);
        if (width > 8) {
            // A 10-bit channel drops 2 bits: 1023 becomes 255.
            drop_ = width - 8;
            return;
        }
        for (uint32_t v = 0; v < (uint32_t(1) << width); ++v) {
            uint32_t out = 0;
            // For 5 bits and v = 16, the first pass adds 16 << 3 = 128 and the second 16 >> 2 = 4,
            // which makes 132.
            for (int at = 8 - width; at > -width; at -= width)
                out |= at >= 0 ? v << at : v >> -at;
            table_[v] = BYTE(out);
        }
    }

    BYTE operator()(uint32_t pixel) const
    {
        // Without a drop the value has at most 8 bits, so it stays inside the table.
        const uint32_t v = (pixel & mask_) >> shift_;
        return drop_ ? BYTE(v >> drop_) : table_[v];
    }

private:
    uint32_t mask_;
    int shift_ = 0;
    int drop_ = 0;
    BYTE table_[256] = {};
};

} // namespace

void ConvertBitfieldRows(CRasterImage& image, const BYTE* pixels, size_t available, int bitCount,
    BitfieldMasks m, bool topDown, BYTE* alpha)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const size_t bytes = bitCount == 16 ? 2 : 4;
    const uint32_t used = bitCount == 16 ? 0xFFFF : 0xFFFFFFFF;
    // 16-bit rows are padded to four bytes: a width of 3 takes 8 bytes, not 6.
    const size_t sourceStride = bitCount == 16 ? size_t((w + 1) / 2) * 4 : size_t(w) * 4;
    const Channel red(m.red & used), green(m.green & used), blue(m.blue & used), opacity(m.alpha & used);
    // Without opacity bits the caller's plane is left alone, not filled with 0.
    if (!(m.alpha & used))
        alpha = nullptr;
    for (int r = 0; r < h; ++r) {
        const size_t at = size_t(r) * sourceStride;
        // Must come before the subtraction below, which would wrap round.
        if (at >= available)
            break;
        const BYTE* in = pixels + at;
        const size_t inRow = std::min(sourceStride, available - at);
        const int row = topDown ? h - 1 - r : r;
        BYTE* out = image.RowAt(row);
        BYTE* outAlpha = alpha ? alpha + size_t(row) * size_t(w) : nullptr;
        // A row cut short gives only its whole pixels: 5 bytes hold two 16-bit ones.
        for (int x = 0; x < w && size_t(x + 1) * bytes <= inRow; ++x, out += 3) {
            const BYTE* p = in + size_t(x) * bytes;
            uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
            if (bytes == 4)
                v |= uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            out[0] = blue(v);
            out[1] = green(v);
            out[2] = red(v);
            if (outAlpha)
                outAlpha[x] = opacity(v);
        }
    }
}

bool AnyFourthByte(const BYTE* pixels, size_t available)
{
    // An incomplete last pixel is not looked at.
    for (size_t i = 3; i < available; i += 4)
        if (pixels[i])
            return true;
    return false;
}
