// Fuzz target: metafile bytes as a picture file holds them. A placeable header is taken off and
// the rest read as a Windows metafile; other bytes are read as an enhanced metafile, then as a
// Windows metafile. Whatever is read is queried and played into a small bitmap, once upright
// and once mirrored into a context in hundredths of a millimetre.
//
// Built for libFuzzer, an input that takes longer than the time bound to read and play is a
// finding: the player's budget must keep every picture cheap.
#include "platform/mfc/gdi/metafile/Metafile.h"

#include <QGuiApplication>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz_metafile_bits";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

HENHMETAFILE read(const uint8_t* data, size_t size)
{
    const uint32_t key = 0x9AC6CDD7;
    if (size >= 22 && std::memcmp(data, &key, 4) == 0) {
        const LONG w = int16_t(data[10] | data[11] << 8) - int16_t(data[6] | data[7] << 8);
        const LONG h = int16_t(data[12] | data[13] << 8) - int16_t(data[8] | data[9] << 8);
        const METAFILEPICT pict { MM_ANISOTROPIC, w * 10, h * 10, nullptr };
        return SetWinMetaFileBits(UINT(size - 22), data + 22, nullptr, &pict);
    }
    if (HENHMETAFILE emf = SetEnhMetaFileBits(UINT(size), data))
        return emf;
    return SetWinMetaFileBits(UINT(size), data, nullptr, nullptr);
}

void query(HENHMETAFILE emf)
{
    ENHMETAHEADER header;
    GetEnhMetaFileHeader(emf, sizeof(header), &header);
    std::vector<PALETTEENTRY> palette(GetEnhMetaFilePaletteEntries(emf, 0, nullptr));
    GetEnhMetaFilePaletteEntries(emf, UINT(palette.size()), palette.data());
    std::vector<BYTE> bits(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, UINT(bits.size()), bits.data());
    // The bits of every picture read back as a picture.
    HENHMETAFILE again = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
    if (!again)
        std::abort();
    DeleteEnhMetaFile(again);
}

void play(HENHMETAFILE emf)
{
    BITMAPINFO bmi {};
    bmi.bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), 48, 32, 1, 24, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, dib);
    const RECT upright { 2, 2, 46, 30 };
    PlayEnhMetaFile(dc, emf, &upright);
    SetMapMode(dc, MM_HIMETRIC);
    const RECT mirrored { 1200, -800, 100, -100 };
    PlayEnhMetaFile(dc, emf, &mirrored);
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    const auto start = std::chrono::steady_clock::now();
    if (HENHMETAFILE emf = read(data, size)) {
        query(emf);
        play(emf);
        DeleteEnhMetaFile(emf);
    }
#ifdef METAFILE_FUZZ_SECONDS
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(METAFILE_FUZZ_SECONDS))
        std::abort();
#else
    (void)start;
#endif
    return 0;
}
