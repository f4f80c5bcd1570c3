/*
 * Loads a Windows metafile, converts it to an enhanced metafile that the object owns, and plays it
 * into a rectangle. Read checks the sizes stored in the file and passes the converted picture to
 * Attach, which lets go of the earlier one. Play derives a natural size from the placeable header,
 * and AlignRect places that size in the target.
 */
#include "labeldoc/objects/MetaFilePicture.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
int16_t shortAt(const BYTE* p)
{
    // The sign comes from the cast: bytes FF FF make 65535, which becomes -1.
    return int16_t(p[0] | p[1] << 8);
}

DWORD dwordAt(const BYTE* p)
{
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

// v clamped between a and b, in either order (y runs up in some mappings).
LONG between(LONG v, LONG a, LONG b)
{
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

// Puts a span of `size` at the start (0), the middle (1) or the end (2) of lo..hi.
void anchor(LONG& lo, LONG& hi, LONG size, int where)
{
    if (where == 0) {
        hi = lo + size;
    } else if (where == 1) {
        lo = (lo + hi - size) / 2;
        hi = lo + size;
    } else {
        lo = hi - size;
    }
}

// Whole Windows metafiles are read; one beyond this is refused rather than held.
constexpr ULONGLONG kMaxMetafileBytes = 64u << 20;
} // namespace

CMetaFilePicture::CMetaFilePicture() = default;

CMetaFilePicture::~CMetaFilePicture()
{
    Clear();
}

void CMetaFilePicture::Clear()
{
    if (m_hEmf)
        DeleteEnhMetaFile(m_hEmf);
    m_hEmf = nullptr;
}

void CMetaFilePicture::Attach(HENHMETAFILE emf, const BYTE header[24])
{
    // The handle held so far is deleted first, so emf must not be that same handle.
    Clear();
    m_hEmf = emf;
    memcpy(m_header, header, sizeof m_header);
}

RECT CMetaFilePicture::Box() const
{
    return RECT { shortAt(m_header + 6), shortAt(m_header + 8), shortAt(m_header + 10),
        shortAt(m_header + 12) };
}

int CMetaFilePicture::UnitsPerInch() const
{
    return uint16_t(shortAt(m_header + 14));
}

BOOL CMetaFilePicture::LoadFile(LPCTSTR path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    try {
        return Read(file);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
}

BOOL CMetaFilePicture::Read(CFile& file)
{
    BYTE key[4];
    if (file.Read(key, 4) != 4)
        return FALSE;
    BYTE header[24] {};
    ULONGLONG start = 0;
    if (dwordAt(key) == kPlaceableKey) {
        file.SeekToBegin();
        if (file.Read(header, 22) != 22)
            return FALSE;
        start = 22;
    }
    BYTE standard[18];
    file.Seek(LONGLONG(start), CFile::begin);
    if (file.Read(standard, 18) != 18)
        return FALSE;
    const WORD type = WORD(standard[0] | standard[1] << 8);
    if (type != 1 && type != 2)
        return FALSE;
    // The size is stored in 16-bit words: 9 words are 18 bytes, the least that holds the header
    // itself.
    const ULONGLONG bytes = ULONGLONG(dwordAt(standard + 6)) * 2;
    if (bytes < 18 || bytes > kMaxMetafileBytes)
        return FALSE;
    std::unique_ptr<BYTE[]> bits(new BYTE[size_t(bytes)]);
    file.Seek(LONGLONG(start), CFile::begin);
    if (file.Read(bits.get(), UINT(bytes)) != bytes)
        return FALSE;
    HENHMETAFILE emf = SetWinMetaFileBits(UINT(bytes), bits.get(), nullptr, nullptr);
    if (!emf)
        return FALSE;
    // Reached only once the checks above have passed, so a failed read leaves the earlier picture
    // in place.
    Attach(emf, header);
    return TRUE;
}

void CMetaFilePicture::AlignRect(RECT& rc, SIZE natural, int mode)
{
    if (mode <= 0 || mode > 11 || mode == 10)
        return;
    const RECT given = rc;
    if (mode == 11) {
        const long long w = rc.right - rc.left, h = rc.bottom - rc.top;
        if (natural.cx == 0 || natural.cy == 0)
            return;
        // Cross products compare the two ratios without dividing. A 100 x 100 picture in a 200 x
        // 100 box gives 10000 < 20000, so the height decides: width 100, left 50, right 150.
        if (h * natural.cx < natural.cy * w) {
            const LONG width = LONG(h * natural.cx / natural.cy);
            rc.left = LONG(given.left + (w - width) / 2);
            rc.right = rc.left + width;
        } else {
            const LONG height = LONG(natural.cy * w / natural.cx);
            rc.top = LONG(given.top + (h - height) / 2);
            rc.bottom = rc.top + height;
        }
        return;
    }
    // Modes 1 to 9 run row by row: mode 6 gives 5 / 3 = 1, the middle row, and 5 % 3 = 2, the
    // right end.
    anchor(rc.top, rc.bottom, natural.cy, (mode - 1) / 3);
    anchor(rc.left, rc.right, natural.cx, (mode - 1) % 3);
    // A picture larger than the box is squeezed into it: 300 centred in 0..100 gives -100..200,
    // which is cut back to 0..100.
    rc.left = between(rc.left, given.left, given.right);
    rc.right = between(rc.right, given.left, given.right);
    rc.top = between(rc.top, given.top, given.bottom);
    rc.bottom = between(rc.bottom, given.top, given.bottom);
}

BOOL CMetaFilePicture::Play(CDC* dc, RECT rc, int alignment) const
{
    if (!m_hEmf)
        return FALSE;
    // Without units there is no natural size, and the picture fills rc whatever the alignment.
    if (const int u = UnitsPerInch()) {
        const RECT box = Box();
        AlignRect(rc, SIZE { (box.right - box.left) * 254 / u, (box.bottom - box.top) * 254 / u }, alignment);
    }
    return PlayEnhMetaFile(dc->m_hDC, m_hEmf, &rc);
}
