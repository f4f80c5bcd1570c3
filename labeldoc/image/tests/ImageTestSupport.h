#pragma once
// Helpers of the image library's tests: fixture paths, files, peers run through a pipe,
// and pictures as top-down RGB bytes for comparisons with the peers' dumps.
#include "labeldoc/image/ImageMemStream.h"
#include "labeldoc/image/RasterImage.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace image_test
{

inline std::string made(const std::string& kind, const std::string& name)
{
    return std::string(IMAGE_MADE_DIR) + "/" + kind + "/" + name;
}

inline std::string fixture(const std::string& name)
{
    return std::string(IMAGE_FIXTURE_DIR) + "/" + name;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Standard output of a shell command.
inline std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

inline bool decodeBytes(CRasterImage& image, const std::string& bytes, int format)
{
    CImageMemStream stream(
        reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), int32_t(bytes.size()));
    return image.Decode(&stream, format);
}

inline std::string encodeBytes(CRasterImage& image, int format)
{
    BYTE* buffer = nullptr;
    long size = 0;
    if (!image.Encode(&buffer, &size, format))
        return std::string();
    std::string bytes(reinterpret_cast<char*>(buffer), size_t(size));
    free(buffer);
    return bytes;
}

// The picture's pixels, top row first, as red, green, blue.
inline std::string topDownRgb(const CRasterImage& image)
{
    std::string out;
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            RGBQUAD c = image.GetPixelColor(x, y);
            out += char(c.rgbRed);
            out += char(c.rgbGreen);
            out += char(c.rgbBlue);
        }
    return out;
}

inline std::string topDownAlpha(const CRasterImage& image)
{
    std::string out;
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        for (int x = 0; x < image.GetWidth(); ++x)
            out += char(image.AlphaGetAt(x, y));
    return out;
}

// Top-down RGBA: the alpha plane, or 255 without one.
inline std::string rgbaOf(const CRasterImage& image)
{
    std::string rgb = topDownRgb(image);
    std::string alpha = topDownAlpha(image);
    std::string out;
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
        out.append(rgb, 3 * i, 3);
        out += image.GetAlpha() ? alpha[i] : char(255);
    }
    return out;
}

// The pixels of a binary PGM or PPM as RGB bytes; width and height through the pointers.
inline std::string pnmRgb(const std::string& pnm, int* width = nullptr, int* height = nullptr)
{
    int w = 0, h = 0, max = 0, consumed = 0;
    char kind = 0;
    if (sscanf(pnm.c_str(), "P%c %d %d %d%n", &kind, &w, &h, &max, &consumed) != 4)
        return std::string();
    std::string pixels = pnm.substr(size_t(consumed) + 1);
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (kind == '6')
        return pixels;
    std::string rgb;
    for (char v : pixels)
        rgb.append(3, v);
    return rgb;
}

// Largest channel difference between two equally long dumps; 256 when the lengths differ.
inline int maxDifference(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(BYTE(a[i])) - int(BYTE(b[i]))));
    return worst;
}

// A stream whose writes fail after a number of bytes.
class FailingStream : public CImageMemStream
{
public:
    explicit FailingStream(size_t limit)
        : limit_(limit)
    {
    }
    size_t Write(const void* buffer, size_t size, size_t count) override
    {
        if (written_ + size * count > limit_)
            return 0;
        written_ += size * count;
        return CImageMemStream::Write(buffer, size, count);
    }

private:
    size_t limit_;
    size_t written_ = 0;
};

} // namespace image_test
