#pragma once
// A device context in hundredths of a millimetre (MM_HIMETRIC at the device's physical
// scale) over a 24-bit DIB section. The view renders pages into it and copies them out;
// printing and export draw into it too.
#include "platform/mfc/gdi/AfxGdi.h"

class CBackBufferDC : public CDC
{
public:
    CBackBufferDC();
    ~CBackBufferDC() override;

    // A cx x cy (0.01 mm) surface compatible with ref (the screen when null). Always TRUE;
    // without a section, drawing into it shows nothing.
    BOOL Create(int cx, int cy, CDC* ref);
    // Copies the whole bitmap to device point (x, y) of dest; both keep their mapping modes.
    void BlitTo(CDC* dest, int x, int y);
    // Fills (0, 0) to (width, -height) in logical units.
    void Fill(COLORREF colour);

    HBITMAP m_bitmap = nullptr;
    BYTE* m_bits = nullptr;
    BITMAPINFO m_info;
    int m_logicalWidth = 0;
    int m_logicalHeight = 0;
};

// The view's back buffer as the reference for document units <-> screen pixels at zoom 1.
// Null until the view's first update, then never reset.
extern CDC* g_pRefDC;
