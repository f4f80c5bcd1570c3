// Metafile decoding: the bits become an enhanced metafile (a placeable Windows metafile
// through a picture description of its box at the screen's resolution, anything else as
// enhanced-metafile bits), which is played onto a white 24-bit DIB section of at most
// 4000 pixels a side and read into the picture.
#include "labeldoc/image/ByteOrder.h"
#include "labeldoc/image/ImageLimits.h"
#include "labeldoc/image/ImageStream.h"
#include "labeldoc/image/MetafileCodec.h"
#include "platform/mfc/gdi/AfxGdi.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

using image_bytes::le16;
using image_bytes::le32;

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableHeader = 22;
constexpr size_t kMetafileHeader = 18;
// Larger files are not metafiles this decoder would play.
constexpr long kMaxBytes = long(1) << 28;
constexpr int64_t kMaxSide = 4000;

struct Picture {
    HENHMETAFILE emf = nullptr;
    int64_t width = 0;
    int64_t height = 0;
    ~Picture()
    {
        if (emf)
            DeleteEnhMetaFile(emf);
    }
};

void screenResolution(int* across, int* down)
{
    HDC screen = GetDC(nullptr);
    *across = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    *down = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
}

// A placeable Windows metafile from the stream's position; false (the stream wherever it
// stopped) when the bits are not one.
bool readPlaceable(CImageStream* stream, long start, Picture* picture)
{
    BYTE header[kPlaceableHeader];
    if (stream->Read(header, 1, sizeof header) != sizeof header || le32(header) != kPlaceableKey)
        return false;
    WORD sum = 0;
    for (size_t i = 0; i < 10; ++i)
        sum ^= le16(header + 2 * i);
    const int unitsPerInch = le16(header + 14);
    if (sum != le16(header + 20) || unitsPerInch < 1 || unitsPerInch > 2540)
        return false;
    BYTE metafile[kMetafileHeader];
    if (stream->Read(metafile, 1, sizeof metafile) != sizeof metafile)
        return false;
    const int type = le16(metafile);
    const uint64_t bytes = uint64_t(le32(metafile + 6)) * 2;
    const long size = stream->Size() - start;
    if ((type != 1 && type != 2) || bytes > uint64_t(std::max(size, 0L)) || bytes > uint64_t(kMaxBytes))
        return false;
    std::vector<BYTE> bits(bytes);
    if (!stream->Seek(start + long(kPlaceableHeader), SEEK_SET)
        || stream->Read(bits.data(), 1, bits.size()) != bits.size())
        return false;

    int across, down;
    screenResolution(&across, &down);
    const int64_t boxWidth = int64_t(int16_t(le16(header + 10))) - int16_t(le16(header + 6));
    const int64_t boxHeight = int64_t(int16_t(le16(header + 12))) - int16_t(le16(header + 8));
    METAFILEPICT description { MM_ANISOTROPIC, LONG(boxWidth * across / unitsPerInch),
        LONG(boxHeight * down / unitsPerInch), nullptr };
    if (description.xExt < 6554)
        while (description.yExt < 6554 && description.xExt < 6553 && description.xExt > 0
            && description.yExt > 0) {
            description.xExt *= 10;
            description.yExt *= 10;
        }
    picture->emf = SetWinMetaFileBits(UINT(bits.size()), bits.data(), nullptr, &description);
    picture->width = boxWidth * across / unitsPerInch;
    picture->height = boxHeight * down / unitsPerInch;
    return picture->emf != nullptr;
}

// Enhanced-metafile bits: the whole stream from start.
bool readEnhanced(CImageStream* stream, long start, Picture* picture)
{
    const long size = stream->Size() - start;
    if (size <= 0 || size > kMaxBytes || !stream->Seek(start, SEEK_SET))
        return false;
    std::vector<BYTE> bits(static_cast<size_t>(size));
    if (stream->Read(bits.data(), 1, bits.size()) != bits.size())
        return false;
    picture->emf = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
    ENHMETAHEADER header;
    if (!picture->emf || !GetEnhMetaFileHeader(picture->emf, sizeof header, &header))
        return false;
    picture->width = int64_t(header.rclBounds.right) - header.rclBounds.left;
    picture->height = int64_t(header.rclBounds.bottom) - header.rclBounds.top;
    return true;
}

