// Pictures from bits and back: what is accepted, what the header and palette say, and which
// handles are known.
#include "platform/mfc/gdi/metafile/EmfFormat.h"
#include "platform/mfc/gdi/metafile/tests/MetafileTestUtil.h"
#include "platform/mfc/gdi/metafile/tests/Shapes.h"

#include <gtest/gtest.h>

using namespace metafile_test;
using metafile::RecordBuilder;

namespace
{

ENHMETAHEADER headerOf(HENHMETAFILE emf)
{
    ENHMETAHEADER h {};
    EXPECT_EQ(GetEnhMetaFileHeader(emf, sizeof(h), &h), sizeof(h));
    return h;
}

Data rectangleEmf()
{
    return emfFile({ RecordBuilder(metafile::EMR_RECTANGLE).rect(RECT { 10, 10, 50, 40 }) }, 1);
}

} // namespace

// The bits of a picture are the bits it was made from, up to the header's byte count.
TEST(Bits, ReadBackAsGiven)
{
    Data bits = rectangleEmf();
    const size_t size = bits.size();
    bits.resize(size + 12, 0xAB); // trailing bytes are not the picture's
    HENHMETAFILE emf = emfOf(bits);
    ASSERT_TRUE(emf);
    EXPECT_EQ(GetEnhMetaFileBits(emf, 0, nullptr), size);
    Data back(size + 12, 0);
    EXPECT_EQ(GetEnhMetaFileBits(emf, UINT(back.size()), back.data()), size);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + long(size), bits.begin()));
    EXPECT_EQ(GetEnhMetaFileBits(emf, 10, back.data()), 10u); // a short buffer gets what fits

    const ENHMETAHEADER h = headerOf(emf);
    EXPECT_EQ(h.iType, 1u);
    EXPECT_EQ(h.dSignature, DWORD(ENHMETA_SIGNATURE));
    EXPECT_EQ(h.nBytes, size);
    EXPECT_EQ(h.nRecords, 3u); // header, rectangle, EOF
    EXPECT_EQ(h.nHandles, 1);
    EXPECT_EQ(h.rclFrame.right, 2000);
    EXPECT_EQ(GetEnhMetaFileHeader(emf, 0, nullptr), sizeof(ENHMETAHEADER));
    ENHMETAHEADER part {};
    EXPECT_EQ(GetEnhMetaFileHeader(emf, 8, &part), 8u);
    EXPECT_EQ(part.nSize, sizeof(ENHMETAHEADER));
    EXPECT_EQ(part.rclBounds.left, 0);
    EXPECT_TRUE(DeleteEnhMetaFile(emf));
}

// Bits are refused unless they start with a sound header whose byte count they hold.
TEST(Bits, RefusedWithoutASoundHeader)
{
    const Data good = rectangleEmf();
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        size_t keep; // bytes handed over (0: all)
    };
    const Case cases[] = {
        { "type", 0, 2, 0 },
        { "signature", 40, 0x20464D45, 0 },
        { "header size below 88", 4, 84, 0 },
        { "header size past the file", 4, uint32_t(good.size() + 4), 0 },
        { "byte count past the buffer", 48, uint32_t(good.size() + 4), 0 },
        { "byte count not a multiple of 4", 48, uint32_t(good.size() - 2), 0 },
        { "huge byte count", 48, 0xFFFFFFFC, 0 },
        { "fewer bytes than a header", 0, 1, 80 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Data bits = good;
        putU32(bits, c.at, c.value);
        EXPECT_EQ(SetEnhMetaFileBits(UINT(c.keep ? c.keep : bits.size()), bits.data()), nullptr);
    }
    EXPECT_EQ(SetEnhMetaFileBits(UINT(good.size()), nullptr), nullptr);
    // A header of the older, shorter kind is read, its missing fields as zero.
    Data old = good;
    old.erase(old.begin() + 88, old.begin() + 108);
    putU32(old, 4, 88);
    putU32(old, 48, uint32_t(old.size()));
    HENHMETAFILE emf = emfOf(old);
    ASSERT_TRUE(emf);
    EXPECT_EQ(GetEnhMetaFileHeader(emf, 0, nullptr), 88u);
    DeleteEnhMetaFile(emf);
}

// Windows-metafile headers: type 1 or 2, nine header words, and a size in words whose bytes
// (counted in 64 bits) the buffer holds and which covers the header.
TEST(Bits, WindowsMetafilesRefusedWithoutASoundHeader)
{
    const Data good = wmfFile({ wmfRecord(0x041B, { 40, 50, 10, 10 }) }, 0);
    HENHMETAFILE emf = SetWinMetaFileBits(UINT(good.size()), good.data(), nullptr, nullptr);
    EXPECT_TRUE(emf);
    DeleteEnhMetaFile(emf);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        int bytes; // 2 or 4
    };
    const Case cases[] = {
        { "type 3", 0, 3, 2 },
        { "header words", 2, 8, 2 },
        { "size below the header", 6, 8, 4 },
        { "size past the buffer", 6, uint32_t(good.size() / 2 + 1), 4 },
        { "size whose byte count wraps in 32 bits", 6, 0x80000000u + uint32_t(good.size() / 2), 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Data bits = good;
        if (c.bytes == 4) {
            putU32(bits, c.at, c.value);
        } else {
            bits[c.at] = uint8_t(c.value);
            bits[c.at + 1] = uint8_t(c.value >> 8);
        }
        EXPECT_EQ(SetWinMetaFileBits(UINT(bits.size()), bits.data(), nullptr, nullptr), nullptr);
    }
    EXPECT_EQ(SetWinMetaFileBits(17, good.data(), nullptr, nullptr), nullptr);
}

