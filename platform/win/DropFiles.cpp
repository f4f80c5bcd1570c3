/*
 * Converts between lists of names and DROPFILES blocks. ReadDropFiles locks a global block and
 * lets ParseDropFiles copy the names out, so nothing in the result points into the block once it
 * is unlocked. MakeDropFiles goes the other way and gathers the whole list first, because the
 * allocation needs its size.
 */
#include "platform/win/DropFiles.h"

#include "platform/win/Utf16.h"

#include <cstring>

namespace platform
{

bool ParseDropFiles(const void* data, size_t size, DropFileList& out)
{
    out = DropFileList {};
    if (!data || size < sizeof(DROPFILES))
        return false;
    DROPFILES head;
    std::memcpy(&head, data, sizeof(head));
    // Also keeps the subtraction below from wrapping. An offset equal to the size passes and gives
    // an empty list.
    if (head.pFiles < sizeof(DROPFILES) || head.pFiles > size)
        return false;
    out.point = head.pt;
    out.nonClient = head.fNC != 0;
    const auto* p = static_cast<const unsigned char*>(data) + head.pFiles;
    const size_t bytes = size - head.pFiles;
    if (head.fWide) {
        // An odd last byte is dropped: 7 bytes hold 3 characters.
        const size_t count = bytes / 2;
        std::u16string name;
        for (size_t i = 0; i < count; ++i) {
            char16_t c;
            // Copied bytewise because pFiles may be odd, which would misalign a char16_t read.
            std::memcpy(&c, p + 2 * i, 2);
            if (c != 0) {
                name.push_back(c);
                continue;
            }
            // A 0 with no name before it is the one that ends the list; bytes after it are
            // ignored.
            if (name.empty())
                break;
            out.names.push_back(Utf16ToUtf8(name));
            name.clear();
        }
    } else {
        std::string name;
        for (size_t i = 0; i < bytes; ++i) {
            if (p[i] != 0) {
                name.push_back(char(p[i]));
                continue;
            }
            if (name.empty())
                break;
            out.names.push_back(name);
            name.clear();
        }
    }
    return true;
}

bool ReadDropFiles(HGLOBAL block, DropFileList& out)
{
    out = DropFileList {};
    const SIZE_T size = GlobalSize(block);
    const void* data = size ? GlobalLock(block) : nullptr;
    if (!data)
        return false;
    const bool ok = ParseDropFiles(data, size, out);
    GlobalUnlock(block);
    return ok;
}

HGLOBAL MakeDropFiles(const std::vector<std::string>& names, POINT point, bool wide)
{
    std::vector<unsigned char> list;
    auto put16 = [&](char16_t c) {
        // Low byte first: 0x20AC is stored as AC 20.
        list.push_back(uint8_t(c & 0xFF));
        list.push_back(uint8_t(c >> 8));
    };
    for (const std::string& name : names) {
        if (name.empty())
            continue; // an empty name would end the list
        if (wide) {
            for (char16_t c : Utf8ToUtf16(name))
                put16(c);
            put16(0);
        } else {
            list.insert(list.end(), name.begin(), name.end());
            list.push_back(0);
        }
    }
    // The list's own end, written even when there are no names. The wide list for "a" is 61 00 00
    // 00 00 00.
    if (wide)
        put16(0);
    else
        list.push_back(0);
    HGLOBAL block
        = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
    auto* p = static_cast<unsigned char*>(block ? GlobalLock(block) : nullptr);
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    DROPFILES head { sizeof(DROPFILES), point, FALSE, wide ? TRUE : FALSE };
    std::memcpy(p, &head, sizeof(head));
    std::memcpy(p + sizeof(head), list.data(), list.size());
    GlobalUnlock(block);
    return block;
}

} // namespace platform
