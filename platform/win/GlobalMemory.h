#pragma once
// Global memory blocks: the clipboard's and the shell's way of handing data between
// programs. A moveable block is reached through its handle and locked for access; a fixed
// block's handle is its address.
#include "platform/win/wintypes.h"

typedef size_t SIZE_T;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_LOCKCOUNT 0x00FF
#define GMEM_INVALID_HANDLE 0x8000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// Null (ERROR_NOT_ENOUGH_MEMORY) when the block cannot be had. A block of 0 bytes is
// allowed; locking it gives null.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Counts a lock of a moveable block (up to 255 are counted) and gives its address.
LPVOID GlobalLock(HGLOBAL mem);
// TRUE while the block stays locked; FALSE with NO_ERROR when the last lock went, with
// ERROR_NOT_LOCKED when it was not locked.
BOOL GlobalUnlock(HGLOBAL mem);
// The size asked for at allocation or reallocation; 0 (ERROR_INVALID_HANDLE) for a bad handle.
SIZE_T GlobalSize(HGLOBAL mem);
// GMEM_INVALID_HANDLE for a bad handle, else the lock count in the low byte.
UINT GlobalFlags(HGLOBAL mem);
// The handle of a block from its address.
HGLOBAL GlobalHandle(LPCVOID address);
// Null on success, the handle when it is not a block.
HGLOBAL GlobalFree(HGLOBAL mem);
// A new size (GMEM_ZEROINIT zeroes what it adds). A locked block, and a fixed one unless
// GMEM_MOVEABLE is given, keeps its address: growing it beyond its room fails. GMEM_MODIFY
// changes only the flags (GMEM_MOVEABLE makes a fixed block moveable, as on Windows 9x only
// for blocks of this layer). Null on failure, the old block untouched.
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);

#define ERROR_NOT_LOCKED 158L
