// The picture's life cycle and attributes: construction, creation, copies, transfer,
// ghosts and the attribute record.
#include "labeldoc/image/RasterImage.h"

#include "labeldoc/image/ImageLimits.h"
#include "platform/mfc/afxobj.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

// 72 * 39.37 is 2834.6, rounded up; pixelsPerMetre(72) gives the same value.
constexpr LONG kPixelsPerMetreAt72Dpi = 2835;

void setDefaults(RasterImageInfo& info, int formatId)
{
    memset(&info, 0, sizeof info);
    info.formatId = formatId;
    // Zero would be a valid palette index, so "none" has to be set as -1.
    info.transparentIndex = -1;
    info.jpegQuality = 75;
    info.xDpi = 72;
    info.yDpi = 72;
    info.alphaMax = 255;
    info.drawEnabled = 1;
    info.useAlphaChannel = 1;
}

void setDefaults(BITMAPINFOHEADER& header)
{
    memset(&header, 0, sizeof header);
    header.biSize = sizeof header;
    header.biXPelsPerMeter = kPixelsPerMetreAt72Dpi;
    header.biYPelsPerMeter = kPixelsPerMetreAt72Dpi;
}

// Rounds up to a depth the picture can hold: 2 becomes 4, 5 becomes 8, and 16 or 32 become 24.
int roundBitCount(int bitCount)
{
    if (bitCount <= 1)
        return 1;
    if (bitCount <= 4)
        return 4;
    if (bitCount <= 8)
        return 8;
    return 24;
}

LONG pixelsPerMetre(int dpi)
{
    // Adding 0.5 before floor rounds to the nearest: 300 dpi is 11811.02 and gives 11811.
    return image_limits::clampToInt(std::floor(double(dpi) * 39.37007874015748 + 0.5));
}

} // namespace

CRasterImage::CRasterImage(int formatId)
{
    setDefaults(m_info, formatId);
    setDefaults(m_header);
}

CRasterImage::CRasterImage(int width, int height, int bitCount, int formatId)
    : CRasterImage(formatId)
{
    Create(width, height, bitCount, formatId);
}

CRasterImage::CRasterImage(const CRasterImage& source, bool copyPixels, bool copySelection, bool copyAlpha)
    : CRasterImage(source.m_info.formatId)
{
    Copy(source, copyPixels, copySelection, copyAlpha);
}

CRasterImage::CRasterImage(CRasterImage&& other) noexcept
    : CRasterImage(other.m_info.formatId)
{
    Transfer(other);
}

CRasterImage::~CRasterImage()
{
    Destroy();
}

// willWrite sets the three pointers to null before it drops the last reference, which is how a
// picture takes its buffers back without their being freed here.
RasterBuffers::~RasterBuffers()
{
    free(selection);
    free(alpha);
    free(dib);
}

// Three cases of ownership: shared buffers lose one holder, a ghost's belong to another picture
// and are left alone, and the picture's own are freed. Header and attribute record stay, so
// IsValid and not GetWidth tells whether there is a picture.
void CRasterImage::freeDib()
{
    if (m_shared) {
        m_shared.reset(); // the last holder frees them
    } else if (!m_pGhostOf) {
        free(m_pSelection);
        free(m_pAlpha);
        free(m_pDib);
    }
    m_source.reset();
    m_sourceFormat = -1;
    m_pSelection = nullptr;
    m_pAlpha = nullptr;
    m_pDib = nullptr;
    m_pBits = nullptr;
    m_pGhostOf = nullptr;
}

void CRasterImage::freeCache()
{
    delete[] m_pCache;
    m_pCache = nullptr;
    m_cacheFromDisplay = false;
    m_display.reset();
}

void CRasterImage::Destroy()
{
    freeDib();
    freeCache();
}

void CRasterImage::SetCacheSize(int width, int height)
{
    m_cacheWidth = width;
    m_cacheHeight = height;
}

