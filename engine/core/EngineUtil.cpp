/*
 * Path, string, file and sample helpers that keep no state between calls. The path functions first
 * split off the last component and then test the directory, taking file-system errors through an
 * error_code, while the string joiners share one allocator for their results.
 */
#include "engine/core/EngineUtil.h"

#include "platform/win/crtio.h"

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace
{

struct SplitPath {
    std::string dir; // with '/' separators; empty for the current directory
    std::string name; // "." when the path ends in a separator
};

SplitPath splitPath(const char* path)
{
    std::string p(path);
    size_t cut = p.find_last_of("/\\");
    SplitPath s;
    if (cut != std::string::npos) {
        // The cut keeps the separator, so "a\b.toc" gives "a/" and "b.toc", and "/x" keeps "/" as
        // its directory instead of an empty one, which would mean the current directory.
        s.dir = p.substr(0, cut + 1);
        for (char& c : s.dir)
            if (c == '\\')
                c = '/';
        s.name = p.substr(cut + 1);
    } else {
        s.name = p;
    }
    if (s.name.empty())
        s.name = ".";
    return s;
}

fs::path lookupBase(const std::string& dir)
{
    return dir.empty() ? fs::path(".") : fs::path(dir);
}

unsigned int chunk(long remaining)
{
    // One transfer is capped at 1 GiB, so the count fits the unsigned int argument and the bytes
    // moved fit the int result of _read and _write.
    return remaining > (1L << 30) ? (1U << 30) : static_cast<unsigned int>(remaining);
}

char* allocCopy(const std::string& s)
{
    char* out = new char[s.size() + 1];
    std::memcpy(out, s.data(), s.size());
    out[s.size()] = '\0';
    return out;
}

} // namespace

bool fileExists(const char* path)
{
    if (!path || !*path)
        return false;
    SplitPath s = splitPath(path);
    std::error_code ec;
    return fs::exists(lookupBase(s.dir) / s.name, ec);
}

int unifySeparators(char* path)
{
    if (!path || !*path)
        return 0;
    SplitPath s = splitPath(path);
    std::error_code ec;
    fs::path dir = lookupBase(s.dir);
    if (!fs::is_directory(dir, ec))
        return 0;
    fs::path found = fs::absolute(dir, ec);
    if (ec)
        return 0;
    std::string text = found.lexically_normal().string();
    // "/a/b/" is counted as 4 characters; the size test keeps the root "/" at length 1.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    for (char* c = path; *c; ++c)
        if (*c == '\\')
            *c = '/';
    return static_cast<int>(text.size());
}

char* copyString(const char* text)
{
    return text ? allocCopy(text) : nullptr;
}

char* concat3(const char* a, const char* b, const char* c)
{
    if (!a && !b && !c)
        return nullptr;
    std::string s;
    for (const char* part : { a, b, c })
        if (part)
            s += part;
    return allocCopy(s);
}

char* concatList(const char* first, ...)
{
    if (!first)
        return nullptr;
    std::string s(first);
    va_list args;
    va_start(args, first);
    while (const char* part = va_arg(args, const char*))
        s += part;
    va_end(args);
    return allocCopy(s);
}

long readFully(int fd, void* buffer, long count)
{
    char* p = static_cast<char*>(buffer);
    long done = 0;
    while (done < count) {
        long n = _read(fd, p + done, chunk(count - done));
        if (n < 0)
            return -1;
        // End of file gives the caller a short count, whereas an error after some bytes still
        // returns -1 and their number is lost.
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

long writeFully(int fd, const void* data, long count)
{
    const char* p = static_cast<const char*>(data);
    long done = 0;
    while (done < count) {
        long n = _write(fd, p + done, chunk(count - done));
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

uint32_t readLE32(std::FILE* file)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        int c = std::fgetc(file);
        // EOF is skipped because shifting in -1 would set the higher bits; bytes 34 12 followed by
        // the end give 0x1234.
        if (c != EOF)
            v |= static_cast<uint32_t>(c) << (8 * i);
    }
    return v;
}

uint16_t readLE16(std::FILE* file)
{
    uint16_t v = 0;
    for (int i = 0; i < 2; ++i) {
        int c = std::fgetc(file);
        if (c != EOF)
            v |= static_cast<uint16_t>(c << (8 * i));
    }
    return v;
}

void swapSampleBytes(void* buffer, long samples)
{
    unsigned char* p = static_cast<unsigned char*>(buffer);
    // The buffer must hold samples * 4 bytes; 01 02 03 04 becomes 02 01 04 03.
    for (long i = 0; i < samples; ++i, p += 4) {
        std::swap(p[0], p[1]);
        std::swap(p[2], p[3]);
    }
}
