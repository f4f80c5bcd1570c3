/*
 * Changes the colour depth of uncompressed BMP files, and turns a bitmap block in memory into a
 * 24-bit BMP file. WriteStillBmp puts a file header before the block, saves both as an
 * intermediate file and hands that to ConvertBmpDepth. There the source's headers are checked
 * first, then the rows pass in chunks through readPixel, which gives a 0xRRGGBB value whatever the
 * depth, and writePixel, which packs that value or its palette index. The result is gathered in
 * memory and reaches the destination only once the whole conversion has succeeded.
 */
#include "videocd/dormant/StillBmp.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr UINT kSetRange32 = 0x406;
constexpr UINT kSetPos = 0x402;

// BMP fields are little-endian and may be unaligned, so they are put together byte by byte. The
// top byte is cast because shifting it as a signed int could overflow.
uint32_t get32(const BYTE* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}
uint16_t get16(const BYTE* p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}
void put32(BYTE* p, uint32_t v)
{
    p[0] = (BYTE)v;
    p[1] = (BYTE)(v >> 8);
    p[2] = (BYTE)(v >> 16);
    p[3] = (BYTE)(v >> 24);
}
void put16(BYTE* p, uint16_t v)
{
    p[0] = (BYTE)v;
    p[1] = (BYTE)(v >> 8);
}

bool validDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}
int paletteSize(int bits)
{
    return bits <= 8 ? 1 << bits : 0;
}

// Bytes per row of `width` pixels of `bits` each, 4-byte aligned.
uint64_t stride(uint64_t width, int bits)
{
    // Rounds up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes, one of them padding.
    return (bits * width + 31) / 32 * 4;
}

// The header fields the converter relies on, checked against each other.
struct Info {
    int32_t width = 0;
    int32_t height = 0; // negative: top-down rows
    int bits = 0;
    uint32_t colours = 0; // entries of the colour table
    uint64_t rowBytes = 0;
    uint64_t rows = 0;
};

// `header` points at the info header, not at the file header before it. After false, `info` may be
// partly filled and must not be used.
bool readInfo(const BYTE* header, size_t available, Info* info)
{
    if (available < kInfoHeaderSize)
        return false;
    uint32_t size = get32(header);
    info->width = (int32_t)get32(header + 4);
    info->height = (int32_t)get32(header + 8);
    uint16_t planes = get16(header + 12);
    info->bits = get16(header + 14);
    uint32_t compression = get32(header + 16);
    uint32_t used = get32(header + 32);
    // An info header longer than 40 bytes is accepted if it lies within the bytes at hand.
    if (size < kInfoHeaderSize || size > available || planes != 1 || compression != 0
        || !validDepth(info->bits))
        return false;
    if (info->width <= 0 || info->width > 65535 || info->height == 0 || info->height < -65535
        || info->height > 65535)
        return false;
    uint32_t maxColours = (uint32_t)paletteSize(info->bits);
    // A stored count of 0 stands for the full table: an 8-bit image then has 256 entries, while a
    // count of 16 gives just 16.
    info->colours = info->bits <= 8 ? (used ? used : maxColours) : 0;
    if (info->colours > maxColours)
        return false;
    info->rowBytes = stride((uint64_t)info->width, info->bits);
    info->rows = (uint64_t)(info->height < 0 ? -(int64_t)info->height : info->height);
    return true;
}

