/*
 * Builds picture objects for the view and sizes them to the page. Each builder keeps its object in
 * a unique_ptr until loading has succeeded, so a failure frees it and returns null, while success
 * passes ownership to the caller. Page y is 0 at the top edge and negative below it, so heights
 * are negative and FitPictureToPage flips the sign to calculate.
 */
#include "labelapp/view/PictureLinks.h"

#include "labeldoc/document/CoverPage.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/VectorImage.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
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
    // The block is freed right after this, whether or not a picture was made, so the image must
    // not rely on it later.
    const bool made = image->CreateFromDIBHandle(block);
    ::GlobalFree(block);
    if (!made)
        return nullptr;
    // Sized now: the property bar shows the pasted picture before anything draws it.
    image->TakeNaturalSize();
    return image.release();
}

void FitPictureToPage(CBaseObject* picture, const CCoverPage& page)
{
    if (auto* image = dynamic_cast<CImage*>(picture))
        image->TakeNaturalSize();
    else if (!dynamic_cast<CVectorImage*>(picture))
        return;
    const long long w = picture->m_width, h = -(long long)picture->m_height;
    const long long pageW = page.m_nWidth, pageH = page.m_nHeight;
    if (w <= 0 || h <= 0 || pageW <= 0 || pageH <= 0 || (w <= pageW && h <= pageH))
        return;
    long long fitW = pageW, fitH = pageH;
    // Compares w / pageW with h / pageH without dividing. 4000 x 3000 on a page of 1200 x 1200
    // takes the full width, and fitH becomes 3000 * 1200 / 4000 = 900.
    if (w * pageH >= h * pageW)
        fitH = std::max(1LL, h * pageW / w);
    else
        fitW = std::max(1LL, w * pageH / h);
    picture->SetSize(fitW, -fitH);
    long long x = picture->m_x, y = picture->m_y;
    if (x + fitW > pageW)
        x = std::max(0LL, pageW - fitW);
    // The bottom edge is y - fitH. With y = -400, fitH = 900 and pageH = 1200 it lies at -1300, so
    // y becomes -300 and the bottom -1200.
    if (fitH - y > pageH)
        y = std::min(0LL, fitH - pageH);
    picture->SetPosition(x, y);
}

bool KeepsAspect(const CBaseObject* object)
{
    // dynamic_cast gives null for a null object, so that answers false.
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
