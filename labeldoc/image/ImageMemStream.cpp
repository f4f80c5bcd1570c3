/*
 * Keeps a size, a capacity and a position over one block of memory. The position may lie beyond
 * the size; reads then give nothing, and the next write fills the gap. Write gets its room from
 * grow, the one place that allocates and where a caller's buffer is exchanged for an owned one. A
 * pointer from GetBuffer may therefore be stale after a write.
 */
#include "labeldoc/image/ImageMemStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int64_t kGrowStep = 4096;
constexpr int64_t kMaxPosition = INT32_MAX;
} // namespace

// The capacity equals the size, so writes within it change the caller's bytes in place and the
// first one past it goes through grow.
CImageMemStream::CImageMemStream(unsigned char* buffer, int32_t size)
    : m_buffer(buffer)
    , m_size(buffer && size > 0 ? size : 0)
    , m_ownsBuffer(false)
    , m_capacity(m_size)
{
}

CImageMemStream::~CImageMemStream()
{
    Close();
}

bool CImageMemStream::Close()
{
    // A caller's buffer is left attached, and the stream can still be used. After an owned buffer
    // is freed, the stream is empty and can be written again.
    if (m_ownsBuffer) {
        free(m_buffer);
        m_buffer = nullptr;
        m_size = 0;
        m_capacity = 0;
        m_position = 0;
    }
    return true;
}

unsigned char* CImageMemStream::Detach()
{
    unsigned char* buffer = m_buffer;
    m_buffer = nullptr;
    m_size = m_position = m_capacity = 0;
    // Marked as owned although null, so the next write allocates afresh through realloc. The
    // caller now has to free the returned block.
    m_ownsBuffer = true;
    return buffer;
}

bool CImageMemStream::grow(int64_t needed)
{
    if (needed <= m_capacity)
        return true;
    if (needed > kMaxPosition)
        return false;
    // Whole steps are added to the present capacity: from 4096, a need of 4097 gives 8192; from
    // 100, a need of 5000 adds two steps and gives 8292.
    int64_t capacity = m_capacity + ((needed - m_capacity - 1) / kGrowStep + 1) * kGrowStep;
    capacity = std::min(capacity, kMaxPosition);
    unsigned char* buffer;
    if (m_ownsBuffer) {
        buffer = static_cast<unsigned char*>(realloc(m_buffer, size_t(capacity)));
    } else {
        // A caller's buffer is never reallocated: its data moves into one of our own.
        buffer = static_cast<unsigned char*>(malloc(size_t(capacity)));
        if (buffer && m_size > 0)
            memcpy(buffer, m_buffer, size_t(m_size));
    }
    // A failed realloc leaves the old block valid, and no member has changed yet, so the data
    // survives.
    if (!buffer)
        return false;
    m_buffer = buffer;
    m_capacity = int32_t(capacity);
    m_ownsBuffer = true;
    return true;
}

size_t CImageMemStream::Read(void* buffer, size_t size, size_t count)
{
    // A position beyond the size would make the difference below negative, and huge once converted
    // to size_t.
    if (!buffer || !m_buffer || size == 0 || m_position > m_size)
        return 0;
    size_t wanted;
    if (__builtin_mul_overflow(size, count, &wanted))
        wanted = SIZE_MAX;
    // A partial last item is copied and passed over but not counted: with 10 bytes left, 3 items
    // of 4 copy 10 bytes and return 2.
    size_t n = std::min(wanted, size_t(m_size - m_position));
    memcpy(buffer, m_buffer + m_position, n);
    m_position += int32_t(n);
    return n / size;
}

size_t CImageMemStream::Write(const void* buffer, size_t size, size_t count)
{
    size_t bytes;
    if (!buffer || size == 0 || count == 0 || __builtin_mul_overflow(size, count, &bytes))
        return 0;
    // The byte count is tested alone first, so that its conversion to int64_t and the sum cannot
    // overflow.
    if (bytes > size_t(kMaxPosition) || int64_t(m_position) + int64_t(bytes) > kMaxPosition)
        return 0;
    int64_t end = int64_t(m_position) + int64_t(bytes);
    if (!grow(end))
        return 0;
    // Bytes between the old end and a position set beyond it read as zero.
    if (m_position > m_size)
        memset(m_buffer + m_size, 0, size_t(m_position - m_size));
    memcpy(m_buffer + m_position, buffer, bytes);
    m_position = int32_t(end);
    // Overwriting bytes in the middle does not shorten the stream.
    m_size = std::max(m_size, m_position);
    return count;
}

bool CImageMemStream::Seek(long offset, int origin)
{
    int64_t base;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = m_position;
        break;
    case 2:
        base = m_size;
        break;
    default:
        return false;
    }
    int64_t position;
    // A position past the end is accepted; nothing is allocated or filled until a write follows.
    if (__builtin_add_overflow(base, int64_t(offset), &position) || position < 0 || position > kMaxPosition)
        return false;
    m_position = int32_t(position);
    return true;
}

long CImageMemStream::Tell()
{
    return m_position;
}

long CImageMemStream::Size()
{
    return m_size;
}

bool CImageMemStream::Flush()
{
    return true;
}

bool CImageMemStream::Eof()
{
    return m_position >= m_size;
}

long CImageMemStream::Error()
{
    // Only a position beyond the size counts as an error, and seeking back clears it. Standing
    // exactly at the end is just Eof.
    return m_position > m_size ? 1 : 0;
}

int CImageMemStream::GetC()
{
    if (!m_buffer || m_position >= m_size)
        return -1;
    return m_buffer[m_position++];
}
