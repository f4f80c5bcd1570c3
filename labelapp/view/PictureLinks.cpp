#include "labelapp/view/PictureLinks.h"

#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/VectorImage.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>
#include <memory>

CBaseObject* ImportPictureFile(LPCTSTR path, const RECT& box, CString* message)
{
    message->Empty();
    auto vector = std::make_unique<CVectorImage>(box);
    if (vector->LoadFile(path))
        return vector.release();
    auto image = std::make_unique<CImage>(box);
    const BOOL loaded = image->LoadFile(path);
    *message = image->LoadMessage();
    if (!loaded)
        return nullptr;
    image->TakeNaturalSize();
    return image.release();
}

CBaseObject* LoadBackgroundPicture(LPCTSTR path, CString* message)
{
    auto image = std::make_unique<CImage>(POINT { 0, 0 });
    const BOOL loaded = image->LoadFile(path);
    *message = image->LoadMessage();
    return loaded ? image.release() : nullptr;
}

CString WithLoadMessage(const CString& first, const CString& message)
{
    return message.IsEmpty() ? first : first + "\n" + message;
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