// Plays the picture onto a white DIB section of width x height and copies its rows into
// image; false when a context, the section or the picture's rows cannot be had.
bool play(const Picture& picture, int width, int height, CRasterImage& image, bool* noPalette)
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return false;
    BITMAPINFO info {};
    info.bmiHeader
        = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) {
        DeleteDC(dc);
        return false;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, section);
    const RECT rect { 0, 0, width, height };
    SetBkColor(dc, RGB(255, 255, 255));
    ExtTextOut(dc, 0, 0, ETO_OPAQUE, &rect, "", 0, nullptr);

    HPALETTE palette = nullptr;
    HPALETTE oldPalette = nullptr;
    const UINT entries = GetEnhMetaFilePaletteEntries(picture.emf, 0, nullptr);
    if (entries != 0 && entries != UINT(GDI_ERROR)) {
        std::vector<BYTE> block(sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY));
        auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
        logical->palVersion = 0x300;
        logical->palNumEntries = WORD(std::min<UINT>(entries, 0xFFFF));
        GetEnhMetaFilePaletteEntries(picture.emf, logical->palNumEntries, logical->palPalEntry);
        palette = CreatePalette(logical);
        if (!palette) {
            *noPalette = true;
        } else {
            oldPalette = SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
        }
    }
    int rows = 0;
    if (!*noPalette) {
        // A record the player cannot draw ends the picture; what was drawn stays.
        PlayEnhMetaFile(dc, picture.emf, &rect);
        if (image.Create(width, height, 24, IMAGE_FORMAT_WMF)) {
            SelectObject(dc, oldBitmap);
            oldBitmap = nullptr;
            rows = GetDIBits(dc, section, 0, UINT(height), image.GetBits(),
                reinterpret_cast<BITMAPINFO*>(image.GetDib()), DIB_RGB_COLORS);
        }
    }
    if (oldPalette)
        SelectPalette(dc, oldPalette, FALSE);
    if (palette)
        DeleteObject(palette);
    if (oldBitmap)
        SelectObject(dc, oldBitmap);
    DeleteObject(section);
    DeleteDC(dc);
    return rows > 0;
}

} // namespace

bool CMetafileCodec::Decode(CImageStream* stream)
{
    if (!stream)
        return false;
    const long start = stream->Tell();
    Picture picture;
    if (!readPlaceable(stream, start, &picture)) {
        if (picture.emf) {
            DeleteEnhMetaFile(picture.emf);
            picture.emf = nullptr;
        }
        if (!readEnhanced(stream, start, &picture)) {
            SetLastError("corrupted WMF");
            return false;
        }
    }
    if (m_info.cancel) {
        SetLastError("Cancelled");
        return false;
    }
    // A box of no size, or given the wrong way round, holds nothing to show.
    int64_t width = picture.width;
    int64_t height = picture.height;
    if (width <= 0 || height <= 0) {
        SetLastError("empty WMF");
        return false;
    }
    if (width > kMaxSide) {
        height = height * kMaxSide / width;
        width = kMaxSide;
    }
    if (height > kMaxSide) {
        width = width * kMaxSide / height;
        height = kMaxSide;
    }
    if (width <= 0 || height <= 0) {
        SetLastError("empty WMF");
        return false;
    }
    // A picture that could not be created is not played.
    if (!image_limits::sizeAllowed(width, height, 24))
        return false;
    bool noPalette = false;
    CRasterImage image(IMAGE_FORMAT_WMF);
    const bool played = play(picture, int(width), int(height), image, &noPalette);
    if (noPalette || m_info.cancel) {
        SetLastError("Cancelled");
        return false;
    }
    if (!played)
        return false;
    memcpy(image.GetDib(), &image.Header(), sizeof(BITMAPINFOHEADER));
    Transfer(image);
    return true;
}
