// The run-length code writer. After a clear the decoder's table gains one entry per code;
// writing the pixel, then the first free code, then the next ... makes entry B + k - 2 a run
// of k pixels, which later runs of the same pixel reuse.
#include "labeldoc/image/GifCodeWriter.h"
#include "labeldoc/image/ImageStream.h"

namespace
{

// pixel() gathers equal pixels into a run, and flushRun() writes it as single pixels, as runs the
// decoder's table already holds, or as a fresh table after a clear, comparing code counts from
// GifRunCost. plain() passes each such code to writeCode(), which packs the bits, and keeps the
// counts that decide when the code width grows and a clear is due. finish() has to follow the last
// pixel, or the pending run and bits are lost. integerSqrt, a Newton iteration from above the
// root, gives GifRunCost its starting point.
int64_t integerSqrt(int64_t x)
{
    if (x < 2)
        return x;
    int64_t r = 1;
    for (int64_t t = x; t; t >>= 2)
        r <<= 1;
    for (;;) {
        int64_t next = (x / r + r) / 2;
        if (next == r || next == r + 1)
            return r;
        r = next;
    }
}

} // namespace

// A table build of reps codes covers 1 + 2 + ... + reps pixels. For count 10 and reps 3, one full
// build takes 6 pixels with 3 codes, and the remaining 4 need 3 more, as 1 + 2 is too few: 6 in
// all.
int64_t GifRunCost(int64_t count, int64_t reps)
{
    const int64_t per = reps * (reps + 1) / 2;
    int64_t cost = 0;
    if (per > 0) {
        cost = count / per * reps;
        count %= per;
    }
    if (count > 0) {
        int64_t n = integerSqrt(count);
        while (n > 0 && n * (n + 1) >= 2 * count)
            --n;
        while (n * (n + 1) < 2 * count)
            ++n;
        cost += n;
    }
    return cost;
}

GifCodeWriter::GifCodeWriter(CImageStream& out, int initialWidth)
    : m_out(out)
    , m_initialWidth(initialWidth)
{
    m_clear = 1 << (initialWidth - 1);
    m_end = m_clear + 1;
    m_base = m_clear + 2;
    m_initialGrowCount = m_clear - 1;
    m_initialClearCount = initialWidth <= 3 ? 9 : m_clear - 2;
    // With initialWidth 9, m_clear is 256 and this limit 3837; the width grows after 255, 767 and
    // 1791 codes, and the clear comes before 3839, where it would pass 12 bits.
    m_maxCodes = 4093 - m_clear;
    reset();
    writeCode(m_clear);
}

void GifCodeWriter::reset()
{
    m_width = m_initialWidth;
    m_growCount = m_initialGrowCount;
    m_clearCount = m_initialClearCount;
    m_codesWritten = 0;
    m_tableMax = 0;
    m_justCleared = true;
}

void GifCodeWriter::flushBlock()
{
    m_out.PutC(BYTE(m_blockFill));
    m_out.Write(m_block, 1, size_t(m_blockFill));
    m_blockFill = 0;
}

void GifCodeWriter::writeCode(int code)
{
    m_bits |= uint32_t(code) << m_bitCount;
    m_bitCount += m_width;
    while (m_bitCount >= 8) {
        m_block[m_blockFill++] = BYTE(m_bits);
        m_bits >>= 8;
        m_bitCount -= 8;
        if (m_blockFill == 255)
            flushBlock();
    }
}

void GifCodeWriter::clearAndReset()
{
    writeCode(m_clear);
    reset();
}

void GifCodeWriter::plain(int code)
{
    m_justCleared = false;
    writeCode(code);
    ++m_codesWritten;
    if (m_codesWritten == m_growCount) {
        m_growCount += 1 << m_width;
        ++m_width;
    }
    if (m_codesWritten == m_clearCount)
        clearAndReset();
}

void GifCodeWriter::restoreClearCount()
{
    // plain() tests for equality, so a count already past the restored limit would slip by it; the
    // clear is made here instead.
    m_clearCount = m_initialClearCount;
    if (m_codesWritten >= m_clearCount)
        clearAndReset();
}

void GifCodeWriter::runFromClear(int r)
{
    m_clearCount = m_maxCodes;
    m_tablePixel = m_runPixel;
    for (int k = 1; r > 0;) {
        if (k == 1) {
            m_tableMax = 1;
            plain(m_runPixel);
            r -= 1;
        } else if (r >= k) {
            // Set before plain(), which may clear and put m_tableMax back to 0.
            m_tableMax = k;
            plain(m_base + k - 2);
            r -= k;
        } else {
            ++m_tableMax;
            plain(r == 1 ? m_runPixel : m_base + r - 2);
            r = 0;
        }
        k = m_codesWritten == 0 ? 1 : k + 1;
    }
    restoreClearCount();
}

void GifCodeWriter::runByClearOrRepetition(int r)
{
    // The 1 is the clear code. A run of 4 costs 1 + 3, no less than 4 single pixels, while a run
    // of 5 also costs 1 + 3 and takes the clear.
    if (1 + GifRunCost(r, m_maxCodes) < r) {
        clearAndReset();
        runFromClear(r);
        return;
    }
    for (int i = 0; i < r; ++i)
        plain(m_runPixel);
}

void GifCodeWriter::runWithTable(int r)
{
    const int m = m_tableMax;
    // For r = 11 and m = 4 this plans two runs of 4 and one of 3.
    int64_t q = r / m;
    int64_t left = r % m;
    int64_t extra = left > 0 ? 1 : 0;
    if (m_codesWritten + q + extra > m_maxCodes) {
        q = m_maxCodes - m_codesWritten;
        left = r - q * m;
        extra = 1 + GifRunCost(left, m_maxCodes);
    }
    if (1 + GifRunCost(r, m_maxCodes) < q + extra) {
        clearAndReset();
        runFromClear(r);
        return;
    }
    m_clearCount = m_maxCodes;
    for (int64_t i = 0; i < q; ++i)
        plain(m_base + m - 2);
    if (left > 0) {
        // The codes just written may have reached m_maxCodes and cleared the table, and then the
        // rest has to build it anew.
        if (m_justCleared)
            runFromClear(int(left));
        else if (left == 1)
            plain(m_runPixel);
        else
            plain(m_base + int(left) - 2);
    }
    restoreClearCount();
}

void GifCodeWriter::flushRun()
{
    const int r = m_runLength;
    if (r == 1)
        plain(m_runPixel);
    else if (m_justCleared)
        runFromClear(r);
    else if (m_tableMax < 2 || m_tablePixel != m_runPixel)
        runByClearOrRepetition(r);
    else
        runWithTable(r);
    m_runLength = 0;
}

void GifCodeWriter::pixel(int p)
{
    if (m_runLength > 0 && p != m_runPixel)
        flushRun();
    if (m_runLength > 0) {
        ++m_runLength;
    } else {
        m_runPixel = p;
        m_runLength = 1;
    }
}

void GifCodeWriter::finish()
{
    if (m_runLength > 0)
        flushRun();
    writeCode(m_end);
    // Bits short of a byte go out as one more byte, its upper bits zero.
    if (m_bitCount > 0) {
        m_block[m_blockFill++] = BYTE(m_bits);
        m_bits = 0;
        m_bitCount = 0;
        if (m_blockFill == 255)
            flushBlock();
    }
    if (m_blockFill > 0)
        flushBlock();
}
