// BMP decoding: file header (or none), info header (the 12-byte OS/2 core header, or one of
// 16 to 124 bytes whose first 40 are the Windows fields), colour table, then the pixels by
// bit count and compression.
#include "labeldoc/image/Bitfields.h"
#include "labeldoc/image/BmpCodec.h"
#include "labeldoc/image/ByteOrder.h"
#include "labeldoc/image/ImageLimits.h"
#include "labeldoc/image/ImageStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

using image_bytes::le16;
using image_bytes::le32;

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;
constexpr size_t kCoreHeader = 12;
// The shortest OS/2 2.x header; its fields, and the longer headers' first 40 bytes, lie as
// the Windows info header's.
constexpr size_t kShortestHeader = 16;
constexpr size_t kV3Header = 56;
constexpr size_t kOs2v2Header = 64;
// Bit fields with an alpha mask after a 40-byte header.
constexpr DWORD kAlphaBitfields = 6;

// The info header from the stream into header. A core header is widened (width, height,
// planes and bit count, the rest 0); a shorter OS/2 2.x header leaves the fields it lacks 0.
// The stream is left after the first 40 bytes, or after a header shorter than that. A
// colour count of 0 becomes the full table of the bit count. False when no whole header
// can be read.
bool readInfoHeader(CImageStream* stream, BITMAPINFOHEADER& header)
{
    BYTE raw[kInfoHeader] = {};
    size_t got = stream->Read(raw, 1, sizeof raw);
    const DWORD length = got >= 4 ? le32(raw) : 0;
    if (got >= kCoreHeader && length == kCoreHeader) {
        memset(&header, 0, sizeof header);
        header.biSize = kCoreHeader;
        header.biWidth = le16(raw + 4);
        header.biHeight = le16(raw + 6);
        header.biPlanes = le16(raw + 8);
        header.biBitCount = le16(raw + 10);
        if (!stream->Seek(-long(got - kCoreHeader), SEEK_CUR))
            return false;
    } else if (length >= kShortestHeader && length < kInfoHeader && got >= length) {
        memset(raw + length, 0, sizeof raw - length);
        memcpy(&header, raw, sizeof header);
        if (!stream->Seek(-long(got - length), SEEK_CUR))
            return false;
    } else if (got == sizeof raw) {
        memcpy(&header, raw, sizeof header);
    } else {
        return false;
    }
    // (The image size is set again when the picture is created.)
    const int bits = header.biBitCount;
    if (header.biClrUsed == 0)
        header.biClrUsed = bits <= 8 ? DWORD(1) << bits : 0;
    return true;
}

} // namespace

