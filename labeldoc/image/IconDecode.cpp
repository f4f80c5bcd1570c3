// Icon decoding: directory, then the chosen icon's colour table, pixels and AND mask.
#include "labeldoc/image/ByteOrder.h"
#include "labeldoc/image/IconCodec.h"
#include "labeldoc/image/ImageLimits.h"
#include "labeldoc/image/ImageStream.h"
#include "labeldoc/image/PngCodec.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

using image_bytes::le16;
using image_bytes::le32;

// Loads one icon, chosen by m_info.frameIndex, from a directory of 16-byte entries. The entry
// gives the size, depth and data offset; data that starts with the PNG signature goes to
// decodePng, and other data is read in file order as header, colour table, pixels and mask. Pixel,
// alpha and mask rows all run from the bottom up, so they are matched by the same row number.
// Missing pixel or mask data does not fail the decoding.
constexpr size_t kEntry = 16;
const BYTE kPngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

int bitCountOf(const BYTE* entry)
{
    // The colour count decides first, and the bit field counts only when it is 0: 16 colours give
    // 4 bits, while 0 colours give 32 for a field of 32 and 8 for a field of 0 or 4.
    const int colours = entry[2];
    if (colours >= 1 && colours <= 2)
        return 1;
    if (colours >= 3 && colours <= 16)
        return 4;
    if (colours >= 17)
        return 8;
    const int bits = le16(entry + 6);
    return bits > 8 ? bits : 8;
}

// A size byte of 0 stands for 256 pixels, as in icons of 256 x 256.
int sizeOf(BYTE b)
{
    return b == 0 ? 256 : b;
}

} // namespace

bool CIconCodec::decodePng(CImageStream* stream)
{
    CPngCodec png;
    png.Info().cancel = m_info.cancel;
    if (!png.Decode(stream)) {
        SetLastError(png.GetLastError());
        return false;
    }
    // Read before Transfer and put back after it, so they keep describing the icon directory and
    // not the PNG picture.
    const int frames = m_info.frameCount;
    const int frame = m_info.frameIndex;
    Transfer(png);
    m_info.formatId = IMAGE_FORMAT_ICO;
    m_info.frameCount = frames;
    m_info.frameIndex = frame;
    return true;
}

bool CIconCodec::Decode(CImageStream* stream)
{
    if (!stream)
        return false;
    BYTE directory[6];
    if (stream->Read(directory, 1, sizeof directory) != sizeof directory || le16(directory) != 0
        || le16(directory + 2) != 1)
        return false;
    const int count = le16(directory + 4);
    // Set before the index is checked, so the count is known even when the index is out of range.
    m_info.frameCount = count;
    const int frame = m_info.frameIndex;
    if (frame < 0 || frame >= count)
        return false;
    // Entries up to the chosen one; a directory cut short before it fails.
    std::vector<BYTE> entries(size_t(frame + 1) * kEntry);
    if (stream->Read(entries.data(), 1, entries.size()) != entries.size())
        return false;
    // Frame 2 starts at byte 32 of the entries, with its data offset at byte 44.
    const BYTE* entry = entries.data() + size_t(frame) * kEntry;
    const DWORD offset = le32(entry + 12);

    // A failed seek or short read here is no error; the data is then taken as a bitmap.
    BYTE signature[8] = {};
    if (stream->Seek(long(offset), SEEK_SET)
        && stream->Read(signature, 1, sizeof signature) == sizeof signature
        && memcmp(signature, kPngSignature, sizeof signature) == 0) {
        // The signature check moved the stream, and the PNG codec needs the signature too.
        stream->Seek(long(offset), SEEK_SET);
        return decodePng(stream);
    }

    const int bits = bitCountOf(entry);
    const int width = sizeOf(entry[0]);
    const int height = sizeOf(entry[1]);
    if (!Create(width, height, bits, IMAGE_FORMAT_ICO)) {
        SetLastError("Can't allocate memory");
        return false;
    }
    // The 40-byte bitmap header is skipped, as size and depth come from the directory entry. Its
    // height field would count the mask rows as well.
    stream->Seek(long(offset) + 40, SEEK_SET);
    if (RGBQUAD* palette = GetPalette())
        stream->Read(palette, sizeof(RGBQUAD), size_t(GetNumColors()));

    const size_t w = size_t(width);
    const size_t h = size_t(height);
    if (bits == 32) {
        std::vector<BYTE> pixels(w * h * 4);
        size_t got = stream->Read(pixels.data(), 1, pixels.size());
        // Pixels missing from a short file become black with alpha 0.
        memset(pixels.data() + got, 0, pixels.size() - got);
        if (!AlphaCreate()) {
            SetLastError("Can't allocate memory");
            return false;
        }
        for (size_t y = 0; y < h; ++y) {
            const BYTE* in = pixels.data() + y * w * 4;
            // Source rows are w * 4 bytes without padding and alpha rows w bytes; the picture's
            // rows are found through RowAt because their length can include padding.
            BYTE* out = RowAt(int(y));
            BYTE* alpha = m_pAlpha + y * w;
            for (size_t x = 0; x < w; ++x, in += 4, out += 3) {
                memcpy(out, in, 3);
                alpha[x] = in[3];
            }
        }
    } else {
        stream->Read(m_pBits, 1, m_header.biSizeImage);
    }

    // 32-bit icons carry their transparency in the alpha bytes; their mask is only what
    // older systems draw with, often cut at half opacity, and is not applied.
    if (bits == 32)
        return true;
    // Mask rows hold one bit per pixel, padded to 4 bytes: a width of 48 gives 79 / 32 * 4 = 8
    // bytes.
    const size_t maskRow = (w + 31) / 32 * 4;
    // Starts as zeros, so mask rows missing from a short file count as opaque.
    std::vector<BYTE> mask(maskRow * h);
    stream->Read(mask.data(), 1, mask.size());
    if (!m_pAlpha) {
        if (!AlphaCreate()) {
            SetLastError("Can't allocate memory");
            return false;
        }
        AlphaSet(255);
    }
    bool masked = false;
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            if (mask[y * maskRow + x / 8] & (0x80 >> (x & 7))) {
                m_pAlpha[y * w + x] = 0;
                masked = true;
            }
    // A mask without a set bit hides nothing, so the picture is left without an alpha plane.
    if (!masked)
        AlphaDelete();
    return true;
}
