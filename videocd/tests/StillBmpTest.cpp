// The menu step's BMP writer and colour-depth converter, read back by ImageMagick.
#include "videocd/dormant/StillBmp.h"
#include "platform/win/windows.h"
#include "testing/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using testing_support::TempDir;

// Pixels as 0xRRGGBB, top row first.
using Picture = std::vector<std::vector<uint32_t>>;

// Stores v low byte first at offset at, so 40 becomes 28 00 00 00 in hex whatever the byte order
// of the machine. The four bytes have to lie inside b already; nothing here grows the vector.
void put32(std::vector<BYTE>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = (BYTE)(v >> (8 * i));
}

// A bottom-up device-independent block (40-byte header, optional colour table, pixels).
std::vector<BYTE> dib(const Picture& p, int bits, const std::vector<uint32_t>& table = {})
{
    // The first row sets the width, so a picture needs at least one row, and the rows below must
    // not be shorter than it.
    int h = (int)p.size(), w = (int)p[0].size();
    // Rows are padded to a multiple of four bytes. Seven pixels at 24 bits are 168 bits: (168 +
    // 31) / 32 = 6 words, so 24 bytes, of which 21 hold pixels and 3 stay zero.
    size_t row = ((size_t)bits * w + 31) / 32 * 4;
    std::vector<BYTE> b(40 + 4 * table.size() + row * h, 0);
    put32(b, 0, 40);
    put32(b, 4, (uint32_t)w);
    put32(b, 8, (uint32_t)h);
    // One plane, then the bit count; the high bytes of both fields stay zero. The compression
    // field at 16 is left at zero as well, which marks plain pixels.
    b[12] = 1;
    b[14] = (BYTE)bits;
    put32(b, 32, (uint32_t)table.size());
    // A 0xRRGGBB value stored low byte first comes out as blue, green, red and zero, the order a
    // BMP colour table wants.
    for (size_t i = 0; i < table.size(); ++i)
        put32(b, 40 + 4 * i, table[i]);
    BYTE* pixels = b.data() + 40 + 4 * table.size();
    for (int y = 0; y < h; ++y) {
        // A positive height means the bottom row comes first in memory, so the picture's row 0
        // goes to the last stored row: with h = 3, y = 0 lands in row 2.
        BYTE* r = pixels + (size_t)(h - 1 - y) * row;
        for (int x = 0; x < w; ++x) {
            // At 24 and 32 bits the low byte, blue, goes first. A depth other than 8, 24 or 32
            // would leave the pixels zero.
            uint32_t c = p[y][x];
            if (bits == 32)
                for (int i = 0; i < 4; ++i)
                    r[4 * x + i] = (BYTE)(c >> (8 * i));
            else if (bits == 24)
                for (int i = 0; i < 3; ++i)
                    r[3 * x + i] = (BYTE)(c >> (8 * i));
            else if (bits == 8)
                r[x] = (BYTE)c; // c is a table index
        }
    }
    return b;
}

// Puts the 14-byte file header before a block made by dib(). tableEntries must be the size of the
// table given to dib(), because the pixel offset is worked out from it and not from the block.
std::string bmpFile(const std::vector<BYTE>& block, size_t tableEntries)
{
    std::string f(14, '\0');
    f[0] = 'B';
    f[1] = 'M';
    // The offset counts 14 bytes of file header, 40 of block header and 4 for each table entry.
    // The sample at 24 bits has no table: offset 54, size 54 + 3 * 24 = 126.
    uint32_t size = (uint32_t)(block.size() + 14), offset = (uint32_t)(54 + 4 * tableEntries);
    for (int i = 0; i < 4; ++i) {
        f[2 + i] = (char)(size >> (8 * i));
        f[10 + i] = (char)(offset >> (8 * i));
    }
    return f + std::string(block.begin(), block.end());
}

// ImageMagick's reading of a BMP, as 0xRRGGBB top row first.
Picture decode(const std::string& path, int w, int h)
{
    Picture p(h, std::vector<uint32_t>(w));
    // The "bmp:" prefix makes ImageMagick read the file as a BMP whatever its name, and "rgb:-"
    // sends bare red, green, blue bytes without a header, so a good answer is exactly w * h * 3
    // bytes long.
    std::string cmd = "convert 'bmp:" + path + "' -depth 8 rgb:- 2>/dev/null";
    FILE* f = popen(cmd.c_str(), "r");
    std::vector<BYTE> rgb((size_t)w * h * 3);
    size_t n = f ? fread(rgb.data(), 1, rgb.size(), f) : 0;
    if (f)
        pclose(f);
    // An EXPECT, since a fatal ASSERT cannot be used in a function that returns a value. After a
    // short read the missing pixels stay black in the result.
    EXPECT_EQ(n, rgb.size()) << path;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const BYTE* c = &rgb[((size_t)y * w + x) * 3];
            p[y][x] = (uint32_t)c[0] << 16 | c[1] << 8 | c[2];
        }
    return p;
}

