#pragma once
// The shell namespace over the file system. The desktop is the root; its items are the
// user's Home, Desktop (when it exists), the file system root "/" and the mounted volumes.
// Item identifier lists (PIDLs) are sequences of items, each starting with a 16-bit byte count
// that includes itself, ended by a zero count; they come from the shell's allocator (malloc:
// SHGetMalloc, CoTaskMemFree and ILFree all free them). Texts are UTF-8.
#include "platform/mfc/WinUser.h"

typedef LONG HRESULT;
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define HRESULT_CODE(hr) ((hr)&0xFFFF)
#define MAKE_HRESULT(sev, fac, code)                                                                         \
    ((HRESULT)(((ULONG)(sev) << 31) | ((ULONG)(fac) << 16) | ((ULONG)(code))))

#ifndef GUID_DEFINED
#define GUID_DEFINED
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
#endif
typedef GUID IID;
typedef const IID& REFIID;
inline bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3
        && __builtin_memcmp(a.Data4, b.Data4, 8) == 0;
}

extern const IID IID_IUnknown, IID_IMalloc, IID_IEnumIDList, IID_IShellFolder;

#pragma pack(push, 1)
struct SHITEMID {
    USHORT cb; // bytes of this item, the count included
    BYTE abID[1];
};
struct _ITEMIDLIST {
    SHITEMID mkid;
};
#pragma pack(pop)
typedef _ITEMIDLIST ITEMIDLIST;
typedef _ITEMIDLIST* LPITEMIDLIST;
typedef const _ITEMIDLIST* LPCITEMIDLIST;

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

struct IMalloc : IUnknown {
    virtual void* Alloc(size_t bytes) = 0;
    virtual void* Realloc(void* p, size_t bytes) = 0;
    virtual void Free(void* p) = 0;
    virtual size_t GetSize(void* p) = 0;
    virtual int DidAlloc(void* p) = 0;
    virtual void HeapMinimize() = 0;
};

struct IEnumIDList : IUnknown {
    // Up to `count` items (relative lists the caller frees); S_FALSE when fewer were left.
    virtual HRESULT Next(ULONG count, LPITEMIDLIST* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumIDList** out) = 0;
};

#define STRRET_WSTR 0x0000 // pOleStr: a UTF-8 text from the shell's allocator
#define STRRET_OFFSET 0x0001
#define STRRET_CSTR 0x0002
struct STRRET {
    UINT uType;
    union {
        char* pOleStr;
        UINT uOffset;
        char cStr[MAX_PATH];
    };
};

#define SHGDN_NORMAL 0x0000
#define SHGDN_INFOLDER 0x0001
#define SHGDN_FOREDITING 0x1000
#define SHGDN_FORADDRESSBAR 0x4000
#define SHGDN_FORPARSING 0x8000

#define SHCONTF_FOLDERS 0x0020
#define SHCONTF_NONFOLDERS 0x0040
#define SHCONTF_INCLUDEHIDDEN 0x0080

#define SFGAO_LINK 0x00010000
#define SFGAO_READONLY 0x00040000
#define SFGAO_HIDDEN 0x00080000
#define SFGAO_FILESYSANCESTOR 0x10000000
#define SFGAO_FOLDER 0x20000000
#define SFGAO_FILESYSTEM 0x40000000
#define SFGAO_HASSUBFOLDER 0x80000000
#define SFGAO_CONTENTSMASK 0x80000000

struct IShellFolder : IUnknown {
    // The list of a path (absolute, or relative to this folder), relative to this folder.
    virtual HRESULT ParseDisplayName(
        HWND owner, void* bindContext, LPSTR name, ULONG* eaten, LPITEMIDLIST* idList, ULONG* attributes)
        = 0;
    // The folder's items: SHCONTF_FOLDERS, SHCONTF_NONFOLDERS, SHCONTF_INCLUDEHIDDEN (dot files).
    virtual HRESULT EnumObjects(HWND owner, DWORD flags, IEnumIDList** out) = 0;
    // The folder of a list relative to this folder (IID_IShellFolder).
    virtual HRESULT BindToObject(LPCITEMIDLIST idList, void* bindContext, REFIID riid, void** out) = 0;
    virtual HRESULT BindToStorage(LPCITEMIDLIST idList, void* bindContext, REFIID riid, void** out) = 0;
    // Folders first, then by name (lParam's low word: the column, 0 the name); the result's code
    // is negative, zero or positive.
    virtual HRESULT CompareIDs(LPARAM lParam, LPCITEMIDLIST a, LPCITEMIDLIST b) = 0;
    virtual HRESULT CreateViewObject(HWND owner, REFIID riid, void** out) = 0;
    // Keeps in *attributes the SFGAO_ bits all the items have.
    virtual HRESULT GetAttributesOf(UINT count, LPCITEMIDLIST* idLists, ULONG* attributes) = 0;
    virtual HRESULT GetUIObjectOf(
        HWND owner, UINT count, LPCITEMIDLIST* idLists, REFIID riid, UINT* reserved, void** out)
        = 0;
    virtual HRESULT GetDisplayNameOf(LPCITEMIDLIST idList, DWORD flags, STRRET* name) = 0;
    virtual HRESULT SetNameOf(HWND owner, LPCITEMIDLIST idList, LPCSTR name, DWORD flags, LPITEMIDLIST* out)
        = 0;
};
typedef IShellFolder* LPSHELLFOLDER;
typedef IMalloc* LPMALLOC;

HRESULT SHGetDesktopFolder(IShellFolder** out);
HRESULT SHGetMalloc(IMalloc** out);
void* CoTaskMemAlloc(size_t bytes);
void CoTaskMemFree(void* p);
// A display name into a buffer of `size` bytes (cut to fit); frees a STRRET_WSTR text.
HRESULT StrRetToBuf(STRRET* name, LPCITEMIDLIST idList, LPSTR buffer, UINT size);

// Lists: the next item (null at the end), the bytes with the terminator, a copy, two joined.
LPITEMIDLIST ILGetNext(LPCITEMIDLIST idList);
UINT ILGetSize(LPCITEMIDLIST idList);
LPITEMIDLIST ILClone(LPCITEMIDLIST idList);
LPITEMIDLIST ILCombine(LPCITEMIDLIST parent, LPCITEMIDLIST child);
void ILFree(LPITEMIDLIST idList);
// The absolute list of a file-system path (null when it does not exist).
LPITEMIDLIST ILCreateFromPath(LPCSTR path);
// The file-system path of an absolute list into a MAX_PATH buffer; FALSE for the desktop,
// an invalid list or a path that does not fit.
BOOL SHGetPathFromIDList(LPCITEMIDLIST idList, LPSTR path);
