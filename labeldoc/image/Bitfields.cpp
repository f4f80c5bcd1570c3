// Bit-field and 32-bit rows into 24-bit pictures.
#include "labeldoc/image/Bitfields.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{

// A channel shifted left (or right) by a count taken from a file's masks; a count outside
// 0..31 gives 0 for the channel.
BYTE shiftedLeft(uint32_t value, int count)
{
    return count < 0 || count > 31 ? 0 : BYTE(value << count);
}
BYTE shiftedRight(uint32_t value, int count)
{
    return count < 0 || count > 31 ? 0 : BYTE(value >> count);
}

} // namespace

void ConvertBitfieldRows(
    CRasterImage& image, const BYTE* pixels, size_t available, int bitCount, BitfieldMasks m, bool topDown)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const size_t sourceStride = bitCount == 16 ? size_t((w + 1) / 2) * 4 : size_t(w) * 4;
    const int nr = std::popcount(m.red & 0xFFFF);
    const int ng = std::popcount(m.green & 0xFFFF);
    const int nb = std::popcount(m.blue & 0xFFFF);
    for (int r = 0; r < h; ++r) {
        size_t at = size_t(r) * sourceStride;
        if (at >= available)
            break;
        const BYTE* in = pixels + at;
        size_t inRow = std::min(sourceStride, available - at);
        BYTE* out = image.RowAt(topDown ? h - 1 - r : r);
        for (int x = 0; x < w; ++x, out += 3) {
            if (bitCount == 16) {
                if (size_t(2 * x + 2) > inRow)
                    break;
                uint32_t lo = in[2 * x];
                uint32_t v = lo | uint32_t(in[2 * x + 1]) << 8;
                out[0] = shiftedLeft(m.blue & lo, 8 - nr);
                out[1] = shiftedRight(m.green & v, nr + ng - 8);
                out[2] = shiftedRight(m.red & v, nr + ng + nb - 8);
            } else {
                if (size_t(4 * x + 4) > inRow)
                    break;
                memcpy(out, in + 4 * x, 3);
            }
        }
    }
}
