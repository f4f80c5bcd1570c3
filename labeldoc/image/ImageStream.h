#pragma once
// The byte stream the codecs read and write: a C-library file or a growing memory buffer.
#include <cstddef>

class CImageStream
{
public:
    virtual ~CImageStream() = default;
    virtual bool Close() = 0;
    // Whole items read or written.
    virtual size_t Read(void* buffer, size_t size, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t size, size_t count) = 0;
    // origin: 0 from the start, 1 from the current position, 2 from the end.
    virtual bool Seek(long offset, int origin) = 0;
    virtual long Tell() = 0;
    virtual long Size() = 0;
    virtual bool Flush() = 0;
    virtual bool Eof() = 0;
    // Non-zero when the stream has failed.
    virtual long Error() = 0;
    virtual bool PutC(unsigned char c) { return Write(&c, 1, 1) == 1; }
    // The next byte, or -1.
    virtual int GetC() = 0;
};
