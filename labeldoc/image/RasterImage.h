#pragma once
// CRasterImage: the label designer's in-memory picture. One packed DIB (header, palette,
// bottom-up rows padded to 4 bytes) with an optional alpha plane and selection mask, the
// attribute record, and a resampled copy kept for drawing at another size.
//
// Pixel coordinates count from the bottom-left corner. A picture is 1, 4, 8 (palette) or
// 24 bits (blue, green, red). Failures come back as a false or null result with a text in
// the last-error field.
#include "labeldoc/image/ImageFormats.h"
#include "labeldoc/image/RasterImageInfo.h"
#include "platform/mfc/gdi/WinGdi.h"

#include <cstdio>

class CArchive;
class CDC;
class CDibBuffer;
class CImageStream;

class CRasterImage
{
public:
    explicit CRasterImage(int formatId = IMAGE_FORMAT_BMP);
    CRasterImage(int width, int height, int bitCount, int formatId);
    CRasterImage(const CRasterImage& source, bool copyPixels, bool copySelection, bool copyAlpha);
    virtual ~CRasterImage();
    CRasterImage(const CRasterImage&) = delete;
    CRasterImage& operator=(const CRasterImage&) = delete;
    // Takes the other picture's content (Transfer), leaving it empty.
    CRasterImage(CRasterImage&& other) noexcept;

    // ---- life cycle
    void Destroy();
    // The new DIB (palette zeroed, pixels zeroed), or null when the size is refused or
    // memory is short; the picture is then empty.
    BYTE* Create(int width, int height, int bitCount, int formatId);
    void Copy(const CRasterImage& source, bool copyPixels, bool copySelection, bool copyAlpha);
    void CopyInfo(const CRasterImage& source);
    void Transfer(CRasterImage& source);
    void MakeGhostOf(CRasterImage& source);
    // Applies an attribute record read from a document, keeping what the pixels decide:
    // the row stride comes from the header, the colour type from palette and alpha plane.
    void ApplyStoredInfo(const RasterImageInfo& stored);

    // ---- attributes
    bool IsValid() const { return m_pDib != nullptr; }
    bool IsGhost() const { return m_pGhostOf != nullptr; }
    RasterImageInfo& Info() { return m_info; }
    const RasterImageInfo& Info() const { return m_info; }
    const BITMAPINFOHEADER& Header() const { return m_header; }
    int GetWidth() const { return m_header.biWidth; }
    int GetHeight() const { return m_header.biHeight; }
    int GetBpp() const { return m_header.biBitCount; }
    int GetRowStride() const { return m_info.rowStride; }
    int GetNumColors() const { return m_pDib ? int(m_header.biClrUsed) : 0; }
    int GetFormatId() const { return m_info.formatId; }
    void SetFormatId(int id) { m_info.formatId = id; }
    int GetColourType() const { return m_info.colourType; }
    const char* GetLastError() const { return m_info.lastError; }
    void SetLastError(const char* text);
    int GetTransparentIndex() const { return m_info.transparentIndex; }
    void SetTransparentIndex(int index) { m_info.transparentIndex = index; }
    RGBQUAD GetBackgroundColour() const { return m_info.backgroundColour; }
    void SetBackgroundColour(RGBQUAD colour) { m_info.backgroundColour = colour; }
    int GetJpegQuality() const { return m_info.jpegQuality; }
    void SetJpegQuality(int quality) { m_info.jpegQuality = BYTE(quality); }
    int GetXDpi() const { return m_info.xDpi; }
    int GetYDpi() const { return m_info.yDpi; }
    void SetXDpi(int dpi);
    void SetYDpi(int dpi);
    BYTE GetAlphaMax() const { return m_info.alphaMax; }
    void SetAlphaMax(BYTE level) { m_info.alphaMax = level; }
    BYTE* GetBits() const { return m_pBits; }
    BYTE* GetDib() const { return m_pDib; }
    BYTE* GetAlpha() const { return m_pAlpha; }
    BYTE* GetSelection() const { return m_pSelection; }
    const BYTE* GetCache() const { return m_pCache; }
    int GetCacheWidth() const { return m_cacheWidth; }
    int GetCacheHeight() const { return m_cacheHeight; }
    // -1 x -1 makes the next draw resample.
    void SetCacheSize(int width, int height);
    DWORD GetSize() const;
    bool IsInside(int x, int y) const;
    RGBQUAD GetTransparentColour() const;

