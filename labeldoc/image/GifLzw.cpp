// GIF read-ahead and LZW decoding. Every push on the output stack, every write of the line
// and every table entry is bounded: a prefix chain longer than the table, a line longer
// than the image or a code beyond the table ends the data instead of running over.
#include "labeldoc/image/GifLzw.h"
#include "labeldoc/image/ImageStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Buffers the stream and turns LZW codes into pixel lines. GifReader tracks the stream position of
// its buffer, so a seek to buffered data leaves the stream alone; this holds only while nothing
// else moves the stream. The decoder pulls codes bit by bit out of the sub-blocks, unwinds each
// one backwards onto a stack and passes the bytes to the sink in lines. Each decode call resets
// the decoder's state, so one decoder can serve several images.
GifReader::GifReader(CImageStream* stream)
    : m_stream(stream)
    , m_start(stream->Tell())
{
}

bool GifReader::refill()
{
    // The old count must be added before the read replaces it. At the end of the stream the count
    // is 0, so repeated calls leave m_start in place.
    m_start += long(m_count);
    m_count = m_stream->Read(m_buffer, 1, sizeof m_buffer);
    m_at = 0;
    return m_count > 0;
}

size_t GifReader::read(BYTE* out, size_t n)
{
    size_t done = 0;
    while (done < n) {
        if (m_at == m_count && !refill())
            break;
        size_t take = std::min(n - done, m_count - m_at);
        memcpy(out + done, m_buffer + m_at, take);
        m_at += take;
        done += take;
    }
    return done;
}

bool GifReader::skipSubBlocks()
{
    for (;;) {
        int size = byte();
        if (size < 0)
            return false;
        if (size == 0)
            return true;
        BYTE skipped[255];
        if (read(skipped, size_t(size)) != size_t(size))
            return false;
    }
}

long GifReader::tell() const
{
    return m_start + long(m_at);
}

bool GifReader::seek(long position)
{
    // The position just behind the buffer counts as inside: m_at then equals m_count and the next
    // read refills.
    if (position >= m_start && position <= m_start + long(m_count)) {
        m_at = size_t(position - m_start);
        return true;
    }
    if (!m_stream->Seek(position, SEEK_SET))
        return false;
    m_start = position;
    // With the count at 0, the next refill adds nothing to m_start.
    m_at = m_count = 0;
    return true;
}

// The next code of the current width, or -1 when the sub-blocks or the stream end.
int GifLzwDecoder::nextCode(GifReader& in)
{
    while (m_bitCount < m_width) {
        if (m_blockLeft == 0) {
            int size = in.byte();
            if (size <= 0) {
                m_ended = true;
                return -1;
            }
            m_blockLeft = size;
        }
        int b = in.byte();
        if (b < 0) {
            m_ended = true;
            return -1;
        }
        --m_blockLeft;
        // New bits go above the leftover ones. For a 9-bit code two bytes give 16 bits, and 7 stay
        // for the next code.
        m_bits |= uint32_t(b) << m_bitCount;
        m_bitCount += 8;
    }
    int code = int(m_bits & ((1u << m_width) - 1));
    m_bits >>= m_width;
    m_bitCount -= m_width;
    return code;
}

void GifLzwDecoder::decode(GifReader& in, int lineLength, GifLineSink& sink)
{
    const int size = in.byte();
    if (size < 2 || size > 9 || lineLength < 1)
        return;
    // Size 8 gives clear 256, end 257, first table entry 258 and codes of 9 bits.
    const int clear = 1 << size;
    const int end = clear + 1;
    const int firstFree = clear + 2;
    m_width = size + 1;
    m_bits = 0;
    m_bitCount = 0;
    m_blockLeft = 0;
    m_ended = false;
    // In corrupt data oldCode can name an entry not yet written; zeros end that chain at code 0
    // instead of following an earlier image's entries.
    memset(m_suffix, 0, sizeof m_suffix);
    memset(m_prefix, 0, sizeof m_prefix);
    int slot = firstFree;
    int limit = 1 << m_width;

    std::vector<BYTE> line(size_t(lineLength) + 1);
    int filled = 0;
    int oldCode = 0;
    int firstChar = 0;
    // Appends n stacked bytes (top of stack first) to the line, passing on full lines.
    auto emit = [&](const BYTE* bytes, int n) {
        for (int i = 0; i < n; ++i) {
            line[size_t(filled++)] = bytes[i];
            if (filled == lineLength) {
                filled = 0;
                if (!sink.line(line.data(), lineLength))
                    return false;
            }
        }
        return true;
    };

    for (;;) {
        int code = nextCode(in);
        if (code < 0 || code == end)
            break;
        if (code == clear) {
            m_width = size + 1;
            slot = firstFree;
            limit = 1 << m_width;
            do
                code = nextCode(in);
            while (code == clear);
            if (code < 0 || code == end)
                break;
            if (code >= slot)
                code = 0;
            oldCode = firstChar = code;
            BYTE b = BYTE(code);
            if (!emit(&b, 1))
                return;
            continue;
        }
        const int current = code;
        int sp = kTable;
        // The code may be the entry about to be defined: the previous string plus its own first
        // byte. With size 8, codes 65 then 258 push 65, unwind oldCode 65 and emit 65, 65. Codes
        // beyond slot are handled the same way.
        if (code >= slot) {
            m_stack[--sp] = BYTE(firstChar);
            code = oldCode;
        }
        bool corrupt = false;
        // Corrupt codes can make an entry its own prefix, so the stack's size is what bounds this
        // loop.
        while (code >= firstFree) {
            if (sp == 0) {
                corrupt = true;
                break;
            }
            m_stack[--sp] = m_suffix[code];
            code = m_prefix[code];
        }
        if (corrupt || sp == 0)
            return;
        m_stack[--sp] = BYTE(code);
        firstChar = code;
        // At 4096 entries the table stops growing, but its codes stay usable until a clear.
        if (slot < limit) {
            m_suffix[slot] = BYTE(firstChar);
            m_prefix[slot] = uint16_t(oldCode);
            ++slot;
            oldCode = current;
        }
        // Storing entry 511 makes slot 512, so the next code is read with 10 bits.
        if (slot >= limit && m_width < 12) {
            limit <<= 1;
            ++m_width;
        }
        if (!emit(m_stack + sp, kTable - sp))
            return;
    }
    // Only an end code or the end of input leads here; a corrupt chain returns earlier and drops
    // the partial line.
    if (filled > 0)
        sink.line(line.data(), filled);
}
