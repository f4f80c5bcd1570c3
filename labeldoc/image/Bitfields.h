#pragma once
// 16- and 32-bit pixel rows (bit fields or plain) into a 24-bit picture. Shared by the
// packed-DIB import and the BMP decoder.
#include "labeldoc/image/RasterImage.h"

#include <cstddef>
#include <cstdint>

struct BitfieldMasks {
    uint32_t red, green, blue;
};

// The 5-5-5 layout of 16-bit pixels without masks.
constexpr BitfieldMasks kMasks555 { 0x7C00, 0x03E0, 0x001F };

// Source rows of ((width + 1) / 2) x 4 bytes (16 bits) or width x 4 bytes (32 bits; the
// masks are not consulted, the first three bytes are blue, green, red). Row r of the source
// goes to row r of the picture, or to row height - 1 - r when topDown. Only the available
// bytes are read; the rest of the picture stays as it is. A shift count that falls outside
// 0..31 (masks of 0 or all ones) gives 0 for its channel.
void ConvertBitfieldRows(CRasterImage& image, const BYTE* pixels, size_t available, int bitCount,
    BitfieldMasks masks, bool topDown);
