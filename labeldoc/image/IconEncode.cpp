// Icon encoding: a one-icon file at the picture's depth, or 32 bits for a colour picture
// with an alpha plane; the AND mask marks the transparent pixels.
#include "labeldoc/image/ByteOrder.h"
#include "labeldoc/image/IconCodec.h"
#include "labeldoc/image/ImageStream.h"

#include <string>

using image_bytes::appendLe16;
using image_bytes::appendLe32;

// Assembles a complete icon file in a string and writes it in one go. The order is fixed:
// directory, one entry, bitmap header, palette, pixels, mask. All sizes are worked out first
// because the entry and header state them ahead of the data. Rows are copied in the picture's own
// bottom-up order, which Decode expects.
bool CIconCodec::Encode(CImageStream* stream)
{
    if (!stream || !m_pDib)
        return false;
    const int w = GetWidth();
    const int h = GetHeight();
    if (w > 255 || h > 255) {
        SetLastError("Can't save this image as icon");
        return false;
    }
    const RGBQUAD* palette = GetPalette();
    if (GetBpp() <= 8 && !palette)
        return false;
    // A palette picture keeps its depth even with an alpha plane; only its fully transparent
    // pixels survive, through the mask.
    const bool rgba = !palette && m_pAlpha;
    const int bits = rgba ? 32 : GetBpp();
    const size_t maskRow = size_t(w + 31) / 32 * 4;
    const size_t maskSize = maskRow * size_t(h);
    const size_t colourSize = rgba ? size_t(w) * size_t(h) * 4 : size_t(m_header.biSizeImage);
    const size_t paletteSize = size_t(GetNumColors()) * sizeof(RGBQUAD);

    std::string out;
    appendLe16(out, 0);
    appendLe16(out, 1);
    appendLe16(out, 1);
    out += char(w);
    out += char(h);
    // 256 colours become 0, and bitCountOf then takes the depth from the bit field.
    out += char(GetNumColors() & 0xFF);
    out += char(0);
    appendLe16(out, 0);
    appendLe16(out, DWORD(bits));
    // A 32 x 32 picture with 256 colours gives 40 + 1024 + 1024 + 128 = 2216.
    appendLe32(out, DWORD(40 + paletteSize + colourSize + maskSize));
    // The data follows the 6-byte directory and its single 16-byte entry.
    appendLe32(out, 22);

    appendLe32(out, 40);
    appendLe32(out, DWORD(w));
    // The height counts the colour rows and the mask rows together.
    appendLe32(out, DWORD(h * 2));
    appendLe16(out, 1);
    appendLe16(out, DWORD(bits));
    appendLe32(out, 0);
    appendLe32(out, DWORD(colourSize));
    for (int i = 0; i < 4; ++i)
        appendLe32(out, 0);
    if (palette)
        out.append(reinterpret_cast<const char*>(palette), paletteSize);
    if (rgba) {
        for (int y = 0; y < h; ++y) {
            const BYTE* row = RowAt(y);
            for (int x = 0; x < w; ++x) {
                out.append(reinterpret_cast<const char*>(row + 3 * x), 3);
                out += char(m_pAlpha[size_t(y) * size_t(w) + size_t(x)]);
            }
        }
    } else {
        out.append(reinterpret_cast<const char*>(m_pBits), colourSize);
    }

    const bool paletteAlpha = HasPaletteAlpha();
    const bool keyed = m_info.transparentIndex != -1;
    const RGBQUAD key = GetTransparentColour();
    std::string mask(maskSize, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const RGBQUAD c = GetPixelColor(x, y);
            // The key is compared by colour, so pixels of another palette index with that same
            // colour are masked too. Partly transparent pixels stay unmasked.
            if ((m_pAlpha && AlphaGetAt(x, y) == 0) || (paletteAlpha && c.rgbReserved == 0)
                || (keyed && c == key))
                mask[size_t(y) * maskRow + size_t(x) / 8] |= char(0x80 >> (x & 7));
        }
    out += mask;
    if (stream->Write(out.data(), 1, out.size()) != out.size()) {
        SetLastError("Error saving ICO file");
        return false;
    }
    return true;
}
