// Fuzz target: the picture's archive form as a document holds it. The first byte is the
// image object's flags (has alpha, Transparent check); the rest is the form. What loads is
// stored again and read back.
#include "labeldoc/image/RasterImage.h"
#include "labeldoc/image/fuzz/FuzzSupport.h"
#include "platform/mfc/afxarch.h"

#include <cstdint>
#include <vector>

namespace
{

bool load(CRasterImage& image, BYTE* bytes, UINT size, BOOL alpha)
{
    CMemFile file(bytes, size);
    CArchive ar(&file, CArchive::load);
    try {
        image.Serialize(ar, alpha);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    imageFuzzSetUp();
    if (size < 1)
        return 0;
    const BOOL alpha = data[0] & 1;
    std::vector<BYTE> form(data + 1, data + size);
    CRasterImage image;
    image.Info().useTransparentColour = (data[0] >> 1) & 1;
    if (!load(image, form.data(), UINT(form.size()), alpha) || !image.IsValid())
        return 0;
    RasterImageInfo stored = image.Info();
    image.ApplyStoredInfo(stored);
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        image.Serialize(ar, image.GetAlpha() != nullptr);
        ar.Close();
    }
    ULONGLONG length = out.GetLength();
    std::vector<BYTE> again(size_t(length) + 1);
    out.SeekToBegin();
    out.Read(again.data(), UINT(length));
    CRasterImage reread;
    reread.Info().useTransparentColour = image.Info().useTransparentColour;
    if (!load(reread, again.data(), UINT(length), image.GetAlpha() != nullptr))
        __builtin_trap();
    if (reread.IsValid()
        && (reread.GetWidth() != image.GetWidth() || reread.GetHeight() != image.GetHeight()))
        __builtin_trap();
    return 0;
}
