#pragma once
// 16- and 32-bit pixel rows (bit fields or plain) into a 24-bit picture, with an alpha plane
// where the masks give one. Shared by the packed-DIB import and the BMP decoder.
#include "labeldoc/image/RasterImage.h"

#include <cstddef>
#include <cstdint>

struct BitfieldMasks {
    uint32_t red, green, blue;
    uint32_t alpha = 0; // 0: no alpha channel
};

// The 5-5-5 layout of 16-bit pixels without masks, and the blue, green, red (and fourth)
// bytes of 32-bit pixels without masks.
constexpr BitfieldMasks kMasks555 { 0x7C00, 0x03E0, 0x001F };
constexpr BitfieldMasks kMasks888 { 0xFF0000, 0xFF00, 0xFF };

// Source rows of ((width + 1) / 2) x 4 bytes (16 bits) or width x 4 bytes (32 bits). Each
// channel is the pixel's bits under its mask, scaled to 0..255 (a 5-bit 31 is 255, as an
// 8-bit 255 is). Row r of the source goes to row r of the picture, or to row height - 1 - r
// when topDown; with an alpha mask and an alpha plane given (width x height bytes, rows as
// the picture's), the alpha values go there. Only the available bytes are read; the rest of
// the picture stays as it is. A mask of 0 gives 0 for its channel; 16-bit pixels use only the
// masks' low 16 bits.
void ConvertBitfieldRows(CRasterImage& image, const BYTE* pixels, size_t available, int bitCount,
    BitfieldMasks masks, bool topDown, BYTE* alpha = nullptr);

// Whether any fourth byte of the 32-bit rows (width x 4 bytes each) is not 0.
bool AnyFourthByte(const BYTE* pixels, size_t available);
