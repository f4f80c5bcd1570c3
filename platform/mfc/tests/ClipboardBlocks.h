#pragma once
// Global memory blocks for the clipboard tests and their peer program.
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>
#include <string>

namespace clipboard_test
{

inline HGLOBAL blockWith(const void* data, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    return block;
}

inline HGLOBAL blockWith(const std::string& bytes)
{
    return blockWith(bytes.data(), bytes.size());
}

inline std::string bytesOf(HANDLE block)
{
    if (!block)
        return std::string();
    std::string out(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
    return out;
}

// A packed 24-bit DIB: the rows' bytes (blue, green, red, padded to 4) from the bottom up.
inline std::string packedDib(int width, int height, const std::string& rowsBottomUp)
{
    BITMAPINFOHEADER bh {};
    bh.biSize = sizeof(bh);
    bh.biWidth = width;
    bh.biHeight = height;
    bh.biPlanes = 1;
    bh.biBitCount = 24;
    return std::string(reinterpret_cast<const char*>(&bh), sizeof(bh)) + rowsBottomUp;
}

} // namespace clipboard_test
