/*
 * Draws the pictures of the fixtures with direct GDI calls, as the reference that played metafiles
 * are compared with pixel by pixel. The tests reach the five shape functions through kShapes,
 * while drawEmfShapes is called by name and lays no white paper first. No function sets a mapping,
 * so the caller's mapping scales the 200 x 150 units. The shape functions put back the pen, brush
 * or font they replaced, but the fill mode and text settings they change stay in the context.
 */
#include "platform/mfc/gdi/metafile/tests/Shapes.h"

#include <cstring>

namespace metafile_test
{

namespace
{

// White paper under each picture, as the fixtures lay it.
void ground(HDC dc)
{
    HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, 0, 0, kWidth, kHeight);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
}

// Draws with a pen and a brush made for the drawing.
template <class Fn> void withPenAndBrush(HDC dc, HPEN pen, HBRUSH brush, Fn fn)
{
    ground(dc);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    fn();
    // Takes ownership of both objects: they are deselected first, since GDI objects must not be
    // deleted while a context holds them.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void rectangle(HDC dc)
{
    withPenAndBrush(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), CreateSolidBrush(RGB(255, 0, 0)),
        [&] { Rectangle(dc, 20, 30, 180, 120); });
}

void ellipse(HDC dc)
{
    withPenAndBrush(dc, CreatePen(PS_SOLID, 3, RGB(0, 160, 0)), CreateSolidBrush(RGB(0, 0, 255)),
        [&] { Ellipse(dc, 10, 10, 190, 140); });
}

void polygon(HDC dc)
{
    const POINT star[] = { { 100, 10 }, { 127, 135 }, { 20, 55 }, { 180, 55 }, { 73, 135 } };
    withPenAndBrush(dc, CreatePen(PS_NULL, 1, 0), CreateSolidBrush(RGB(255, 215, 0)), [&] {
        // The star's edges cross, so ALTERNATE would leave the pentagon in the middle unfilled.
        SetPolyFillMode(dc, WINDING);
        Polygon(dc, star, 5);
    });
}

void text(HDC dc)
{
    ground(dc);
    // A negative height asks for the character height, without internal leading, instead of the
    // cell height.
    HFONT font = CreateFont(-32, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TextOut(dc, 50, 30, "Zelvane", 7);
    SelectObject(dc, old);
    DeleteObject(font);
}

void stretchDib(HDC dc)
{
    ground(dc);
    const QRgb cells[3][4] = { { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0) },
        { qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(0, 0, 0), qRgb(255, 255, 255) },
        { qRgb(128, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 128), qRgb(128, 128, 128) } };
    BITMAPINFO bmi {};
    bmi.bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), 4, 3, 1, 24, BI_RGB, 0, 0, 0, 0, 0 };
    uint8_t bits[3][12];
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const QRgb c = cells[2 - y][x]; // bottom-up rows
            // Pixels are stored blue, green, red; a row of 4 x 3 = 12 bytes is already a multiple
            // of four and needs no padding.
            bits[y][3 * x] = uint8_t(qBlue(c));
            bits[y][3 * x + 1] = uint8_t(qGreen(c));
            bits[y][3 * x + 2] = uint8_t(qRed(c));
        }
    // Each cell becomes 40 x 40 units, so the red one covers x 20 to 60 and y 15 to 55, around its
    // probe (40, 35).
    StretchDIBits(dc, 20, 15, 160, 120, 0, 0, 4, 3, bits, &bmi, DIB_RGB_COLORS, SRCCOPY);
}

} // namespace

void drawEmfShapes(HDC dc)
{
    HPEN frame = CreatePen(PS_SOLID, 2, RGB(0, 0, 0)), wide = CreatePen(PS_SOLID, 5, RGB(255, 0, 255));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255)), green = CreateSolidBrush(RGB(0, 160, 0));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(dc, frame);
    SelectObject(dc, blue);
    Rectangle(dc, 10, 10, 90, 70);
    SelectObject(dc, green);
    SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, 110, 10, 190, 70);
    // The saved state limits the clip to the triangle, whose right corner is cut off at x = 100;
    // restoring also reselects the green brush.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, 80, 100, 140);
    SelectObject(dc, red);
    const POINT triangle[] = { { 10, 140 }, { 50, 80 }, { 120, 140 } };
    Polygon(dc, triangle, 3);
    RestoreDC(dc, saved);
    SelectObject(dc, wide);
    const POINT line[] = { { 110, 85 }, { 140, 110 }, { 190, 85 } };
    Polyline(dc, line, 3);
    BITMAPINFO bmi {};
    bmi.bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0 };
    // Six bytes of pixels are padded to eight per row; the second row is the top one, red then
    // blue.
    const uint8_t bits[2][8] = { { 0, 160, 0, 0, 0, 0, 0, 0 }, { 0, 0, 255, 255, 0, 0, 0, 0 } }; // bottom-up
    StretchDIBits(dc, 120, 115, 70, 30, 0, 0, 2, 2, bits, &bmi, DIB_RGB_COLORS, SRCCOPY);
    // Stock objects replace the wide pen and green brush, still selected here, so that all five
    // can be deleted.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HGDIOBJ obj : { HGDIOBJ(frame), HGDIOBJ(wide), HGDIOBJ(blue), HGDIOBJ(green), HGDIOBJ(red) })
        DeleteObject(obj);
}

// The metric context test pairs entry 0 with rectangle.wmf, so that entry must stay first.
const Shape kShapes[5] = {
    { "rectangle.wmf", rectangle, QPoint(100, 75), qRgb(255, 0, 0), false },
    { "ellipse.wmf", ellipse, QPoint(100, 75), qRgb(0, 0, 255), false },
    { "polygon.wmf", polygon, QPoint(100, 25), qRgb(255, 215, 0), false },
    { "text.wmf", text, QPoint(), 0, true },
    { "stretchdib.wmf", stretchDib, QPoint(40, 35), qRgb(255, 0, 0), false },
};

} // namespace metafile_test