// The bit count stands 14 bytes into the block header, so at 28 in the file. Its low byte is
// enough for the depths used here; a file too short to hold it gives -1.
int headerBits(const std::string& path)
{
    std::string b = TempDir::read(path);
    return b.size() > 28 ? (BYTE)b[28] : -1;
}

// Seven colours, which fit a 4-bit table without loss. Seven pixels to a row also make the padding
// count: 21 bytes grow to 24 at 24 bits, 7 to 8 at 8 bits.
Picture sample()
{
    return {
        { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x123456, 0xFF0000 },
        { 0x0000FF, 0x0000FF, 0x808080, 0x000000, 0xFFFFFF, 0x123456, 0x00FF00 },
        { 0x123456, 0x808080, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000 },
    };
}

TEST(StillBmp, WritesThePageAsA24BitBmp)
{
    TempDir dir;
    std::string path = dir.file("Morvell_still_0.bmp");
    ASSERT_TRUE(WriteStillBmp(path, dib(sample(), 32)));
    EXPECT_EQ(headerBits(path), 24);
    EXPECT_EQ(decode(path, 7, 3), sample());
    EXPECT_FALSE(std::filesystem::exists(dir.file("Morvell_still_0_32.bmp")));

    // A block whose pixels fall short is refused and leaves nothing.
    std::vector<BYTE> shortBlock = dib(sample(), 32);
    // Takes the last 32-bit pixel away but leaves the header alone: it still promises 3 * 28 = 84
    // bytes of pixels, and only 80 follow.
    shortBlock.resize(shortBlock.size() - 4);
    std::string other = dir.file("other.bmp");
    EXPECT_FALSE(WriteStillBmp(other, shortBlock));
    EXPECT_FALSE(std::filesystem::exists(other));
}

TEST(StillBmp, ConvertsBetweenDepths)
{
    TempDir dir;
    Picture pic = sample();
    std::string source = dir.write("src.bmp", bmpFile(dib(pic, 24), 0));
    // 16 bits keeps the top five bits of each channel (ImageMagick widens them to 0..255).
    Picture reduced = pic;
    for (auto& row : reduced)
        for (auto& c : row) {
            // Each channel is cut to five bits and widened again with rounding. 0x80 is 128: 128
            // >> 3 = 16, 16 * 255 / 31 = 131.6, so 132 or 0x84 is expected. 0xFF gives 31 and
            // comes back as 0xFF.
            uint32_t w = 0;
            for (int shift : { 16, 8, 0 })
                w |= (uint32_t)((((c >> shift) & 0xFF) >> 3) * 255.0 / 31 + 0.5) << shift;
            c = w;
        }
    struct Case {
        int bits;
        const Picture& want;
    };
    for (Case c :
        { Case { 8, pic }, Case { 4, pic }, Case { 16, reduced }, Case { 32, pic }, Case { 24, pic } }) {
        std::string out = dir.file("out" + std::to_string(c.bits) + ".bmp");
        ASSERT_TRUE(ConvertBmpDepth(source, out, c.bits, nullptr)) << c.bits;
        EXPECT_EQ(headerBits(out), c.bits);
        EXPECT_EQ(decode(out, 7, 3), c.want) << c.bits;
    }
    // And back from a palette source.
    ASSERT_TRUE(ConvertBmpDepth(dir.file("out4.bmp"), dir.file("back.bmp"), 24, nullptr));
    // This leans on the loop above having written out4.bmp. The seven colours fitted its table, so
    // the way back to 24 bits has to give the first picture exactly.
    EXPECT_EQ(decode(dir.file("back.bmp"), 7, 3), pic);

    // Two colours in one bit, the table in order of first appearance.
    Picture two
        = { { 0x00FF00, 0xFF00FF, 0x00FF00, 0x00FF00, 0xFF00FF, 0x00FF00, 0xFF00FF, 0x00FF00, 0xFF00FF } };
    // Nine pixels at one bit each run over into a second byte, so the step from byte to byte is
    // covered too.
    std::string twoSource = dir.write("two.bmp", bmpFile(dib(two, 24), 0));
    ASSERT_TRUE(ConvertBmpDepth(twoSource, dir.file("two1.bmp"), 1, nullptr));
    EXPECT_EQ(decode(dir.file("two1.bmp"), 9, 1), two);
    // The decoded picture would look the same with the table and the bits both swapped, so the
    // order of the table has to be read from the file itself. The entries begin at 54 and 58.
    std::string bytes = TempDir::read(dir.file("two1.bmp"));
    EXPECT_EQ((BYTE)bytes[54 + 1], 0xFF); // entry 0: green (B, G, R, 0)
    EXPECT_EQ((BYTE)bytes[58 + 0], 0xFF); // entry 1: magenta
}

