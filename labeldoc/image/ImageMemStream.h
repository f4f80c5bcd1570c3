#pragma once
// A stream over memory: over a caller's buffer (read, or written in place), or over a
// buffer of its own that grows in steps of 4096 bytes as it is written. Positions and sizes
// are 32-bit: a seek or write that would pass 2^31 - 1 is refused.
#include "labeldoc/image/ImageStream.h"

#include <cstdint>

class CImageMemStream : public CImageStream
{
public:
    CImageMemStream() = default;
    // The caller keeps the buffer; growing past it moves the data into a buffer of the
    // stream's own.
    CImageMemStream(unsigned char* buffer, int32_t size);
    ~CImageMemStream() override;
    CImageMemStream(const CImageMemStream&) = delete;
    CImageMemStream& operator=(const CImageMemStream&) = delete;

    bool Close() override;
    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    bool Seek(long offset, int origin) override;
    long Tell() override;
    long Size() override;
    bool Flush() override;
    bool Eof() override;
    long Error() override;
    int GetC() override;

    unsigned char* GetBuffer() const { return m_buffer; }
    int32_t GetCapacity() const { return m_capacity; }
    // Hands the buffer (allocated with malloc) to the caller; the stream is empty afterwards.
    unsigned char* Detach();

private:
    bool grow(int64_t needed);

    unsigned char* m_buffer = nullptr;
    int32_t m_size = 0;
    bool m_ownsBuffer = true;
    int32_t m_position = 0;
    int32_t m_capacity = 0;
};
