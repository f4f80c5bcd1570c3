/*
 * Supplies the basic vocabulary for Win32-style code on 64-bit Linux: integers of fixed width,
 * handle types, macros that pack and unpack words, and small geometry structs. Values that may
 * carry a pointer, such as message parameters, are pointer-sized, while LONG and DWORD stay at 32
 * bits. The packing macros therefore convert between the two widths, and their casts decide
 * whether a sign is kept or dropped.
 */
#pragma once
// Win32-shaped basic types with their Windows widths (LP64 Linux: `long` is 64-bit,
// so LONG/DWORD are spelled with fixed-width types).
#include <cstddef>
#include <cstdint>

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t INT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
// Pointer-sized, so a pointer passed through a message survives; a cast to LONG or DWORD would cut
// it to 32 bits.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef DWORD COLORREF;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char TCHAR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Opaque handles. Distinct pointer types so they cannot be mixed up silently.
#define SUITE_DECLARE_HANDLE(name)                                                                           \
    struct name##__;                                                                                         \
    typedef struct name##__* name
// Being void*, it accepts any of the typed handles below without a cast, but C++ needs a cast to
// go back.
typedef void* HANDLE;
SUITE_DECLARE_HANDLE(HWND);
SUITE_DECLARE_HANDLE(HINSTANCE);
SUITE_DECLARE_HANDLE(HMENU);
SUITE_DECLARE_HANDLE(HICON);
SUITE_DECLARE_HANDLE(HCURSOR);
SUITE_DECLARE_HANDLE(HBITMAP);
SUITE_DECLARE_HANDLE(HBRUSH);
SUITE_DECLARE_HANDLE(HPEN);
SUITE_DECLARE_HANDLE(HFONT);
SUITE_DECLARE_HANDLE(HRGN);
SUITE_DECLARE_HANDLE(HDC);
SUITE_DECLARE_HANDLE(HKEY);
SUITE_DECLARE_HANDLE(HACCEL);
SUITE_DECLARE_HANDLE(HGLOBAL_);
typedef HINSTANCE HMODULE;
typedef void* HGDIOBJ;
typedef HANDLE HGLOBAL;
typedef HANDLE HDROP;
typedef void* FARPROC;

#define MAKEWORD(lo, hi) ((WORD)(((BYTE)((lo)&0xff)) | ((WORD)((BYTE)((hi)&0xff))) << 8))
#define MAKELONG(lo, hi) ((LONG)(((WORD)((lo)&0xffff)) | ((DWORD)((WORD)((hi)&0xffff))) << 16))
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
// The DWORD step stops sign extension: MAKELONG(0, 0xFFFF) is a negative LONG, and without the
// step the upper 32 bits would fill with ones instead of staying zero.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
// The cast to short restores the sign of a coordinate: -5 is packed as 0xFFFB and reads back as
// -5, where LOWORD alone gives 65531.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// COLORREF is 0x00BBGGRR.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
// For RGB(1, 2, 3), which is 0x00030201, the WORD cast leaves 0x0201 and the shift gives 2.
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef POINT* LPPOINT;
typedef SIZE* LPSIZE;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
