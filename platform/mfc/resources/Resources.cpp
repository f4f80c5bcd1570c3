// Icons, bitmaps and images of the program's compiled resources, decoded by the drawing side.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/gdi/GdiBridge.h"
#include "platform/mfc/internal/Resources_p.h"

namespace mfc_internal
{

HICON loadIcon(LPCSTR name)
{
    return ::LoadIcon(AfxGetInstanceHandle(), name);
}

HBITMAP loadBitmap(LPCSTR name)
{
    return ::LoadBitmap(AfxGetInstanceHandle(), name);
}

} // namespace mfc_internal

HICON LoadIcon(HINSTANCE, LPCSTR name)
{
    const void* data;
    size_t size;
    if (!name || !mfc_internal::findResourceBytes(14, name, &data, &size))
        return nullptr;
    return mfc_internal::iconFromIco(data, size, 0, 0);
}

HBITMAP LoadBitmap(HINSTANCE, LPCSTR name)
{
    const void* data;
    size_t size;
    if (!name || !mfc_internal::findResourceBytes(2, name, &data, &size))
        return nullptr;
    return mfc_internal::bitmapFromDib(data, size);
}

HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (!name)
        return nullptr;
    const void* data;
    size_t size;
    switch (type) {
    case IMAGE_BITMAP:
        return LoadBitmap(instance, name);
    case IMAGE_ICON:
        if (flags & LR_DEFAULTSIZE) {
            cx = cx ? cx : 32;
            cy = cy ? cy : 32;
        }
        if (!mfc_internal::findResourceBytes(14, name, &data, &size))
            return nullptr;
        return mfc_internal::iconFromIco(data, size, cx, cy);
    case IMAGE_CURSOR: {
        HCURSOR c = LoadCursor(instance, name);
        // A standard cursor is shared: the caller gets a copy of its own unless it asked
        // for the shared one.
        if (c && !(flags & LR_SHARED) && IS_INTRESOURCE(name)) {
            uintptr_t id = (uintptr_t)name;
            if ((id >= 32512 || id == 30980 || id == 30981) && c == LoadCursor(nullptr, name))
                c = CopyCursor(c);
        }
        return c;
    }
    default:
        return nullptr;
    }
}
