/*
 * Keeps a metafile picture, reads it from a file or an archive, and plays it into the object's
 * box. LoadFile works on a temporary picture and hands its handle over only once the size is
 * accepted, which is why a failure leaves the object as it was.
 */
#include "labeldoc/objects/VectorImage.h"

#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/objects/ArchiveFields.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Numbers.h"

#include <memory>

IMPLEMENT_SERIAL(CVectorImage, CBaseObject, 0)

CVectorImage::CVectorImage() = default;

CVectorImage::CVectorImage(const RECT& r)
{
    SetBox(r);
}

CVectorImage::CVectorImage(POINT point)
{
    SetPosition(point.x, point.y);
    m_width = 100;
    m_height = 100;
}

BOOL CVectorImage::LoadFile(LPCTSTR path)
{
    CMetaFilePicture loaded;
    if (!loaded.LoadFile(path))
        return FALSE;
    SIZE size;
    if (const int u = loaded.UnitsPerInch()) {
        const RECT box = loaded.Box();
        CDC screen;
        screen.CreateCompatibleDC(nullptr);
        const long long dpiX = screen.GetDeviceCaps(LOGPIXELSX), dpiY = screen.GetDeviceCaps(LOGPIXELSY);
        // Multiplied before dividing, in 64 bits: 2000 units at 1000 per inch on a 96 dpi screen
        // make 192 pixels.
        size = SIZE { LONG(dpiX * (box.right - box.left) / u), LONG((box.bottom - box.top) * dpiY / u) };
        if (g_pRefDC)
            g_pRefDC->DPtoLP(&size);
    } else {
        // No placeable header: the metafile's own frame (hundredths of a millimetre).
        ENHMETAHEADER header {};
        GetEnhMetaFileHeader(loaded.m_hEmf, sizeof header, &header);
        size = SIZE { header.rclFrame.right - header.rclFrame.left,
            header.rclFrame.bottom - header.rclFrame.top };
    }
    if (size.cx <= 0 || size.cy <= 0 || size.cx > kMaxCoordinate || size.cy > kMaxCoordinate)
        return FALSE;
    m_picture.Attach(loaded.m_hEmf, loaded.m_header);
    // m_picture holds the handle now; two holders would both claim it.
    loaded.m_hEmf = nullptr;
    m_width = size.cx;
    // Negative because page y grows upwards: the box hangs below m_y.
    m_height = -size.cy;
    return TRUE;
}

void CVectorImage::Serialize(CArchive& ar)
{
    CBaseObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.Write(m_picture.m_header, sizeof m_picture.m_header);
        const UINT n = m_picture.m_hEmf ? GetEnhMetaFileBits(m_picture.m_hEmf, 0, nullptr) : 0;
        std::unique_ptr<BYTE[]> bits(new BYTE[n ? n : 1]);
        // The stored length is what this call delivered, so a failed read is saved as an empty
        // picture.
        const UINT got = n ? GetEnhMetaFileBits(m_picture.m_hEmf, n, bits.get()) : 0;
        ar << DWORD(got);
        ar.Write(bits.get(), got);
        return;
    }
    BYTE header[24];
    ReadExactly(ar, header, sizeof header);
    DWORD n;
    ar >> n;
    // Checked before allocating, so a damaged length cannot demand up to 4 GB.
    if (n > ArchiveBytesLeft(ar))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    std::unique_ptr<BYTE[]> bits(new BYTE[n ? n : 1]);
    ReadExactly(ar, bits.get(), n);
    // Bits that make no picture leave it empty; loading goes on.
    m_picture.Attach(n ? SetEnhMetaFileBits(n, bits.get()) : nullptr, header);
}

void CVectorImage::Draw(CDC* dc, int dx, int dy)
{
    RECT rc { AddSat(m_x, dx), AddSat(m_y, dy), 0, 0 };
    rc.right = AddSat(rc.left, m_width);
    rc.bottom = AddSat(rc.top, m_height);
    // Zoom applies only off the printer. Edges are zoomed one by one, so objects sharing an edge
    // still share it after rounding.
    if (!dc->IsPrinting())
        rc = RECT { Zoomed(rc.left), Zoomed(rc.top), Zoomed(rc.right), Zoomed(rc.bottom) };
    m_picture.Play(dc, rc, 0);
}

BOOL CVectorImage::HitTest(int x, int y)
{
    return PointInZoomedBox(*this, x, y);
}