TEST(StillBmp, RefusesWhatItCannotConvert)
{
    TempDir dir;
    // More than 16 colours into 4 bits.
    Picture many(1, std::vector<uint32_t>(20));
    // Twenty different colours: the largest channel value is 19 * 0x0C = 228, so no channel
    // carries into the next one.
    for (int i = 0; i < 20; ++i)
        many[0][i] = (uint32_t)i * 0x0A0B0C;
    std::string source = dir.write("many.bmp", bmpFile(dib(many, 24), 0));
    // The destination exists beforehand, to show that a refused conversion leaves the older file
    // as it was. The same source then goes into 8 bits, where 20 colours fit.
    std::string out = dir.write("out.bmp", "an older file");
    EXPECT_FALSE(ConvertBmpDepth(source, out, 4, nullptr));
    EXPECT_EQ(TempDir::read(out), "an older file");
    EXPECT_TRUE(ConvertBmpDepth(source, out, 8, nullptr));

    std::string good = bmpFile(dib(sample(), 24), 0);
    // Starts from the good file each time and changes a single byte, so a refusal can be put down
    // to that one field.
    auto broken = [&](const std::string& name, size_t at, BYTE value) {
        std::string b = good;
        b[at] = (char)value;
        return dir.write(name, b);
    };
    // Offsets of 14 and more are fields of the block header, those below belong to the file
    // header. A pixel offset of 200 points past the end of the 126-byte file, and missing.bmp is
    // only named, not written.
    const std::string bad[] = {
        dir.write("truncated.bmp", good.substr(0, good.size() - 10)),
        broken("compressed.bmp", 14 + 16, 1),
        broken("offset.bmp", 10, 200),
        broken("depth.bmp", 14 + 14, 7),
        broken("planes.bmp", 14 + 12, 2),
        broken("magic.bmp", 0, 'X'),
        dir.write("tiny.bmp", "BM"),
        dir.file("missing.bmp"),
    };
    for (const std::string& b : bad) {
        std::string dest = dir.file("never.bmp");
        EXPECT_FALSE(ConvertBmpDepth(b, dest, 24, nullptr)) << b;
        EXPECT_FALSE(std::filesystem::exists(dest)) << b;
        EXPECT_FALSE(std::filesystem::exists(dest + ".part")) << b;
    }
    // many.bmp was converted to 8 bits above, so the source is readable and the depth of 12 is
    // what gets refused.
    EXPECT_FALSE(ConvertBmpDepth(dir.file("many.bmp"), dir.file("x.bmp"), 12, nullptr));
}

// A window procedure is a plain function and cannot capture a test's variables, so the log is
// static. It outlives a test and has to be cleared before use.
struct ProgressLog {
    static std::vector<std::pair<UINT, LPARAM>>& calls()
    {
        static std::vector<std::pair<UINT, LPARAM>> c;
        return c;
    }
    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // The two messages carry their number in different parameters, lParam for 0x406 and wParam
        // for 0x402; both are stored in the same form. Other messages pass on unrecorded.
        if (message == 0x406)
            calls().push_back({ message, lParam });
        else if (message == 0x402)
            calls().push_back({ message, (LPARAM)wParam });
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
};

TEST(StillBmp, ReportsProgressToAWindow)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = ProgressLog::proc;
    wc.lpszClassName = "StillBmpProgress";
    RegisterClass(&wc);
    // A message-only window: it is not shown on the screen but still receives what is sent to it.
    // Its class has to be registered first.
    HWND bar
        = CreateWindowEx(0, "StillBmpProgress", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    TempDir dir;
    std::string file = bmpFile(dib(sample(), 24), 0);
    std::string source = dir.write("src.bmp", file);
    ProgressLog::calls().clear();
    ASSERT_TRUE(ConvertBmpDepth(source, dir.file("out.bmp"), 8, bar));
    auto& c = ProgressLog::calls();
    // Four calls at least, so that the first two and the last two checked below are different
    // entries.
    ASSERT_GE(c.size(), 4u);
    // The expected run is 0x406 with the file's size, then 0x402 from 0 up to that size, and at
    // the end 0x402 with 0 again. For this source the size is 126.
    EXPECT_EQ(c.front(), std::make_pair(0x406u, (LPARAM)file.size()));
    EXPECT_EQ(c[1], std::make_pair(0x402u, (LPARAM)0));
    EXPECT_EQ(c[c.size() - 2], std::make_pair(0x402u, (LPARAM)file.size()));
    EXPECT_EQ(c.back(), std::make_pair(0x402u, (LPARAM)0));
    DestroyWindow(bar);
}

} // namespace
