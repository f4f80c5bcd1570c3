// Global memory over the C heap. Moveable blocks get handles from a counter (never reused,
// so a freed handle fails cleanly); a fixed block's handle is its address. One table,
// under one lock, knows every live block by handle and by address.
#include "platform/win/GlobalMemory.h"

#include "platform/win/Error.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{

struct Block {
    void* data = nullptr;
    SIZE_T size = 0;
    SIZE_T room = 0;
    UINT flags = 0;
    UINT locks = 0;
};

struct Table {
    std::mutex lock;
    std::unordered_map<uintptr_t, Block> byHandle;
    std::unordered_map<uintptr_t, uintptr_t> handleOfAddress;
    // Moveable handles are odd numbers, so they never look like the address of a block.
    uintptr_t nextHandle = 0x10001;
};

Table& table()
{
    static Table t;
    return t;
}

Block* find(Table& t, HGLOBAL mem)
{
    auto it = t.byHandle.find(reinterpret_cast<uintptr_t>(mem));
    return it == t.byHandle.end() ? nullptr : &it->second;
}

// Runs use(table, block) under the table's lock, or answers failure with
// ERROR_INVALID_HANDLE when mem is not a block.
template <class Result, class Use> Result withBlock(HGLOBAL mem, Result failure, Use use)
{
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    Block* b = find(t, mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failure;
    }
    return use(t, *b);
}

// malloc(0) may give null; a block always has an address of its own.
void* allocate(SIZE_T bytes, bool zero)
{
    SIZE_T room = bytes ? bytes : 1;
    return zero ? calloc(room, 1) : malloc(room);
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    void* data = allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    uintptr_t handle = reinterpret_cast<uintptr_t>(data);
    if (flags & GMEM_MOVEABLE) {
        handle = t.nextHandle;
        t.nextHandle += 2;
    }
    t.byHandle[handle] = Block { data, bytes, bytes ? bytes : 1, flags & ~UINT(GMEM_ZEROINIT), 0 };
    t.handleOfAddress[reinterpret_cast<uintptr_t>(data)] = handle;
    return reinterpret_cast<HGLOBAL>(handle);
}

LPVOID GlobalLock(HGLOBAL mem)
{
    return withBlock(mem, LPVOID(nullptr), [&](Table& t, Block& b) {
        (void)t;
        if (b.size == 0)
            return LPVOID(nullptr);
        if ((b.flags & GMEM_MOVEABLE) && b.locks < GMEM_LOCKCOUNT)
            ++b.locks;
        return LPVOID(b.data);
    });
}

BOOL GlobalUnlock(HGLOBAL mem)
{
    return withBlock(mem, BOOL(FALSE), [&](Table& t, Block& b) {
        (void)t;
        if (b.locks == 0) {
            SetLastError(ERROR_NOT_LOCKED);
            return BOOL(FALSE);
        }
        if (--b.locks == 0) {
            SetLastError(NO_ERROR);
            return BOOL(FALSE);
        }
        return BOOL(TRUE);
    });
}

SIZE_T GlobalSize(HGLOBAL mem)
{
    return withBlock(mem, SIZE_T(0), [&](Table& t, Block& b) {
        (void)t;
        return b.size;
    });
}

UINT GlobalFlags(HGLOBAL mem)
{
    return withBlock(mem, UINT(GMEM_INVALID_HANDLE), [&](Table& t, Block& b) {
        (void)t;
        return (b.flags & ~UINT(GMEM_MOVEABLE | GMEM_LOCKCOUNT)) | b.locks;
    });
}

HGLOBAL GlobalHandle(LPCVOID address)
{
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.handleOfAddress.find(reinterpret_cast<uintptr_t>(address));
    if (it == t.handleOfAddress.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return reinterpret_cast<HGLOBAL>(it->second);
}

HGLOBAL GlobalFree(HGLOBAL mem)
{
    return withBlock(mem, mem, [&](Table& t, Block& b) {
        t.handleOfAddress.erase(reinterpret_cast<uintptr_t>(b.data));
        free(b.data);
        t.byHandle.erase(reinterpret_cast<uintptr_t>(mem));
        return HGLOBAL(nullptr);
    });
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags)
{
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    Block* b = find(t, mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (flags & GMEM_MODIFY) {
        if (flags & GMEM_MOVEABLE)
            b->flags |= GMEM_MOVEABLE;
        return mem;
    }
    bool moveable = (b->flags & GMEM_MOVEABLE) != 0;
    bool mayMove = moveable ? b->locks == 0 || (flags & GMEM_MOVEABLE) : (flags & GMEM_MOVEABLE) != 0;
    if (bytes > b->room) {
        if (!mayMove) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        void* data = realloc(b->data, bytes);
        if (!data) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        t.handleOfAddress.erase(reinterpret_cast<uintptr_t>(b->data));
        b->data = data;
        b->room = bytes;
        if (!moveable) {
            // A fixed block's handle is its address: it moves with it.
            Block moved = *b;
            t.byHandle.erase(reinterpret_cast<uintptr_t>(mem));
            mem = reinterpret_cast<HGLOBAL>(data);
            b = &(t.byHandle[reinterpret_cast<uintptr_t>(mem)] = moved);
        }
        t.handleOfAddress[reinterpret_cast<uintptr_t>(data)] = reinterpret_cast<uintptr_t>(mem);
    }
    if ((flags & GMEM_ZEROINIT) && bytes > b->size)
        memset(static_cast<char*>(b->data) + b->size, 0, bytes - b->size);
    b->size = bytes;
    return mem;
}
