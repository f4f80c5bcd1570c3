#include "labelapp/view/PictureLinks.h"

#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/VectorImage.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>
#include <memory>

CBaseObject* ImportPictureFile(LPCTSTR path, const RECT& box)
{
    auto vector = std::make_unique<CVectorImage>(box);
    if (vector->LoadFile(path))
        return vector.release();
    auto image = std::make_unique<CImage>(box);
    if (!image->LoadFile(path))
        return nullptr;
    image->TakeNaturalSize();
    return image.release();
}

CBaseObject* LoadBackgroundPicture(LPCTSTR path)
{
    auto image = std::make_unique<CImage>(POINT { 0, 0 });
    return image->LoadFile(path) ? image.release() : nullptr;
}

CBaseObject* PictureFromDib(const void* dib, size_t size, POINT at)
{
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return nullptr;
    if (void* bytes = ::GlobalLock(block)) {
        memcpy(bytes, dib, size);
        ::GlobalUnlock(block);
    }
    auto image = std::make_unique<CImage>(at);
    const bool made = image->CreateFromDIBHandle(block);
    ::GlobalFree(block);
    if (!made)
        return nullptr;
    // Sized now: the property bar shows the pasted picture before anything draws it.
    image->TakeNaturalSize();
    return image.release();
}

bool KeepsAspect(const CBaseObject* object)
{
    if (auto* image = dynamic_cast<const CImage*>(object))
        return image->m_bKeepAspect;
    if (auto* vector = dynamic_cast<const CVectorImage*>(object))
        return vector->m_bKeepAspect;
    return false;
}

bool IsImage(const CBaseObject* object)
{
    return dynamic_cast<const CImage*>(object) != nullptr;
}
