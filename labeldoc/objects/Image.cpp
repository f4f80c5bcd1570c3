/*
 * Loads, stores, sizes and draws a picture object on top of the raster image it derives from. A
 * width or height of -1 means the size is still open; the first Draw with a reference context
 * fills it in from the pixels. Heights are normally negative, as the box hangs down from m_y, so
 * drawing negates them. Serialize either encodes the pixels or, while an undo shelf is current,
 * passes a shared picture by index.
 */
#include "labeldoc/objects/Image.h"

#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/image/ImageLimits.h"
#include "labeldoc/image/LoadRefusal.h"
#include "labeldoc/objects/ArchiveFields.h"
#include "labeldoc/objects/DrawScopes.h"
#include "labeldoc/objects/Numbers.h"
#include "labeldoc/undo/ArchiveShelf.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

IMPLEMENT_SERIAL(CImage, CBaseObject, 0)

CImage::CImage() = default;

CImage::CImage(const RECT& r)
{
    SetBox(r);
    // A rectangle without area, such as a click without a drag, asks for the natural size on both
    // sides.
    if (m_width == 0 || m_height == 0)
        m_width = m_height = -1;
}

CImage::CImage(POINT point)
{
    SetPosition(point.x, point.y);
    m_width = m_height = -1;
}

CString GetFileExtension(const CString& path)
{
    const int dot = path.ReverseFind('.');
    return dot < 0 ? CString() : path.Mid(dot + 1);
}

// The comparison is case-sensitive against lower-case names, so LoadFile lowers the extension
// first. An unknown or empty extension gives -1.
int ImageFormatOfExtension(const CString& extension)
{
    static const struct {
        const char* extension;
        int format;
    } kFormats[] = { { "bmp", IMAGE_FORMAT_BMP }, { "gif", IMAGE_FORMAT_GIF }, { "jpg", IMAGE_FORMAT_JPG },
        { "jpeg", IMAGE_FORMAT_JPG }, { "png", IMAGE_FORMAT_PNG }, { "ico", IMAGE_FORMAT_ICO },
        { "tif", IMAGE_FORMAT_TIF }, { "tiff", IMAGE_FORMAT_TIF }, { "tga", IMAGE_FORMAT_TGA },
        { "pcx", IMAGE_FORMAT_PCX }, { "wmf", IMAGE_FORMAT_WMF } };
    for (const auto& f : kFormats)
        if (extension == f.extension)
            return f.format;
    return -1;
}

BOOL CImage::LoadFile(LPCTSTR path)
{
    m_strLoadMessage.Empty();
    CString extension = GetFileExtension(path);
    extension.MakeLower();
    const int format = ImageFormatOfExtension(extension);
    if (format < 0) {
        m_strLoadMessage = DescribeRefusedExtension(std::string(extension)).c_str();
        return FALSE;
    }
    // A failed decode leaves the picture as it was, but for its error text. A picture the
    // machine has no memory free for is refused before it is decoded.
    image_limits::FreeMemoryCheck check;
    image_limits::ForgetRefusal();
    if (Load(path, format)) {
        // A successful load may leave a notice here too, so a message alone does not mean failure.
        m_strLoadMessage = GetLoadNotice().c_str();
        return TRUE;
    }
    m_strLoadMessage = DescribeLoadRefusal(path, format, GetLastError()).c_str();
    return FALSE;
}

