#pragma once
// The GIF encoder's code stream: runs of equal pixels written as LZW codes that a decoder's
// table is known to hold (runs of 1, 2, 3 ... pixels built right after a clear), without a
// dictionary of its own. Codes are packed least significant bit first into sub-blocks.
#include "platform/win/wintypes.h"

#include <cstdint>

class CImageStream;

class GifCodeWriter
{
public:
    // initialWidth: the code size + 1.
    GifCodeWriter(CImageStream& out, int initialWidth);
    void pixel(int p);
    // Flushes the last run, writes the end code and the last sub-block (not the terminator).
    void finish();

private:
    void reset();
    void writeCode(int code);
    void plain(int code);
    void clearAndReset();
    void flushRun();
    void runFromClear(int r);
    void restoreClearCount();
    void runByClearOrRepetition(int r);
    void runWithTable(int r);
    void flushBlock();

    CImageStream& m_out;
    int m_runPixel = 0;
    int m_runLength = 0;
    int m_tablePixel = 0;
    int m_tableMax = 0;
    bool m_justCleared = true;
    int m_width = 0;
    int m_initialWidth;
    int m_codesWritten = 0;
    int m_growCount = 0;
    int m_initialGrowCount;
    int m_clearCount = 0;
    int m_initialClearCount;
    int m_maxCodes;
    int m_clear;
    int m_end;
    int m_base;
    uint32_t m_bits = 0;
    int m_bitCount = 0;
    BYTE m_block[256];
    int m_blockFill = 0;
};

// Codes needed for a run of count pixels after a clear, with at most reps codes per table
// build (exposed for the tests).
int64_t GifRunCost(int64_t count, int64_t reps);