BYTE* CRasterImage::Create(int width, int height, int bitCount, int formatId)
{
    freeDib();
    freeCache();
    m_cacheWidth = width;
    m_cacheHeight = height;
    bitCount = roundBitCount(bitCount);
    // Tested after the rounding, so the limit applies to the depth that is really stored. The old
    // picture is already gone when the size is refused.
    if (!image_limits::sizeAllowed(width, height, bitCount))
        return nullptr;
    int entries = bitCount == 24 ? 0 : 1 << bitCount;
    // Create sets just the colour type, stride and format in the record. Other attributes, such as
    // the transparent index, are kept, and Copy relies on this.
    m_info.colourType = bitCount == 24 ? IMAGE_COLOUR_RGB : IMAGE_COLOUR_PALETTE;
    m_info.rowStride = int32_t(image_limits::rowStride(width, bitCount));
    m_info.formatId = formatId;
    m_header.biWidth = width;
    m_header.biHeight = height;
    m_header.biPlanes = 1;
    m_header.biBitCount = WORD(bitCount);
    m_header.biCompression = BI_RGB;
    m_header.biSizeImage = DWORD(m_info.rowStride) * DWORD(height);
    m_header.biClrUsed = DWORD(entries);
    m_header.biClrImportant = 0;
    // Zeroed: palette entries black, pixels index 0 or black, so no heap contents reach a
    // picture whose decoder leaves pixels unwritten.
    m_pDib = static_cast<BYTE*>(calloc(GetSize(), 1));
    if (!m_pDib)
        return nullptr;
    if (m_pSelection)
        SelectionDelete();
    // The block begins with a copy of m_header; later changes to the member do not reach it by
    // themselves.
    memcpy(m_pDib, &m_header, sizeof m_header);
    // For 8 bits the pixels start at 40 + 256 * 4 = 1064; for 24 bits there is no palette and they
    // start at 40.
    m_pBits = m_pDib + sizeof m_header + size_t(entries) * sizeof(RGBQUAD);
    return m_pDib;
}

void CRasterImage::Copy(const CRasterImage& source, bool copyPixels, bool copySelection, bool copyAlpha)
{
    if (&source == this)
        return;
    // Must come before Create, which then puts in the stride and colour type that fit the new DIB.
    m_info = source.m_info;
    if (!Create(source.GetWidth(), source.GetHeight(), source.GetBpp(), source.m_info.formatId))
        return;
    m_header.biXPelsPerMeter = source.m_header.biXPelsPerMeter;
    m_header.biYPelsPerMeter = source.m_header.biYPelsPerMeter;
    if (copyPixels && source.m_pDib) {
        memcpy(m_pDib, source.m_pDib, GetSize());
        // The copied block brought the source's embedded header, so this picture's own header is
        // written over it.
        memcpy(m_pDib, &m_header, sizeof m_header);
    } else {
        SetPaletteRaw(source.GetPalette(), 256);
    }
    // Mask and alpha plane have one byte per pixel and no row padding. If memory for either runs
    // out, the copy goes on without it.
    size_t plane = size_t(GetWidth()) * size_t(GetHeight());
    if (copySelection && source.m_pSelection) {
        if (BYTE* mask = static_cast<BYTE*>(malloc(plane))) {
            memcpy(mask, source.m_pSelection, plane);
            m_pSelection = mask;
        }
    }
    if (copyAlpha && source.m_pAlpha) {
        if (BYTE* alpha = static_cast<BYTE*>(malloc(plane))) {
            memcpy(alpha, source.m_pAlpha, plane);
            m_pAlpha = alpha;
        }
    }
}

// Does nothing once there are pixels, because the record's stride and colour type have to match
// the DIB.
void CRasterImage::CopyInfo(const CRasterImage& source)
{
    if (!m_pDib)
        m_info = source.m_info;
}