void CImage::Serialize(CArchive& ar)
{
    CBaseObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << LONG(m_nTransparency) << LONG(m_bKeepAspect);
        // The progress and cancel fields belong to a running effect; the reader clears them,
        // so they are stored clear and a document reads back to the same bytes.
        RasterImageInfo record = Info();
        record.progress = 0;
        record.cancel = 0;
        ar.Write(&record, sizeof record);
        const BOOL alpha = GetAlpha() != nullptr;
        ar << LONG(alpha);
        if (CArchiveShelf* shelf = CArchiveShelf::Current()) {
            // An undo snapshot: the pixels are shared, not encoded.
            std::shared_ptr<const RasterShare> share = Share();
            // An index of -1 records that there was no picture to share; reading it back destroys
            // the current one.
            ar << LONG(share ? LONG(shelf->Put(share)) : -1);
            return;
        }
        CRasterImage::Serialize(ar, alpha);
        if (alpha)
            ar.Write(GetAlpha(), UINT(size_t(GetWidth()) * size_t(GetHeight())));
        return;
    }
    m_nTransparency = ReadBounded(ar, 0, 255);
    m_bKeepAspect = ReadFlag(ar);
    RasterImageInfo stored;
    ReadExactly(ar, &stored, sizeof stored);
    // Before the picture: the record decides between the PNG and the JPEG form.
    ApplyStoredRecord(stored);
    const BOOL alpha = ReadFlag(ar);
    // The stream does not say which form it holds. A snapshot must therefore be read with a shelf
    // current, and a document without one.
    if (CArchiveShelf* shelf = CArchiveShelf::Current()) {
        LONG index = -1;
        ar >> index;
        std::shared_ptr<const RasterShare> share
            = index >= 0 ? shelf->Get<RasterShare>(size_t(index)) : nullptr;
        if (share)
            Adopt(*share);
        else
            Destroy();
    } else {
        CRasterImage::Serialize(ar, alpha);
        if (alpha)
            ReadAlphaPlane(ar);
    }
    // Applied again because the picture is in place now: the colour index and selection box can be
    // checked against its real palette and size.
    ApplyStoredRecord(stored);
}

void CImage::ReadAlphaPlane(CArchive& ar)
{
    // The plane's size comes from the picture: without one the bytes cannot be told apart
    // from the next object, so the load fails.
    if (!IsValid())
        RejectStoredValue();
    // Multiplied in 64 bits, as 70000 x 70000 exceeds 32. Checking against the bytes left comes
    // before the allocation, so a false size cannot claim memory.
    const ULONGLONG size = ULONGLONG(GetWidth()) * ULONGLONG(GetHeight());
    if (size > ArchiveBytesLeft(ar))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    if (!AlphaCreate())
        AfxThrowMemoryException();
    ReadExactly(ar, GetAlpha(), size);
}

void CImage::ApplyStoredRecord(const RasterImageInfo& stored)
{
    ApplyStoredInfo(stored);
    RasterImageInfo& info = Info();
    info.progress = 0;
    info.cancel = 0;
    // Valid indexes run from 0 to the colour count less one, and -1 means none: with 16 colours,
    // 16 becomes -1.
    if (info.transparentIndex < -1 || info.transparentIndex >= GetNumColors())
        info.transparentIndex = -1;
    if (!IsValid()) {
        info.rowStride = 0;
        info.selectionBox = RECT {};
        return;
    }
    RECT& box = info.selectionBox;
    // Both edges may equal the full width or height, so a box covering the whole picture is kept.
    box.left = std::clamp<LONG>(box.left, 0, GetWidth());
    box.right = std::clamp<LONG>(box.right, 0, GetWidth());
    box.bottom = std::clamp<LONG>(box.bottom, 0, GetHeight());
    box.top = std::clamp<LONG>(box.top, 0, GetHeight());
}

// Without a reference context the result is in pixels rather than page units.
SIZE CImage::NaturalSize() const
{
    SIZE size { GetWidth(), GetHeight() };
    if (g_pRefDC)
        g_pRefDC->DPtoLP(&size);
    // A picture larger than a document may hold is placed smaller, keeping its proportions.
    const LONG larger = std::max(std::abs(size.cx), std::abs(size.cy));
    // The product is formed in 64 bits before dividing. A picture twice the limit wide and exactly
    // the limit high comes out at the limit by half of it.
    if (larger > kMaxCoordinate)
        size = SIZE { LONG((long long)size.cx * kMaxCoordinate / larger),
            LONG((long long)size.cy * kMaxCoordinate / larger) };
    return size;
}

namespace
{
// The pixel size of the reference surface, when it is a back buffer.
bool referencePixels(CDC* reference, SIZE* size)
{
    // The cast gives null for a null or different kind of context, and the caller then sets no
    // pixel bound. The height may be negative in a bitmap header, hence the absolute value.
    auto* buffer = dynamic_cast<CBackBufferDC*>(reference);
    if (!buffer || !buffer->m_bits)
        return false;
    *size = SIZE { buffer->m_info.bmiHeader.biWidth, std::abs(buffer->m_info.bmiHeader.biHeight) };
    return true;
}
} // namespace

void CImage::TakeNaturalSize()
{
    if (!g_pRefDC || (m_width != -1 && m_height != -1))
        return;
    const SIZE natural = NaturalSize();
    // A side that already has a size keeps it: width -1 with height -500 takes the natural width
    // and stays 500 tall.
    SetSize(m_width == -1 ? natural.cx : m_width, m_height == -1 ? -natural.cy : m_height);
}

