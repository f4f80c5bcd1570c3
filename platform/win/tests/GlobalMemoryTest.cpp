// Global memory blocks: locking, sizes, reallocation and bad handles.
#include "platform/win/GlobalMemory.h"
#include "platform/win/Error.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(GlobalMemory, MoveableBlockIsReachedThroughItsLock)
{
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, 100);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(GlobalSize(mem), 100u);
    char* p = static_cast<char*>(GlobalLock(mem));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(p[i], 0);
    EXPECT_EQ(GlobalFlags(mem) & GMEM_LOCKCOUNT, 1u);
    // A second lock gives the same address and raises the count to 2. The first unlock brings it
    // to 1 and returns TRUE. The second brings it to 0 and returns FALSE with NO_ERROR, so only
    // the last error tells that result from the third, failing unlock.
    EXPECT_EQ(GlobalLock(mem), p);
    EXPECT_EQ(GlobalHandle(p), mem);
    EXPECT_TRUE(GlobalUnlock(mem));
    EXPECT_FALSE(GlobalUnlock(mem));
    EXPECT_EQ(GetLastError(), (DWORD)NO_ERROR);
    EXPECT_FALSE(GlobalUnlock(mem));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_LOCKED);
    EXPECT_EQ(GlobalFree(mem), nullptr);
}

TEST(GlobalMemory, FixedBlockHandleIsItsAddress)
{
    HGLOBAL mem = GlobalAlloc(GPTR, 16);
    ASSERT_NE(mem, nullptr);
    // A fixed block needs no lock: locking returns the handle itself and leaves the lock count at
    // 0.
    EXPECT_EQ(GlobalLock(mem), mem);
    EXPECT_EQ(GlobalFlags(mem) & GMEM_LOCKCOUNT, 0u);
    EXPECT_EQ(GlobalFree(mem), nullptr);
}

TEST(GlobalMemory, FreedAndUnknownHandlesFailCleanly)
{
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_EQ(GlobalFree(mem), nullptr);
    // GlobalFree returns null on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(mem), mem);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalLock(mem), nullptr);
    EXPECT_EQ(GlobalSize(mem), 0u);
    EXPECT_EQ(GlobalFlags(mem), (UINT)GMEM_INVALID_HANDLE);
    EXPECT_EQ(GlobalReAlloc(mem, 16, 0), nullptr);
    // A new block never gets the freed handle back.
    HGLOBAL again = GlobalAlloc(GMEM_MOVEABLE, 8);
    EXPECT_NE(again, mem);
    GlobalFree(again);
}

TEST(GlobalMemory, ReallocationKeepsTheBytesAndZeroesWhatItAdds)
{
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 4);
    memcpy(GlobalLock(mem), "abcd", 4);
    GlobalUnlock(mem);
    // The handle must survive growth from 4 bytes to 1 MiB, but an address from the earlier lock
    // need not, so the block is locked again below.
    HGLOBAL grown = GlobalReAlloc(mem, 1 << 20, GMEM_ZEROINIT);
    ASSERT_EQ(grown, mem);
    EXPECT_EQ(GlobalSize(mem), size_t(1) << 20);
    const char* p = static_cast<const char*>(GlobalLock(mem));
    EXPECT_EQ(memcmp(p, "abcd", 4), 0);
    EXPECT_EQ(p[(1 << 20) - 1], 0);
    // Locked: it may shrink in place but not move.
    EXPECT_EQ(GlobalReAlloc(mem, 10, 0), mem);
    EXPECT_EQ(GlobalSize(mem), 10u);
    // Growing from 10 bytes to 2 MiB would need a move, which the lock forbids. The failed call
    // leaves the block and its size as they were.
    EXPECT_EQ(GlobalReAlloc(mem, 2 << 20, 0), nullptr);
    EXPECT_EQ(GlobalSize(mem), 10u);
    GlobalUnlock(mem);
    GlobalFree(mem);
}

TEST(GlobalMemory, FixedBlockMovesOnlyWhenAllowed)
{
    HGLOBAL mem = GlobalAlloc(GMEM_FIXED, 8);
    // Without GMEM_MOVEABLE a fixed block may not change its address. The refusal leaves `mem`
    // valid, so the next call can still use it.
    EXPECT_EQ(GlobalReAlloc(mem, 1 << 20, 0), nullptr);
    HGLOBAL moved = GlobalReAlloc(mem, 1 << 20, GMEM_MOVEABLE);
    ASSERT_NE(moved, nullptr);
    // The flag permitted the move but did not make the block moveable: its handle is still its
    // address. From here only `moved` may be used.
    EXPECT_EQ(GlobalLock(moved), moved);
    EXPECT_EQ(GlobalSize(moved), size_t(1) << 20);
    GlobalFree(moved);
}
