/*
 * Owns one 24-bit DIB section and keeps its bitmap, bits and size in step. Create starts by
 * deleting the old section, and a failure ends in the same empty state that Delete leaves, so
 * FillRect can test m_bits alone.
 */
#include "labeldoc/buffers/DibBuffer.h"

#include <algorithm>
#include <cstring>

CDibBuffer::CDibBuffer()
{
    memset(&m_info, 0, sizeof m_info);
}

CDibBuffer::~CDibBuffer()
{
    Delete();
}

BOOL CDibBuffer::Create(int cx, int cy)
{
    Delete();
    memset(&m_info, 0, sizeof m_info);
    BITMAPINFOHEADER& h = m_info.bmiHeader;
    h.biSize = sizeof h;
    h.biWidth = cx;
    h.biHeight = cy;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    // Rows round up to 4 bytes: 5 pixels give 15, plus 3 is 18, masked to 16. A size that is not
    // positive or passes INT32_MAX becomes 0, which skips the section.
    int64_t stride = (3 * int64_t(cx) + 3) & ~int64_t(3);
    h.biSizeImage = cx > 0 && cy > 0 && stride * cy <= INT32_MAX ? DWORD(stride * cy) : 0;
    void* bits = nullptr;
    if (h.biSizeImage)
        m_bitmap = CreateDIBSection(nullptr, &m_info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_bitmap || !bits) {
        Delete();
        return FALSE;
    }
    m_bits = static_cast<BYTE*>(bits);
    memset(m_bits, 0xFF, h.biSizeImage);
    m_width = cx;
    m_height = cy;
    return TRUE;
}

BOOL CDibBuffer::Delete()
{
    if (m_bitmap)
        DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_bits = nullptr;
    m_width = 0;
    m_height = 0;
    return TRUE;
}

void CDibBuffer::FillRect(int x, int y, int cx, int cy, BYTE r, BYTE g, BYTE b)
{
    // 64-bit sums keep x + cx from overflowing. With x -10 and cx 20, columns 0 to 9 remain.
    int64_t left = std::max<int64_t>(x, 0);
    int64_t top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + cx, m_width);
    int64_t bottom = std::min<int64_t>(int64_t(y) + cy, m_height);
    if (!m_bits || left >= right || top >= bottom)
        return;
    for (int64_t row = top; row < bottom; ++row) {
        BYTE* p = TopRow(int(row)) + left * 3;
        for (int64_t col = left; col < right; ++col, p += 3) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
}