// Gives the box with left <= right and top >= bottom: origin (100, 500) with size 200 x -300
// becomes (100, 500, 300, 200). It fails while a side is open, or when the far corner, added in 64
// bits, leaves the int range.
bool CImage::SizedBox(RECT* box) const
{
    if (m_width == -1 || m_height == -1)
        return false;
    const int64_t x1 = int64_t(m_x) + m_width, y1 = int64_t(m_y) + m_height;
    if (x1 < INT_MIN || x1 > INT_MAX || y1 < INT_MIN || y1 > INT_MAX)
        return false;
    *box = { std::min(m_x, int(x1)), std::max(m_y, int(y1)), std::max(m_x, int(x1)), std::min(m_y, int(y1)) };
    return true;
}

bool CImage::HidesItsBox() const
{
    // Transparency counts the other way from the opacity passed on: 0 becomes 255, fully opaque.
    return IsValid() && GetWidth() > 0 && GetHeight() > 0 && Info().drawEnabled
        && DrawsOpaque(BYTE(255 - m_nTransparency));
}

void CImage::Draw(CDC* dc, int dx, int dy)
{
    if (!g_pRefDC)
        return;
    TakeNaturalSize();
    const bool printing = dc->IsPrinting();
    POINT position { m_x, m_y };
    SIZE size { m_width, m_height };
    // The zoom goes in before the conversion to pixels; printing leaves it out.
    if (!printing) {
        position = POINT { Zoomed(position.x), Zoomed(position.y) };
        size = SIZE { Zoomed(size.cx), Zoomed(size.cy) };
    }
    g_pRefDC->LPtoDP(&position);
    g_pRefDC->LPtoDP(&size);

    // The bound of the page being drawn, within the pixels the reference holds.
    RECT bound { 0, 0, INT_MAX / 2, INT_MAX / 2 };
    SIZE page;
    if (CDrawnPageScope::Get(&page)) {
        SIZE extent { page.cx, page.cy };
        if (!printing)
            extent = SIZE { Zoomed(extent.cx), Zoomed(extent.cy) };
        g_pRefDC->LPtoDP(&extent);
        // The mapping may turn a page extent negative, and the bound needs plain pixel counts.
        bound.right = std::abs(extent.cx);
        bound.bottom = std::abs(extent.cy);
    }
    SIZE pixels;
    if (referencePixels(g_pRefDC, &pixels)) {
        // The smaller limit wins: a page 3000 pixels wide on a 2400-pixel surface is bounded at
        // 2400.
        bound.right = std::min<LONG>(bound.right, pixels.cx);
        bound.bottom = std::min<LONG>(bound.bottom, pixels.cy);
    }
    m_rcSaved = { m_x, m_y, m_width, m_height };
    DrawToDC(dc, g_pRefDC, g_pPrintClipRgn ? HRGN(*g_pPrintClipRgn) : nullptr, position.x, position.y,
        size.cx, -size.cy, BYTE(255 - m_nTransparency), bound.left, bound.top, bound.right, bound.bottom, dx,
        dy);
}

BOOL PointInZoomedBox(const CBaseObject& object, int x, int y)
{
    CRgn region;
    // Sorted because the box usually hangs down from its origin. The right and bottom edges are
    // exclusive, so a box from 10 to 20 is hit at 19 but not at 20.
    const RECT box = NormalRect(object.ZoomedBox());
    region.CreateRectRgn(box.left, box.top, box.right, box.bottom);
    return region.PtInRegion(x, y);
}

BOOL CImage::HitTest(int x, int y)
{
    return PointInZoomedBox(*this, x, y);
}

void CImage::RenderToDib(CDibBuffer* target, CDC* reference)
{
    // Unzoomed, in the reference's pixels with the page's top-left at the buffer's.
    POINT position { m_x, m_y };
    SIZE size { m_width, m_height };
    if (reference) {
        reference->LPtoDP(&position);
        reference->LPtoDP(&size);
    }
    // The open size is tested on the member, since the converted value need no longer be -1. The
    // pixel size then stands in, and unlike Draw this leaves m_width and m_height open.
    const int width = m_width == -1 ? GetWidth() : size.cx;
    const int height = m_height == -1 ? GetHeight() : -size.cy;
    DrawToDib(target, position.x, position.y, width, height, BYTE(255 - m_nTransparency));
}
