#pragma once
// Small binary-file helpers of the disc image model: 64-bit positions on a C stream.
#include <cstdint>
#include <cstdio>
#include <string>

class DiscFile
{
public:
    DiscFile() = default;
    DiscFile(const DiscFile&) = delete;
    DiscFile& operator=(const DiscFile&) = delete;
    ~DiscFile() { close(); }

    // Opens for binary reading; false with errorText() on failure.
    bool open(const char* path);
    // Takes a stream that stays open when this object goes (standard input).
    void attach(std::FILE* stream);
    int close();
    bool isOpen() const { return file_ != nullptr; }
    std::FILE* stream() const { return file_; }

    bool seek(uint64_t position);
    bool tell(uint64_t* position);
    bool size(uint64_t* bytes);
    // Reads until `count` bytes arrived or the input ended; -1 on a read error.
    int64_t read(void* buffer, uint64_t count);
    // The system's text for the last failure.
    const char* errorText() const { return error_.c_str(); }

private:
    std::FILE* file_ = nullptr;
    bool owned_ = false;
    std::string error_;
    void fail();
};

// Size of a file: 0, 1 (cannot open), 2 (size cannot be read); errno tells why.
int discFileSize(const char* path, uint64_t* bytes);
// True when the path exists and may be read; `reason` gets the system's text otherwise.
bool discPathReadable(const char* path, std::string* reason);
// Text for a double-quoted toc-file string: quotes, backslashes and control bytes escaped.
std::string escapeTocString(const std::string& text);