uint32_t readPixel(const BYTE* row, int x, const Info& in, const std::vector<uint32_t>& table)
{
    // The table can be shorter than the depth allows, so an index past its end reads as black.
    auto entry = [&](uint32_t i) { return i < table.size() ? table[i] : 0u; };
    switch (in.bits) {
    case 1:
        // The leftmost pixel sits in the highest bit: x = 10 is in byte 1, shifted right by 5.
        return entry((row[x / 8] >> (7 - x % 8)) & 1);
    case 4:
        return entry((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
    case 8:
        return entry(row[x]);
    case 16: {
        uint16_t w = get16(row + 2 * x);
        return (uint32_t)(((w >> 10) & 31) * 8) << 16 | (uint32_t)(((w >> 5) & 31) * 8) << 8
            | (uint32_t)((w & 31) * 8);
    }
    case 24: {
        const BYTE* p = row + 3 * x;
        return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
    case 32:
        return get32(row + 4 * x) & 0xFFFFFF;
    }
    return 0;
}

// Pixels of 1 and 4 bits share a byte and are ORed in, so the row must be zeroed beforehand, as
// convert does. Up to 8 bits `value` is a palette index, above that a colour.
void writePixel(BYTE* row, int x, int bits, uint32_t value)
{
    switch (bits) {
    case 1:
        if (value & 1)
            row[x / 8] |= (BYTE)(0x80 >> (x % 8));
        break;
    case 4:
        row[x / 2] |= (BYTE)((value & 0xF) << (x % 2 ? 0 : 4));
        break;
    case 8:
        row[x] = (BYTE)value;
        break;
    case 16: {
        uint32_t r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
        // Keeps the top five bits of each channel: 0xFF8000 gives 31, 16 and 0, packed as 0x7E00.
        put16(row + 2 * x, (uint16_t)((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)));
        break;
    }
    case 24:
        row[3 * x] = (BYTE)value;
        row[3 * x + 1] = (BYTE)(value >> 8);
        row[3 * x + 2] = (BYTE)(value >> 16);
        break;
    case 32:
        put32(row + 4 * x, value & 0xFFFFFF);
        break;
    }
}

void progressTo(HWND progress, UINT message, WPARAM w, LPARAM l)
{
    if (progress)
        SendMessage(progress, message, w, l);
}

// `dst` must be seekable, because the palette is filled in last. After false it may hold part of
// an image, which the caller has to drop.
bool convert(std::ifstream& src, uint64_t fileLength, std::ostream& dst, int bits, HWND progress)
{
    BYTE fileHeader[kFileHeaderSize];
    if (!src.read((char*)fileHeader, kFileHeaderSize) || fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return false;
    uint32_t dataOffset = get32(fileHeader + 10);
    if (dataOffset < kFileHeaderSize + kInfoHeaderSize || dataOffset > fileLength)
        return false;
    std::vector<BYTE> header(dataOffset - kFileHeaderSize);
    if (!src.read((char*)header.data(), (std::streamsize)header.size()))
        return false;
    progressTo(progress, kSetPos, (WPARAM)src.tellg(), 0);
    Info in;
    if (!readInfo(header.data(), header.size(), &in))
        return false;
    uint32_t infoSize = get32(header.data());
    // The colour table directly follows the info header and has to end before the pixels begin.
    if ((uint64_t)infoSize + 4ull * in.colours > header.size())
        return false;
    // The file must really hold the rows its header promises. This also keeps each source buffer
    // below no larger than the file.
    if (dataOffset + in.rowBytes * in.rows > fileLength)
        return false;
    std::vector<uint32_t> table(in.colours);
    for (uint32_t i = 0; i < in.colours; ++i) {
        const BYTE* e = header.data() + infoSize + 4 * i;
        table[i] = (uint32_t)e[2] << 16 | (uint32_t)e[1] << 8 | e[0];
    }

    // Destination headers.
    const uint32_t colours = (uint32_t)paletteSize(bits);
    const uint64_t outRow = stride((uint64_t)in.width, bits);
    const uint64_t imageSize = outRow * in.rows;
    const uint32_t outOffset = (uint32_t)(kFileHeaderSize + kInfoHeaderSize + 4 * colours);
    // BMP size fields have 32 bits, and a greater depth can outgrow them: going from 1 to 32 bits
    // makes the pixel data about 32 times as large.
    if (imageSize + outOffset > 0xFFFFFFFFull)
        return false;
    BYTE outInfo[kInfoHeaderSize];
    // The copy keeps the width and the signed height, so a top-down image stays top-down and rows
    // can be written in the order they are read.
    std::memcpy(outInfo, header.data(), kInfoHeaderSize);
    put32(outInfo, kInfoHeaderSize);
    put16(outInfo + 14, (uint16_t)bits);
    put32(outInfo + 20, (uint32_t)imageSize);
    put32(outInfo + 32, colours);
    put32(outInfo + 36, colours);
    BYTE outFile[kFileHeaderSize];
    std::memcpy(outFile, fileHeader, kFileHeaderSize);
    put32(outFile + 2, (uint32_t)(imageSize + outOffset));
    put32(outFile + 10, outOffset);
    std::vector<BYTE> palette(4 * colours);
    // White placeholders reserve the table's place, since the colours are known only after the
    // last row. Entries that stay unused remain white.
    for (uint32_t i = 0; i < colours; ++i)
        put32(&palette[4 * i], 0x00FFFFFF);
    dst.write((const char*)outFile, kFileHeaderSize);
    dst.write((const char*)outInfo, kInfoHeaderSize);
    dst.write((const char*)palette.data(), (std::streamsize)palette.size());

    // Rows in chunks of at most 100.
    std::vector<uint32_t> used; // colours of a palette destination, in order of appearance
    src.seekg(dataOffset);
    const uint64_t chunkRows = 100;
    for (uint64_t done = 0; done < in.rows;) {
        uint64_t n = std::min(chunkRows, in.rows - done);
        std::vector<BYTE> source(in.rowBytes * n);
        if (!src.read((char*)source.data(), (std::streamsize)source.size()))
            return false;
        progressTo(progress, kSetPos, (WPARAM)src.tellg(), 0);
        std::vector<uint32_t> pixels((size_t)(n * (uint64_t)in.width));
        for (uint64_t y = 0; y < n; ++y)
            for (int x = 0; x < in.width; ++x)
                pixels[(size_t)(y * (uint64_t)in.width) + (size_t)x]
                    = readPixel(&source[y * in.rowBytes], x, in, table);
        if (colours) {
            for (uint32_t c : pixels) {
                bool known = false;
                for (uint32_t u : used)
                    known = known || u == c;
                if (known)
                    continue;
                // A 4-bit destination fails here at its 17th distinct colour.
                if (used.size() >= colours)
                    return false;
                used.push_back(c);
            }
        }
        std::vector<BYTE> out((size_t)(outRow * n), 0);
        for (uint64_t y = 0; y < n; ++y) {
            for (int x = 0; x < in.width; ++x) {
                uint32_t c = pixels[(size_t)(y * (uint64_t)in.width) + (size_t)x];
                if (colours) {
                    uint32_t index = 0;
                    // This needs no bounds check: the loop above has already put each colour of
                    // the chunk into `used`.
                    while (used[index] != c)
                        ++index;
                    c = index;
                }
                writePixel(&out[y * outRow], x, bits, c);
            }
        }
        dst.write((const char*)out.data(), (std::streamsize)out.size());
        done += n;
    }
    if (colours) {
        for (size_t i = 0; i < used.size(); ++i)
            put32(&palette[4 * i], used[i]);
        // Back to byte 54, just behind the two headers, to replace the placeholder palette.
        dst.seekp(kFileHeaderSize + kInfoHeaderSize);
        dst.write((const char*)palette.data(), (std::streamsize)palette.size());
    }
    return (bool)dst;
}

} // namespace

bool ConvertBmpDepth(const std::string& source, const std::string& destination, int bits, HWND progress)
{
    if (!validDepth(bits))
        return false;
    std::ifstream src(source, std::ios::binary);
    if (!src)
        return false;
    std::error_code ec;
    uint64_t length = std::filesystem::file_size(source, ec);
    if (ec)
        return false;
    progressTo(progress, kSetRange32, 0, (LPARAM)length);
    progressTo(progress, kSetPos, 0, 0);

    // Written beside the destination and moved over it only when complete.
    std::ostringstream converted;
    platform::StagedFile dst(destination);
    // Opening the destination first spares the conversion work when that fails.
    bool ok = dst.open() && convert(src, length, converted, bits, progress);
    if (ok) {
        const std::string bytes = converted.str();
        ok = dst.write(bytes.data(), bytes.size()) && dst.commit();
    }
    progressTo(progress, kSetPos, 0, 0);
    return ok;
}

// The block may have any depth readInfo accepts, despite the intermediate file's name. The last 4
// characters of `path` are taken as its extension: "page.bmp" gives "page_32.bmp".
bool WriteStillBmp(const std::string& path, const std::vector<BYTE>& block)
{
    Info info;
    if (path.size() < 4 || !readInfo(block.data(), block.size(), &info))
        return false;
    const uint32_t headerSize = get32(block.data());
    const uint64_t dataOffset = kFileHeaderSize + headerSize + 4ull * info.colours;
    // The 14 bytes of the file header are taken off again because the block does not contain them.
    if (dataOffset - kFileHeaderSize + info.rowBytes * info.rows > block.size())
        return false;
    BYTE fileHeader[kFileHeaderSize] = { 'B', 'M' };
    put32(fileHeader + 2, (uint32_t)(block.size() + kFileHeaderSize));
    put32(fileHeader + 10, (uint32_t)dataOffset);

    const std::string intermediate = path.substr(0, path.size() - 4) + "_32.bmp";
    {
        std::ofstream out(intermediate, std::ios::binary | std::ios::trunc);
        out.write((const char*)fileHeader, kFileHeaderSize);
        out.write((const char*)block.data(), (std::streamsize)block.size());
        out.close();
        // The stream keeps its error state, so one check after close() covers both writes and the
        // final flush.
        if (out.fail()) {
            std::remove(intermediate.c_str());
            return false;
        }
    }
    bool ok = ConvertBmpDepth(intermediate, path, 24, nullptr);
    std::remove(intermediate.c_str());
    return ok;
}
