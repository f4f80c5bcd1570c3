#pragma once
// The bytes an audio reader decodes: a regular file, or memory (fuzzing, tests).
#include "platform/outside/audio/AudioTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace audio
{

class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // The size when the source was opened.
    virtual int64_t size() const = 0;
    // Up to `count` bytes from the current position: the number read, 0 at the end, -1 on a
    // read error (errorText() says which).
    virtual int64_t read(void* buffer, size_t count) = 0;
    // Absolute positioning; false outside 0..size().
    virtual bool seek(int64_t offset) = 0;
    virtual int64_t tell() const = 0;
    virtual std::string errorText() const { return {}; }
    // A file's stamp when it was opened, and the file's stamp now (through the open file, so
    // an overwrite in place shows); false for memory.
    virtual bool openedStamp(FileStamp*) const { return false; }
    virtual bool currentStamp(FileStamp*) const { return false; }

    // Reads exactly `count` bytes or fails.
    bool readExactly(void* buffer, size_t count);
};

// Opens a regular file (after following links); anything else fails with Open, without
// blocking on FIFOs or devices.
std::unique_ptr<ByteSource> openFileBytes(const std::string& path, AudioError* error);
// The stamp of the file a path names now (links followed); false when it cannot be read.
bool stampOfPath(const std::string& path, FileStamp* stamp);
// Bytes the caller keeps alive while the source is used.
std::unique_ptr<ByteSource> memoryBytes(const void* data, size_t size);

} // namespace audio