// This picture becomes what source holds (header, record, DIB, mask, alpha plane), with no
// resampled copy.
void CRasterImage::takeContentOf(CRasterImage& source, CRasterImage* ghostOf)
{
    // Has to come first: it needs the old ghost pointer and holders to know what may be freed, and
    // it clears the members that are set below.
    Destroy();
    m_header = source.m_header;
    m_info = source.m_info;
    m_pDib = source.m_pDib;
    m_pBits = source.m_pBits;
    m_pSelection = source.m_pSelection;
    m_pAlpha = source.m_pAlpha;
    m_pGhostOf = ghostOf;
    // A ghost holds nothing; a transfer takes the holders along.
    if (!ghostOf || ghostOf != &source) {
        m_shared = std::move(source.m_shared);
        m_source = std::move(source.m_source);
        m_sourceFormat = source.m_sourceFormat;
    }
    m_cacheWidth = GetWidth();
    m_cacheHeight = GetHeight();
}

void CRasterImage::Transfer(CRasterImage& source)
{
    if (&source == this)
        return;
    // Passing on the ghost pointer keeps ownership right: what is taken from a ghost still belongs
    // to the picture the ghost was made of.
    takeContentOf(source, source.m_pGhostOf);
    source.freeCache();
    memset(&source.m_header, 0, sizeof source.m_header);
    memset(&source.m_info, 0, sizeof source.m_info);
    // Cleared and not freed, since this picture now uses the buffers; the source's destructor
    // would otherwise free them a second time.
    source.m_pDib = source.m_pBits = source.m_pSelection = source.m_pAlpha = nullptr;
    source.m_pGhostOf = nullptr;
}

// A ghost borrows plain pointers and takes no reference, so the source must outlive it and keep
// its buffers in place meanwhile.
void CRasterImage::MakeGhostOf(CRasterImage& source)
{
    takeContentOf(source, &source);
}

std::shared_ptr<const RasterShare> CRasterImage::Share()
{
    if (!m_pDib || m_pGhostOf)
        return nullptr;
    // The first share hands the buffers over to a RasterBuffers, while the picture's own pointers
    // go on pointing at them. From then on willWrite must run before any write, or the snapshots
    // would change too.
    if (!m_shared) {
        m_shared = std::make_shared<RasterBuffers>();
        m_shared->dib = m_pDib;
        m_shared->alpha = m_pAlpha;
        m_shared->selection = m_pSelection;
    }
    auto share = std::make_shared<RasterShare>();
    share->buffers = m_shared;
    share->header = m_header;
    share->source = m_source;
    share->sourceFormat = m_sourceFormat;
    return share;
}

void CRasterImage::Adopt(const RasterShare& share)
{
    freeDib();
    freeCache();
    if (!share.buffers || !share.buffers->dib)
        return;
    m_shared = share.buffers;
    m_header = share.header;
    m_pDib = m_shared->dib;
    m_pAlpha = m_shared->alpha;
    m_pSelection = m_shared->selection;
    // A share carries no pixel pointer, so it is worked out again from the header's palette size.
    // The record's stride is left as it was; ApplyStoredInfo recomputes it from the new header.
    m_pBits = m_pDib + sizeof m_header + size_t(m_header.biClrUsed) * sizeof(RGBQUAD);
    m_source = share.source;
    m_sourceFormat = share.sourceFormat;
    m_cacheWidth = GetWidth();
    m_cacheHeight = GetHeight();
}

// Copy on write. Pass false when the change leaves the pixels alone, so that the encoded source
// and the display copy remain usable.
void CRasterImage::willWrite(bool pixels)
{
    if (pixels) {
        m_source.reset();
        m_sourceFormat = -1;
        m_display.reset();
    }
    if (!m_shared)
        return;
    if (m_shared.use_count() == 1) {
        // No one else holds them: they are this picture's own again.
        m_shared->dib = m_shared->alpha = m_shared->selection = nullptr;
        m_shared.reset();
        return;
    }
    const size_t plane = size_t(GetWidth()) * size_t(GetHeight());
    BYTE* dib = static_cast<BYTE*>(malloc(GetSize()));
    BYTE* alpha = m_pAlpha ? static_cast<BYTE*>(malloc(plane)) : nullptr;
    BYTE* selection = m_pSelection ? static_cast<BYTE*>(malloc(plane)) : nullptr;
    // All allocations are made before a pointer changes, so a shortage leaves picture and
    // snapshots with their old buffers. It is reported by an exception, not by a false result.
    if (!dib || (m_pAlpha && !alpha) || (m_pSelection && !selection)) {
        free(dib);
        free(alpha);
        free(selection);
        AfxThrowMemoryException();
    }
    memcpy(dib, m_pDib, GetSize());
    if (alpha)
        memcpy(alpha, m_pAlpha, plane);
    if (selection)
        memcpy(selection, m_pSelection, plane);
    // Keeps the distance from the start of the DIB to its pixels, now within the new block.
    m_pBits = dib + (m_pBits - m_pDib);
    m_pDib = dib;
    m_pAlpha = alpha;
    m_pSelection = selection;
    m_shared.reset();
}

