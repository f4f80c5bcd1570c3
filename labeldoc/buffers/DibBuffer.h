#pragma once
// A plain 24-bit DIB section addressed in pixels: bottom-up rows of blue, green, red, each
// padded to 4 bytes. Pictures are blended into it and the exporters save its bitmap.
#include "platform/mfc/gdi/WinGdi.h"

class CDibBuffer
{
public:
    CDibBuffer();
    virtual ~CDibBuffer();
    CDibBuffer(const CDibBuffer&) = delete;
    CDibBuffer& operator=(const CDibBuffer&) = delete;

    // A white cx x cy buffer; FALSE (and an empty buffer) when the section cannot be made.
    BOOL Create(int cx, int cy);
    BOOL Delete();
    // One colour over a rectangle in top-down pixel coordinates, clipped to the buffer.
    void FillRect(int x, int y, int cx, int cy, BYTE r, BYTE g, BYTE b);

    int Stride() const { return (3 * m_width + 3) & ~3; }
    // The start of top-down row y.
    BYTE* TopRow(int y) const { return m_bits + size_t(m_height - 1 - y) * size_t(Stride()); }

    BYTE* m_bits = nullptr;
    BITMAPINFO m_info;
    HBITMAP m_bitmap = nullptr;
    int m_width = 0;
    int m_height = 0;
};
