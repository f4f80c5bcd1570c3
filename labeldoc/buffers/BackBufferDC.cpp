/*
 * Builds a memory device context over a 24-bit DIB section and copies it out pixel for pixel.
 * Create sets the mapping mode before sizing the bitmap, since that mapping turns hundredths of a
 * millimetre into pixels.
 */
#include "labeldoc/buffers/BackBufferDC.h"

#include <cstdlib>
#include <cstring>

CDC* g_pRefDC = nullptr;

CBackBufferDC::CBackBufferDC()
{
    memset(&m_info, 0, sizeof m_info);
}

CBackBufferDC::~CBackBufferDC()
{
    // The context goes first: GDI does not delete a bitmap that is still selected into one.
    DeleteDC();
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
}

BOOL CBackBufferDC::Create(int cx, int cy, CDC* ref)
{
    HDC refOut = ref ? ref->m_hDC : nullptr;
    Attach(::CreateCompatibleDC(refOut));
    m_logicalWidth = cx;
    m_logicalHeight = cy;
    SetMapMode(MM_HIMETRIC);
    SIZE pixels { cx, cy };
    HIMETRICtoDP(&pixels);
    memset(&m_info, 0, sizeof m_info);
    BITMAPINFOHEADER& h = m_info.bmiHeader;
    h.biSize = sizeof h;
    // The conversion may give a negative extent; a positive biHeight makes the rows bottom-up.
    h.biWidth = std::abs(pixels.cx);
    h.biHeight = std::abs(pixels.cy);
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC sectionDC = refOut ? refOut : m_hDC;
    m_bitmap = ::CreateDIBSection(sectionDC, &m_info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (m_bitmap) {
        m_bits = static_cast<BYTE*>(bits);
        ::SelectObject(m_hDC, m_bitmap);
    }
    return TRUE;
}

void CBackBufferDC::BlitTo(CDC* dest, int x, int y)
{
    SIZE size { m_logicalWidth, m_logicalHeight };
    // Converted before the switch to MM_TEXT, where logical units would already count as pixels.
    LPtoDP(&size);
    int ownMode = SetMapMode(MM_TEXT);
    int destMode = dest->SetMapMode(GetMapMode());
    dest->BitBlt(x, y, size.cx, size.cy, this, 0, 0, SRCCOPY);
    SetMapMode(ownMode);
    dest->SetMapMode(destMode);
}

void CBackBufferDC::Fill(COLORREF colour)
{
    CBrush brush(colour);
    CBrush* old = SelectObject(&brush);
    // In MM_HIMETRIC y grows upwards, so the surface lies below zero.
    RECT rc { 0, 0, m_logicalWidth, -m_logicalHeight };
    FillRect(&rc, &brush);
    SelectObject(old);
}
