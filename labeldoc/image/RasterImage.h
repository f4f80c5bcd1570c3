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
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CArchive;
class CDC;
class CDibBuffer;
class CImageStream;

// The buffers of a picture (packed DIB, alpha plane, selection mask) while more than one
// holder shares them: pictures and undo snapshots. Freed with the last holder; no holder
// writes them while they are shared.
struct RasterBuffers {
    RasterBuffers() = default;
    RasterBuffers(const RasterBuffers&) = delete;
    RasterBuffers& operator=(const RasterBuffers&) = delete;
    ~RasterBuffers();
    BYTE* dib = nullptr;
    BYTE* alpha = nullptr;
    BYTE* selection = nullptr;
};

// A picture's pixels as they were when shared, with the encoded file they came from.
struct RasterShare {
    std::shared_ptr<RasterBuffers> buffers;
    BITMAPINFOHEADER header {};
    std::shared_ptr<const std::vector<BYTE>> source;
    int sourceFormat = -1;
};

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

    // ---- sharing and the encoded source
    // The pixels as they are now, shared instead of copied: the picture copies its buffers
    // before it next changes them. Null for an empty picture.
    std::shared_ptr<const RasterShare> Share();
    // Takes the pixels of a share (no copy); the attribute record stays as it is.
    void Adopt(const RasterShare& share);
    bool SharesPixels() const { return m_shared != nullptr; }
    // The encoded file (of that format) the pixels were decoded from, while they are
    // unchanged; null otherwise.
    const std::vector<BYTE>* GetSourceBytes(int formatId) const;
    // Decodes a whole encoded file held in memory; a JPEG file is kept as the source.
    bool DecodeBytes(std::shared_ptr<const std::vector<BYTE>> bytes, int formatId);
    // Pictures drawn much smaller than they are: a JPEG decode may stop at the smallest DCT
    // scale that still gives at least this size (0 x 0: full size, for printing and export).
    void SetDecodeSize(int width, int height);
    int GetDecodeWidth() const { return m_decodeWidth; }
    int GetDecodeHeight() const { return m_decodeHeight; }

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
    // What the last successful decode has the user know of the file (one that ends early);
    // empty otherwise. Not stored.
    const std::string& GetLoadNotice() const { return m_loadNotice; }
    void SetLoadNotice(std::string text) { m_loadNotice = std::move(text); }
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
    // The part of the drawing the copy holds (columns from the left, rows from the bottom).
    RECT GetCacheWindow() const
    {
        return RECT { m_cacheX, m_cacheY, m_cacheX + m_cacheW, m_cacheY + m_cacheH };
    }
    int GetCacheWidth() const { return m_cacheWidth; }
    // The picture's JPEG file decoded at a reduced DCT scale, kept while the picture is drawn on
    // screen at half its size or less and resampled from there; null otherwise. Printing and
    // export always resample the full pixels.
    const CRasterImage* GetDisplayCopy() const { return m_display.get(); }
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
    // Whether DrawToDC at this opacity mixes some pixels with what lies below (alpha,
    // opacity, palette alpha), and whether it puts every pixel as it is (nothing mixed,
    // nothing left out for the transparent colour).
    bool DrawBlends(BYTE opacity) const;
    bool DrawsOpaque(BYTE opacity) const;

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
    // Set while the buffers are shared (see Share).
    std::shared_ptr<RasterBuffers> m_shared;
    std::shared_ptr<const std::vector<BYTE>> m_source;
    int m_sourceFormat = -1;
    int m_decodeWidth = 0;
    int m_decodeHeight = 0;
    // The part of the cx x cy drawing the resampled copy holds: its first column and bottom-up
    // row, and its size (the whole drawing unless that is large).
    int m_cacheX = 0;
    int m_cacheY = 0;
    int m_cacheW = 0;
    int m_cacheH = 0;
    // The copy was resampled from the display copy, not from the full pixels.
    bool m_cacheFromDisplay = false;
    std::unique_ptr<CRasterImage> m_display;
    std::string m_loadNotice;

    // Before the picture's buffers are written: shared ones are copied (or taken back when
    // no one else holds them); changed pixels also lose their encoded source.
    void willWrite(bool pixels = true);

private:
    void freeDib();
    void freeCache();
    void takeContentOf(CRasterImage& source, CRasterImage* ghostOf);
    // The resampled copy for a cx x cy drawing, covering at least the columns first ..
    // first + columns - 1 and the rows (counted from the top) top .. top + rows - 1.
    // On screen (display) a JPEG picture drawn at half its size or less is resampled from its
    // display copy.
    void refreshCache(int cx, int cy, int first, int columns, int top, int rows, bool display);
    // The display copy for a cx x cy drawing, decoded when there is none that covers the size;
    // null when the picture has no JPEG file or is not drawn that small.
    const CRasterImage* displayCopy(int cx, int cy);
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