// The picture description gives the frame; without one the picture is the reference device.
TEST(Bits, WindowsMetafileFrames)
{
    const Data wmf = wmfFile({ wmfRecord(0x041B, { 40, 50, 10, 10 }) }, 0);
    const METAFILEPICT sized { MM_ANISOTROPIC, 5000, 2500, nullptr };
    const METAFILEPICT fixedMode { MM_TEXT, 5000, 2500, nullptr };
    HENHMETAFILE a = SetWinMetaFileBits(UINT(wmf.size()), wmf.data(), nullptr, &sized);
    HENHMETAFILE b = SetWinMetaFileBits(UINT(wmf.size()), wmf.data(), nullptr, nullptr);
    HENHMETAFILE c = SetWinMetaFileBits(UINT(wmf.size()), wmf.data(), nullptr, &fixedMode);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(headerOf(a).rclFrame.right, 5000);
    EXPECT_EQ(headerOf(a).rclFrame.bottom, 2500);
    const ENHMETAHEADER hb = headerOf(b);
    EXPECT_EQ(hb.rclFrame.right, hb.szlMillimeters.cx * 100);
    EXPECT_EQ(hb.rclFrame.bottom, hb.szlMillimeters.cy * 100);
    EXPECT_EQ(headerOf(c).rclFrame.right, hb.rclFrame.right);
    for (HENHMETAFILE emf : { a, b, c })
        DeleteEnhMetaFile(emf);
}

// The palette a Windows metafile realises becomes the picture's palette.
TEST(Bits, PaletteEntries)
{
    const Data entries = { 10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0 };
    const Data wmf = wmfFile({ wmfRecord(0x00F7, { 0x300, 3 }, entries), wmfRecord(0x0234, { 0 }),
                                 wmfRecord(0x0035, {}), wmfRecord(0x00F7, { 0x300, 1 }, { 1, 2, 3, 0 }) },
        2);
    HENHMETAFILE emf = SetWinMetaFileBits(UINT(wmf.size()), wmf.data(), nullptr, nullptr);
    ASSERT_TRUE(emf);
    EXPECT_EQ(headerOf(emf).nPalEntries, 3u);
    ASSERT_EQ(GetEnhMetaFilePaletteEntries(emf, 0, nullptr), 3u);
    PALETTEENTRY got[4] {};
    EXPECT_EQ(GetEnhMetaFilePaletteEntries(emf, 4, got), 3u);
    EXPECT_EQ(got[1].peRed, 40);
    EXPECT_EQ(got[2].peBlue, 90);
    EXPECT_EQ(GetEnhMetaFilePaletteEntries(emf, 1, got), 1u);
    DeleteEnhMetaFile(emf);

    // A palette that does not lie inside the EOF record is no palette.
    Data bits = rectangleEmf();
    const size_t eof = bits.size() - 20;
    putU32(bits, eof + 8, 1000);
    putU32(bits, eof + 12, 16);
    emf = emfOf(bits);
    ASSERT_TRUE(emf);
    EXPECT_EQ(GetEnhMetaFilePaletteEntries(emf, 0, nullptr), 0u);
    DeleteEnhMetaFile(emf);
}

// Unknown and deleted handles are refused by every call.
TEST(Bits, UnknownHandles)
{
    HENHMETAFILE emf = emfOf(rectangleEmf());
    ASSERT_TRUE(DeleteEnhMetaFile(emf));
    HENHMETAFILE bogus = reinterpret_cast<HENHMETAFILE>(&emf);
    for (HENHMETAFILE h : { emf, bogus, HENHMETAFILE(nullptr) }) {
        BYTE b[4];
        ENHMETAHEADER hdr;
        EXPECT_EQ(GetEnhMetaFileBits(h, 4, b), 0u);
        EXPECT_EQ(GetEnhMetaFileHeader(h, sizeof(hdr), &hdr), 0u);
        EXPECT_EQ(GetEnhMetaFilePaletteEntries(h, 0, nullptr), UINT(GDI_ERROR));
        DibCanvas canvas(10, 10);
        const RECT rc { 0, 0, 10, 10 };
        EXPECT_FALSE(PlayEnhMetaFile(canvas.dc(), h, &rc));
        EXPECT_FALSE(DeleteEnhMetaFile(h));
    }
}