    // ---- palette
    RGBQUAD* GetPalette() const;
    RGBQUAD GetPaletteColor(int index) const;
    bool GetPaletteRGB(int index, BYTE* red, BYTE* green, BYTE* blue) const;
    void SetPaletteColor(int index, BYTE red, BYTE green, BYTE blue, BYTE alpha = 0);
    void SetPaletteColor(int index, RGBQUAD entry);
    void SetPaletteEntries(int count, const BYTE* reds, const BYTE* greens, const BYTE* blues);
    void SetPaletteTriples(const BYTE* triples, int count);
    void SetPaletteRaw(const RGBQUAD* entries, int count);
    void SetGrayPalette();
    bool IsGrayScale() const;
    bool HasPaletteAlpha() const;
    BYTE GetNearestIndex(RGBQUAD colour) const;
    void SwapIndex(BYTE i, BYTE j);

    // ---- pixels
    BYTE GetPixelIndex(int x, int y) const;
    void SetPixelIndex(int x, int y, BYTE index);
    RGBQUAD GetPixelColor(int x, int y) const;
    void SetPixelColor(int x, int y, RGBQUAD colour);
    void SetPixelColor(int x, int y, COLORREF colour);
    void SwapRedBlue(BYTE* buffer, long length) const;
    // The start of pixel row y (bottom-up); no bounds check.
    BYTE* RowAt(int y) const { return m_pBits + size_t(y) * size_t(m_info.rowStride); }

    // ---- import
    bool CreateFromDIBHandle(HGLOBAL handle);
    bool CreateFromHBITMAP(HBITMAP bitmap);
    // A packed DIB of size bytes (header, palette or masks, pixels) into this picture; reads
    // nothing beyond size. False, with the picture empty, when it cannot be taken.
    bool CreateFromPackedDib(const BYTE* dib, size_t size);

    // ---- alpha plane
    bool AlphaCreate();
    void AlphaDelete();
    void AlphaSet(BYTE level);
    void AlphaSetAt(int x, int y, BYTE level);
    BYTE AlphaGetAt(int x, int y) const;
    bool AlphaCopy(const CRasterImage& source);
    bool AlphaFlip();
    bool AlphaMirror();

    // ---- selection
    void SelectionDelete();
    bool SelectionIsInside(int x, int y) const;

    // ---- drawing
    void DrawToDib(CDibBuffer* target, int x, int y, int cx, int cy, BYTE opacity);
    void DrawToDC(CDC* target, CDC* reference, HRGN restoreRegion, int x, int y, int cx, int cy, BYTE opacity,
        int clipLeft, int clipTop, int clipRight, int clipBottom, int dx, int dy);

    // ---- streams, codecs and the archive form
    bool Load(const char* path, int formatId);
    bool Save(const char* path, int formatId);
    bool Decode(FILE* file, int formatId);
    bool Encode(FILE* file, int formatId);
    bool Decode(CImageStream* stream, int formatId);
    bool Encode(CImageStream* stream, int formatId);
    // Into a new buffer (free() it); buffer must point at null on entry.
    bool Encode(BYTE** buffer, long* size, int formatId);
    void Serialize(CArchive& ar, BOOL alpha);

    // ---- effects
    bool Flip();
    bool Mirror();
    bool Negative();
    bool GrayScale();
    bool RotateLeft(CRasterImage* target = nullptr);
    bool RotateRight(CRasterImage* target = nullptr);
    bool AdjustLight(int brightness, int contrast);
    bool Convolve(const int* kernel, int size, int divisor, int offset);
    bool Erode(int size);
    bool Dilate(int size);

protected:
    RasterImageInfo m_info;
    int32_t m_cacheWidth = 0;
    int32_t m_cacheHeight = 0;
    BYTE* m_pDib = nullptr;
    BITMAPINFOHEADER m_header;
    BYTE* m_pSelection = nullptr;
    BYTE* m_pAlpha = nullptr;
    BYTE* m_pCache = nullptr;
    // The run-time pointers of the attribute record.
    BYTE* m_pBits = nullptr;
    CRasterImage* m_pGhostOf = nullptr;

private:
    void freeDib();
    void freeCache();
    void takeContentOf(CRasterImage& source, CRasterImage* ghostOf);
    void refreshCache(int cx, int cy);
};

// 0 when the two palette entries have the same luminance, 1 when b's is lower, -1 when higher.
int CompareLuminance(RGBQUAD a, RGBQUAD b);

inline bool operator==(RGBQUAD a, RGBQUAD b)
{
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed
        && a.rgbReserved == b.rgbReserved;
}
inline bool operator!=(RGBQUAD a, RGBQUAD b)
{
    return !(a == b);
}
