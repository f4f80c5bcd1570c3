#pragma once
// Small binary-file helpers of the disc image model: 64-bit positions, read-ahead, and pipes
// read without blocking the engine.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class DiscFile
{
public:
    // A pipe that gives nothing for this long ends the read with an error.
    static constexpr unsigned kStreamIdleLimitMs = 60 * 1000;

    DiscFile() = default;
    DiscFile(const DiscFile&) = delete;
    DiscFile& operator=(const DiscFile&) = delete;
    ~DiscFile() { close(); }

    // Opens for binary reading, never waiting for a named pipe's writer; false with
    // errorText() on failure.
    bool open(const char* path);
    // Takes a descriptor that stays open when this object goes (standard input).
    void attach(int fd);
    int close();
    bool isOpen() const { return fd_ >= 0; }

    bool seek(uint64_t position);
    bool tell(uint64_t* position);
    bool size(uint64_t* bytes);
    // Reads until `count` bytes arrived or the input ended; -1 on a read error. Reads from a
    // pipe wait in short steps and fail when the thread's abort word is set or the pipe stays
    // silent for kStreamIdleLimitMs.
    int64_t read(void* buffer, uint64_t count);
    // The system's text for the last failure, and its errno value.
    const char* errorText() const { return error_.c_str(); }
    int errorNumber() const { return errorNumber_; }

private:
    static constexpr size_t kBufferBytes = 65536;

    int fd_ = -1;
    bool owned_ = false;
    bool stream_ = false;
    std::string error_;
    int errorNumber_ = 0;
    // Read-ahead of a regular file: buffer_[bufferPos_, bufferEnd_) comes next.
    std::unique_ptr<unsigned char[]> buffer_;
    size_t bufferPos_ = 0;
    size_t bufferEnd_ = 0;

    void fail(int err = 0);
    int64_t readStream(unsigned char* out, uint64_t count);
    int64_t readFile(unsigned char* out, uint64_t count);
};

// Size of a file: 0, 1 (cannot open), 2 (size cannot be read, as of a pipe or a device);
// `error` gets the errno value of the failure.
int discFileSize(const char* path, uint64_t* bytes, int* error = nullptr);
// True when the path exists and may be read; `reason` gets the system's text otherwise.
bool discPathReadable(const char* path, std::string* reason);
// Text for a double-quoted toc-file string: quotes, backslashes and control bytes escaped.
std::string escapeTocString(const std::string& text);
