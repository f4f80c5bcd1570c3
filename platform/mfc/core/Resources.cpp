// The Win32 resource functions over the program's compiled resource tables.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/internal/Resources_p.h"

#include <cstdlib>

namespace mfc_internal
{

// A LPCSTR may hold a small integer id instead of a pointer; such a value must not be
// dereferenced. Null counts as id 0.
mfc_res::ResName resName(LPCSTR name)
{
    mfc_res::ResName rn { 0, nullptr };
    if (IS_INTRESOURCE(name))
        rn.id = (uint32_t)(uintptr_t)name;
    else
        rn.name = name;
    return rn;
}

// Applies the same type mapping as FindResource. On failure data and size are left as they were.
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
    // A string such as "#123" asks for id 123, so the name stays null and the digits are parsed
    // below.
    if (IS_INTRESOURCE(name))
        rn.id = (uint32_t)(uintptr_t)name;
    else
        rn.name = name[0] == '#' ? nullptr : name;
    if (!IS_INTRESOURCE(name) && name[0] == '#')
        rn.id = (uint32_t)atoi(name + 1);
    return (HRSRC)mfc_res::findBlob(rt, rn);
}

// The HRSRC and HGLOBAL handles are both the Blob pointer itself, so loading copies nothing and
// FreeResource has nothing to release.
HGLOBAL LoadResource(HMODULE, HRSRC res)
{
    return (HGLOBAL)res;
}
LPVOID LockResource(HGLOBAL data)
{
    auto* b = static_cast<const mfc_res::Blob*>(data);
    // The cast satisfies the return type; callers must treat the bytes as read-only.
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
