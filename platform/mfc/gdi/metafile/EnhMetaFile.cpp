// Enhanced-metafile handles: creation from bits, the bits, header and palette back out.
#include "platform/mfc/gdi/metafile/EnhMetaFile.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace metafile
{

namespace
{

// Keeps metafiles as heap objects whose addresses serve as handles, and gives their bits, header
// and palette back. SetEnhMetaFileBits checks the header before a copy is registered, and the
// getters look the handle up in a mutex-guarded set before following it. The lock covers the set,
// not the objects, so a metafile must not be deleted while another thread still uses a pointer
// from the lookup.
std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

// Built on first use; hold registryMutex() around every access.
std::set<const EnhMetaFile*>& registry()
{
    static std::set<const EnhMetaFile*> r;
    return r;
}

// The palette of the EOF record: entry count and where the entries start. Zero entries when
// the record is missing or its palette does not lie inside it.
struct EofPalette {
    DWORD count = 0;
    size_t at = 0;
};

EofPalette eofPalette(Bytes bits)
{
    EofPalette out;
    forEachRecord(bits, [&](DWORD type, Bytes rec) {
        if (type != EMR_EOF)
            return true;
        const DWORD n = rec.u32(8), off = rec.u32(12);
        // The 64-bit product keeps a huge count from wrapping: 0x40000000 entries would otherwise
        // come to 0 bytes and pass.
        if (rec.size() >= kEofSize && n > 0 && rec.has(off, uint64_t(n) * 4)) {
            out.count = n;
            // The offset in the record counts from the record's start; this turns it into one from
            // the start of the bits.
            out.at = size_t(rec.data() - bits.data()) + off;
        }
        return false;
    });
    return out;
}

} // namespace

// The total may be smaller than what is available, so trailing bytes are tolerated. The first test
// matters because reads past the end yield 0 rather than fail.
bool validHeader(Bytes bits, size_t available)
{
    if (!bits.has(0, kHeaderMinSize))
        return false;
    const DWORD headerSize = bits.u32(4), total = bits.u32(48);
    return bits.u32(0) == EMR_HEADER && bits.u32(40) == ENHMETA_SIGNATURE && headerSize >= kHeaderMinSize
        && headerSize % 4 == 0 && total >= headerSize && total % 4 == 0 && total <= available;
}

ENHMETAHEADER readHeader(Bytes bits)
{
    ENHMETAHEADER h {};
    // A shorter header, such as one of 88 bytes, leaves the later fields zero; a longer one is cut
    // to the structure.
    const size_t n = std::min<size_t>({ bits.u32(4), sizeof(h), bits.size() });
    std::memcpy(&h, bits.data(), n);
    return h;
}

HENHMETAFILE registerEnhMetaFile(std::vector<uint8_t> bits)
{
    auto* emf = new EnhMetaFile { std::move(bits) };
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().insert(emf);
    return reinterpret_cast<HENHMETAFILE>(emf);
}

const EnhMetaFile* lookupEnhMetaFile(HENHMETAFILE h)
{
    // The pointer is only compared with the set's members here, so a stale handle is not
    // dereferenced.
    auto* emf = reinterpret_cast<const EnhMetaFile*>(h);
    std::lock_guard<std::mutex> lock(registryMutex());
    return registry().count(emf) ? emf : nullptr;
}

} // namespace metafile

using namespace metafile;

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* bits)
{
    if (!bits || !validHeader(Bytes(bits, size), size))
        return nullptr;
    const DWORD total = Bytes(bits, size).u32(48);
    // Stores just the declared total: of 1000 bytes given with a total of 600, 600 are kept.
    return registerEnhMetaFile(std::vector<uint8_t>(bits, bits + total));
}

UINT GetEnhMetaFileBits(HENHMETAFILE h, UINT size, LPBYTE out)
{
    const EnhMetaFile* emf = lookupEnhMetaFile(h);
    if (!emf)
        return 0;
    if (!out)
        return UINT(emf->bits.size());
    const size_t n = std::min<size_t>(size, emf->bits.size());
    std::memcpy(out, emf->bits.data(), n);
    return UINT(n);
}

UINT GetEnhMetaFileHeader(HENHMETAFILE h, UINT size, LPENHMETAHEADER out)
{
    const EnhMetaFile* emf = lookupEnhMetaFile(h);
    if (!emf)
        return 0;
    const ENHMETAHEADER header = readHeader(emf->view());
    const UINT full = std::min<UINT>(header.nSize, sizeof(ENHMETAHEADER));
    if (!out)
        return full;
    const UINT n = std::min(size, full);
    std::memcpy(out, &header, n);
    return n;
}

UINT GetEnhMetaFilePaletteEntries(HENHMETAFILE h, UINT count, PALETTEENTRY* out)
{
    const EnhMetaFile* emf = lookupEnhMetaFile(h);
    // An error value apart from 0, because 0 is a valid answer for a metafile without a palette.
    if (!emf)
        return UINT(GDI_ERROR);
    const EofPalette pal = eofPalette(emf->view());
    if (!out)
        return pal.count;
    const UINT n = std::min<UINT>(count, pal.count);
    std::memcpy(out, emf->bits.data() + pal.at, size_t(n) * sizeof(PALETTEENTRY));
    return n;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE h)
{
    auto* emf = reinterpret_cast<const EnhMetaFile*>(h);
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        // Erasing under the lock lets just one of two competing calls reach the delete; a handle
        // not in the set gives FALSE.
        if (!registry().erase(emf))
            return FALSE;
    }
    delete emf;
    return TRUE;
}