bool CBmpCodec::Decode(CImageStream* stream)
{
    if (!stream)
        return false;
    const long start = stream->Tell();
    BYTE file[kFileHeader];
    size_t got = stream->Read(file, 1, sizeof file);
    if (got == 0) {
        SetLastError("Not a BMP");
        return false;
    }
    DWORD pixelOffset = 0;
    if (got == sizeof file && le16(file) == 0x4D42)
        pixelOffset = le32(file + 10);
    else if (!stream->Seek(start, SEEK_SET))
        return false;

    const long infoStart = stream->Tell();
    if (!readInfoHeader(stream, m_header)) {
        SetLastError("Error reading BMP info");
        return false;
    }
    const DWORD headerLength = m_header.biSize;
    const DWORD compression = m_header.biCompression;
    const int bitCount = m_header.biBitCount;
    const DWORD colours = m_header.biClrUsed;
    m_header.biSize = sizeof(BITMAPINFOHEADER);
    const bool topDown = m_header.biHeight < 0;
    const int64_t height = topDown ? -int64_t(m_header.biHeight) : int64_t(m_header.biHeight);
    const int createdBits = bitCount <= 1 ? 1 : bitCount <= 4 ? 4 : bitCount <= 8 ? 8 : 24;
    if (height > INT32_MAX || !image_limits::sizeAllowed(m_header.biWidth, height, createdBits)) {
        SetLastError("Can't allocate memory");
        return false;
    }
    // Uncompressed pixels that are mostly missing: the header's size is not the file's (a few
    // hundred bytes must not make a gigabyte picture). A file cut a little short, or a small
    // one cut anywhere, still decodes, the missing rows black.
    if (compression == BI_RGB
        || ((compression == BI_BITFIELDS || compression == kAlphaBitfields)
            && (bitCount == 16 || bitCount == 32))) {
        const uint64_t claimed = image_limits::rowStride(m_header.biWidth, bitCount) * uint64_t(height);
        const long end = stream->Size();
        const long at = pixelOffset != 0 ? start + long(pixelOffset) : stream->Tell();
        const uint64_t present = end > at ? uint64_t(end - at) : 0;
        if (claimed > present && claimed - present > std::max<uint64_t>(present, uint64_t(1) << 20)) {
            SetLastError("BMP pixel data missing");
            return false;
        }
    }
    if (height > INT32_MAX || !Create(m_header.biWidth, int(height), bitCount, IMAGE_FORMAT_BMP)) {
        SetLastError("Can't allocate memory");
        return false;
    }
    m_info.xDpi = image_limits::dpiOf(m_header.biXPelsPerMeter);
    m_info.yDpi = image_limits::dpiOf(m_header.biYPelsPerMeter);
    if (m_info.cancel) {
        SetLastError("Cancelled");
        return false;
    }

    // The colour table follows the whole info header, whatever its length (a length the
    // format does not know is read as 40).
    const bool knownLength = headerLength == kCoreHeader || headerLength >= kShortestHeader;
    const long tableAt = infoStart + long(knownLength ? headerLength : kInfoHeader);
    if (RGBQUAD* palette = GetPalette()) {
        if (!stream->Seek(tableAt, SEEK_SET)) {
            SetLastError("Error reading BMP info");
            return false;
        }
        const int entries = int(std::min<DWORD>(colours, DWORD(GetNumColors())));
        if (headerLength == kCoreHeader) {
            BYTE triples[3 * 256];
            size_t n = stream->Read(triples, 3, size_t(entries));
            for (size_t i = 0; i < n; ++i)
                palette[i] = RGBQUAD { triples[3 * i], triples[3 * i + 1], triples[3 * i + 2], 0 };
        } else {
            stream->Read(palette, sizeof(RGBQUAD), size_t(entries));
        }
    }
    if (m_info.cancel) {
        SetLastError("Cancelled");
        return false;
    }

    // Bit fields: the masks follow the first 40 bytes, after a 40-byte header (three, or four
    // with BI_ALPHABITFIELDS) or inside a longer one (V2 and up; V3 and up add the alpha
    // mask, which the OS/2 2.x header of 64 bytes does not have). Reading them after a 40-byte
    // header also sets a bare bitmap's pixels just after them.
    const bool bitfields = (compression == BI_BITFIELDS || compression == kAlphaBitfields)
        && (bitCount == 16 || bitCount == 32);
    BitfieldMasks masks = bitCount == 32 ? kMasks888 : kMasks555;
    if (bitfields) {
        const bool alphaMask
            = compression == kAlphaBitfields || (headerLength >= kV3Header && headerLength != kOs2v2Header);
        BYTE raw[16] = {};
        stream->Read(raw, 1, alphaMask ? 16 : 12);
        masks = BitfieldMasks { le32(raw), le32(raw + 4), le32(raw + 8), alphaMask ? le32(raw + 12) : 0 };
    }
    if (pixelOffset == 0 && !GetPalette() && knownLength && headerLength > kInfoHeader)
        stream->Seek(tableAt, SEEK_SET);
    if (pixelOffset != 0)
        stream->Seek(start + long(pixelOffset), SEEK_SET);

    switch (bitCount) {
    case 1:
    case 4:
    case 8:
        if (compression == BI_RGB)
            stream->Read(m_pBits, 1, m_header.biSizeImage);
        else if (compression == BI_RLE8)
            DecodeBmpRle8(stream, *this);
        else if (compression == BI_RLE4)
            DecodeBmpRle4(stream, *this);
        else {
            SetLastError("compression type not supported");
            return false;
        }
        break;
    case 16:
    case 32: {
        if (bitCount == 32 && compression != BI_RGB && !bitfields) {
            SetLastError("unknown compression");
            return false;
        }
        const size_t stride = bitCount == 16 ? size_t((GetWidth() + 1) / 2) * 4 : size_t(GetWidth()) * 4;
        size_t bytes = 0;
        BYTE* pixels = image_limits::multiply(stride, size_t(GetHeight()), &bytes)
            ? static_cast<BYTE*>(malloc(bytes))
            : nullptr;
        if (!pixels) {
            SetLastError("can't allocate memory");
            return false;
        }
        size_t read = stream->Read(pixels, 1, bytes);
        // Plain 32-bit pixels carry alpha in their fourth byte when any of them is not 0 (a
        // writer that leaves the byte reserved leaves it 0).
        if (bitCount == 32 && compression == BI_RGB && AnyFourthByte(pixels, read))
            masks.alpha = 0xFF000000;
        BYTE* alpha = nullptr;
        if (masks.alpha & (bitCount == 16 ? 0xFFFF : 0xFFFFFFFF)) {
            if (!AlphaCreate()) {
                free(pixels);
                SetLastError("can't allocate memory");
                return false;
            }
            AlphaSet(255); // rows the file lacks stay opaque, as they stay black
            alpha = GetAlpha();
        }
        ConvertBitfieldRows(*this, pixels, read, bitCount, masks, false, alpha);
        free(pixels);
        // An alpha plane that is opaque everywhere says nothing.
        if (alpha && std::all_of(alpha, alpha + size_t(GetWidth()) * size_t(GetHeight()), [](BYTE a) {
                return a == 255;
            }))
            AlphaDelete();
        break;
    }
    case 24:
        if (compression != BI_RGB) {
            SetLastError("unknown compression");
            return false;
        }
        stream->Read(m_pBits, 1, m_header.biSizeImage);
        break;
    default:
        break;
    }
    memcpy(m_pDib, &m_header, sizeof m_header);
    if (topDown && !Flip()) {
        SetLastError("Can't allocate memory");
        return false;
    }
    return true;
}
