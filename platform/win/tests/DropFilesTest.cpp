// File lists in the shell's drop format: the layout programs write by hand, wide and narrow
// names, and blocks that end too early or point outside themselves.
#include "platform/win/DropFiles.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// A block laid out by hand: header, then `list` bytes as they are.
HGLOBAL rawBlock(DWORD offset, BOOL wide, const std::string& list, size_t size = 0)
{
    DROPFILES head { offset, { 7, 9 }, TRUE, wide };
    std::string bytes(reinterpret_cast<const char*>(&head), sizeof(head));
    bytes.resize(std::max<size_t>(offset, sizeof(head)), '\0');
    bytes += list;
    if (size)
        bytes.resize(size, '\0');
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

std::string wide(const char* ascii)
{
    std::string out;
    for (const char* p = ascii; *p; ++p)
        out += std::string { *p, '\0' };
    return out + std::string(2, '\0');
}

} // namespace

TEST(DropFiles, WideListAsTheDataDiscBurnerWritesIt)
{
    // Two paths in UTF-16, each ended by a 0 character, one more 0 ending the list.
    HGLOBAL block = platform::MakeDropFiles({ "/home/ana/a.iso", "/tmp/Čaj 𝄞.mp3" });
    ASSERT_NE(block, nullptr);
    const auto* p = static_cast<const unsigned char*>(GlobalLock(block));
    DROPFILES head;
    std::memcpy(&head, p, sizeof(head));
    EXPECT_EQ(head.pFiles, 20u);
    EXPECT_EQ(head.fWide, TRUE);
    EXPECT_EQ(p[20], '/');
    EXPECT_EQ(p[21], 0);
    // 15 + 1 and 15 + 1 UTF-16 units (the clef is a surrogate pair), and the final 0.
    EXPECT_EQ(GlobalSize(block), 20u + 2 * (16 + 16 + 1));
    GlobalUnlock(block);

    platform::DropFileList list;
    ASSERT_TRUE(platform::ReadDropFiles(block, list));
    EXPECT_EQ(list.names, (std::vector<std::string> { "/home/ana/a.iso", "/tmp/Čaj 𝄞.mp3" }));
    GlobalFree(block);
}

TEST(DropFiles, ReadingStaysInsideTheBlock)
{
    struct Case {
        const char* what;
        HGLOBAL block;
        bool ok;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        { "narrow", rawBlock(20, FALSE, std::string("a.txt\0b.txt\0\0", 13)), true, { "a.txt", "b.txt" } },
        { "odd offset", rawBlock(23, TRUE, wide("x") + std::string(2, '\0')), true, { "x" } },
        { "no final 0", rawBlock(20, TRUE, wide("one") + std::string("t\0w", 3)), true, { "one" } },
        { "cut in a name", rawBlock(20, FALSE, "abc"), true, {} },
        { "list at the end", rawBlock(20, TRUE, ""), true, {} },
        { "header cut", rawBlock(20, TRUE, "", 10), false, {} },
        { "offset in the header", rawBlock(8, TRUE, wide("z")), false, {} },
        { "list past the block", rawBlock(400, TRUE, "", 30), false, {} },
    };
    for (const Case& c : cases) {
        platform::DropFileList list;
        EXPECT_EQ(platform::ReadDropFiles(c.block, list), c.ok) << c.what;
        EXPECT_EQ(list.names, c.names) << c.what;
        if (c.ok) {
            EXPECT_EQ(list.point.x, 7) << c.what;
            EXPECT_TRUE(list.nonClient) << c.what;
        }
        GlobalFree(c.block);
    }
    platform::DropFileList list;
    EXPECT_FALSE(platform::ReadDropFiles(nullptr, list));
}
