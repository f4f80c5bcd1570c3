#pragma once
// The reading side of GIF: a read-ahead buffer over the stream, and the LZW decoder of
// image data (codes packed least significant bit first in sub-blocks of up to 255 bytes).
#include "platform/win/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CImageStream;

class GifReader
{
public:
    explicit GifReader(CImageStream* stream);
    // The next byte, or -1 at the end of the stream.
    int byte()
    {
        if (m_at == m_count && !refill())
            return -1;
        return m_buffer[m_at++];
    }
    // Up to n bytes; the count read.
    size_t read(BYTE* out, size_t n);
    // Skips sub-blocks up to and including the empty one; false at the end of the stream.
    bool skipSubBlocks();
    // The stream position of the next byte, and a return to such a position.
    long tell() const;
    bool seek(long position);

private:
    bool refill();

    CImageStream* m_stream;
    long m_start = 0; // stream position of m_buffer[0]
    size_t m_at = 0;
    size_t m_count = 0;
    BYTE m_buffer[16384];
};

// Receives the decoded pixel lines of one image; false ends the image's data.
class GifLineSink
{
public:
    virtual ~GifLineSink() = default;
    virtual bool line(const BYTE* pixels, int length) = 0;
};

class GifLzwDecoder
{
public:
    // Reads the code size byte and the image data, handing full lines (and a partial last
    // one) to the sink. Corrupt data, a missing end code or the end of the stream end the
    // data quietly; the reader then stands somewhere inside the image's sub-blocks.
    void decode(GifReader& in, int lineLength, GifLineSink& sink);

private:
    static constexpr int kTable = 4097;

    int nextCode(GifReader& in);

    int m_width = 0; // current code width
    uint32_t m_bits = 0;
    int m_bitCount = 0;
    int m_blockLeft = 0;
    bool m_ended = false;
    BYTE m_stack[kTable];
    BYTE m_suffix[kTable];
    uint16_t m_prefix[kTable];
};
