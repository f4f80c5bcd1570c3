// The Win32 resource functions over the program's compiled resource tables, and the icons,
// bitmaps and images loaded from them.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/gdi/GdiBridge.h"
#include "platform/mfc/internal/Resources_p.h"

#include <cstdlib>

namespace mfc_internal
{

mfc_res::ResName resName(LPCSTR name)
{
    mfc_res::ResName rn { 0, nullptr };
    if (IS_INTRESOURCE(name))
        rn.id = (uint32_t)(uintptr_t)name;
    else
        rn.name = name;
    return rn;
}

bool findResourceBytes(int type, LPCSTR name, const void** data, size_t* size)
{
    uint32_t t = type == 14 ? 3 : type == 12 ? 1 : (uint32_t)type;
    const mfc_res::Blob* b = mfc_res::findBlob(mfc_res::ResName { t, nullptr }, resName(name));
    if (!b)
        return false;
    *data = b->data;
    *size = b->size;
    return true;
}

void installResourceFinder()
{
    setResourceFinder(findResourceBytes);
}

HICON loadIcon(LPCSTR name)
{
    return ::LoadIcon(AfxGetInstanceHandle(), name);
}

HBITMAP loadBitmap(LPCSTR name)
{
    return ::LoadBitmap(AfxGetInstanceHandle(), name);
}

} // namespace mfc_internal

HRSRC FindResource(HMODULE, LPCSTR name, LPCSTR type)
{
    if (!name || !type)
        return nullptr;
    mfc_res::ResName rt { 0, nullptr }, rn { 0, nullptr };
    if (IS_INTRESOURCE(type)) {
        uint32_t t = (uint32_t)(uintptr_t)type;
        // Group and single forms are kept as one file here.
        rt.id = t == 14 ? 3 : t == 12 ? 1 : t;
    } else {
        rt.name = type;
    }
    if (IS_INTRESOURCE(name))
        rn.id = (uint32_t)(uintptr_t)name;
    else
        rn.name = name[0] == '#' ? nullptr : name;
    if (!IS_INTRESOURCE(name) && name[0] == '#')
        rn.id = (uint32_t)atoi(name + 1);
    return (HRSRC)mfc_res::findBlob(rt, rn);
}

HGLOBAL LoadResource(HMODULE, HRSRC res)
{
    return (HGLOBAL)res;
}
LPVOID LockResource(HGLOBAL data)
{
    auto* b = static_cast<const mfc_res::Blob*>(data);
    return b ? const_cast<unsigned char*>(b->data) : nullptr;
}
DWORD SizeofResource(HMODULE, HRSRC res)
{
    auto* b = static_cast<const mfc_res::Blob*>(res);
    return b ? (DWORD)b->size : 0;
}
BOOL FreeResource(HGLOBAL)
{
    return TRUE;
}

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