const std::vector<BYTE>* CRasterImage::GetSourceBytes(int formatId) const
{
    return m_source && m_sourceFormat == formatId ? m_source.get() : nullptr;
}

void CRasterImage::SetDecodeSize(int width, int height)
{
    // Negative sizes become 0, which stands for a full-size decode.
    m_decodeWidth = std::max(width, 0);
    m_decodeHeight = std::max(height, 0);
}

void CRasterImage::ApplyStoredInfo(const RasterImageInfo& stored)
{
    m_info = stored;
    m_info.bitsSlot = 0;
    m_info.ghostSlot = 0;
    // A stored record may hold text without a terminator.
    m_info.lastError[sizeof m_info.lastError - 1] = '\0';
    if (m_pDib) {
        // RowAt multiplies by this stride, so a stored value that did not fit the DIB would lead
        // outside it.
        m_info.rowStride = int32_t(image_limits::rowStride(GetWidth(), GetBpp()));
        if (GetNumColors() > 0)
            m_info.colourType = IMAGE_COLOUR_PALETTE;
        else
            m_info.colourType = m_pAlpha ? IMAGE_COLOUR_RGB_ALPHA : IMAGE_COLOUR_RGB;
    }
}

void CRasterImage::SetLastError(const char* text)
{
    strncpy(m_info.lastError, text ? text : "", sizeof m_info.lastError - 1);
    m_info.lastError[sizeof m_info.lastError - 1] = '\0';
}

void CRasterImage::SetXDpi(int dpi)
{
    m_info.xDpi = dpi;
    m_header.biXPelsPerMeter = pixelsPerMetre(dpi);
}

void CRasterImage::SetYDpi(int dpi)
{
    m_info.yDpi = dpi;
    m_header.biYPelsPerMeter = pixelsPerMetre(dpi);
}

// Header, palette and pixels together: a 10 x 2 picture of 8 bits has rows of 12 bytes and takes
// 40 + 1024 + 24 = 1088.
DWORD CRasterImage::GetSize() const
{
    return DWORD(sizeof(BITMAPINFOHEADER) + m_header.biClrUsed * sizeof(RGBQUAD) + m_header.biSizeImage);
}

bool CRasterImage::IsInside(int x, int y) const
{
    return x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight();
}

RGBQUAD CRasterImage::GetTransparentColour() const
{
    // The index names a palette entry only when there is a palette; a 24-bit picture uses its
    // background colour as the transparent one.
    if (GetNumColors() > 0 && m_info.transparentIndex != -1)
        return GetPaletteColor(m_info.transparentIndex);
    return m_info.backgroundColour;
}

int CompareLuminance(RGBQUAD a, RGBQUAD b)
{
    // Weights in hundredths with the fraction dropped: pure green gives 150 and pure red 76, so
    // green against red returns 1. Very close colours can compare equal, as black and a blue of 9
    // do, both 0.
    int la = (11 * a.rgbBlue + 59 * a.rgbGreen + 30 * a.rgbRed) / 100;
    int lb = (11 * b.rgbBlue + 59 * b.rgbGreen + 30 * b.rgbRed) / 100;
    return la == lb ? 0 : (lb < la ? 1 : -1);
}
