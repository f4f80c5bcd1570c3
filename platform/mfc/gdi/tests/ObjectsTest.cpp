// GDI objects: selection, lifetime, queries, stock objects, system colours and the class
// library's wrappers.
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/tests/GdiTestUtil.h"

#include <cstring>
#include <gtest/gtest.h>

using gdi_test::Canvas;

// Exercises GDI handles from creation to deletion, first through the flat functions and then
// through the CDC, CPen, CBrush and CFont wrappers. A test typically creates an object, selects it
// into a memory context or a Canvas, and checks the result by query or by reading pixels back.
// Selection governs lifetime: what SelectObject returns shows what was in the context before, and
// an object has to be deselected before its deletion takes effect. Stock objects, system colour
// brushes and invalid handles are checked as the special cases.
TEST(Objects, NewDcHasTheStockDefaultsAndSelectReturnsThePrevious)
{
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    // Selecting the white pen also takes the dashed pen out of the context, so the DeleteObject
    // below can free it at once.
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), pen);
    EXPECT_EQ(GetObjectType(pen), DWORD(OBJ_PEN));
    EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));
    EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(0x1234)), nullptr); // not a handle
    DeleteObject(pen);
    DeleteDC(dc);
}

// DeleteObject reports success while the pen is selected, yet the handle keeps its type and goes
// on drawing. Only when another pen replaces it does its type become 0, and a second delete then
// fails.
TEST(Objects, DeletingASelectedObjectWaitsUntilItIsDeselected)
{
    Canvas canvas(10, 3);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(canvas.dc(), red);
    EXPECT_TRUE(DeleteObject(red));
    MoveToEx(canvas.dc(), 0, 1, nullptr);
    // LineTo leaves out its end point, so this inks x 0 to 4 on row 1, and the pixel at x 2 lies
    // well inside the line.
    LineTo(canvas.dc(), 5, 1);
    EXPECT_EQ(canvas.at(2, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetObjectType(red), DWORD(OBJ_PEN));
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetObjectType(red), 0u);
    EXPECT_FALSE(DeleteObject(red)); // already gone

    // Stock objects survive deletion.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), DWORD(OBJ_BRUSH));
    EXPECT_EQ(GetObjectType(GetSysColorBrush(COLOR_BTNFACE)), DWORD(OBJ_BRUSH));
    // The return value is left unchecked; what counts is that a later request still gets a live
    // brush.
    DeleteObject(GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(GetObjectType(GetSysColorBrush(COLOR_BTNFACE)), DWORD(OBJ_BRUSH));
}

TEST(Objects, GetObjectDescribesEachKind)
{
    HPEN pen = CreatePen(PS_DOT, 3, RGB(1, 2, 3));
    LOGPEN lp {};
    EXPECT_EQ(GetObject(pen, sizeof(lp), &lp), int(sizeof(lp)));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DOT));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(4, 5, 6));
    LOGBRUSH lb {};
    GetObject(hatch, sizeof(lb), &lb);
    EXPECT_EQ(lb.lbStyle, UINT(BS_HATCHED));
    EXPECT_EQ(lb.lbHatch, ULONG_PTR(HS_CROSS));
    LOGFONT gui {};
    // 60 bytes is the 8-bit LOGFONT: five 4-byte numbers, eight single bytes and a 32-byte face
    // name.
    EXPECT_EQ(GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof(gui), &gui), 60);
    EXPECT_EQ(gui.lfHeight, -11);
    EXPECT_STREQ(gui.lfFaceName, "MS Shell Dlg");
    EXPECT_EQ(GetObject(pen, 0, nullptr), int(sizeof(LOGPEN))); // size query
    DeleteObject(pen);
    DeleteObject(hatch);
}

TEST(Objects, SystemColoursAreTheClassicScheme)
{
    struct Case {
        int index;
        COLORREF color;
    };
    const Case cases[] = {
        { COLOR_BTNFACE, RGB(192, 192, 192) },
        { COLOR_BTNSHADOW, RGB(128, 128, 128) },
        { COLOR_BTNHIGHLIGHT, RGB(255, 255, 255) },
        { COLOR_3DDKSHADOW, RGB(0, 0, 0) },
        { COLOR_HIGHLIGHT, RGB(0, 0, 128) },
        { COLOR_WINDOW, RGB(255, 255, 255) },
        { COLOR_WINDOWTEXT, RGB(0, 0, 0) },
        { COLOR_INFOBK, RGB(255, 255, 225) },
    };
    // Each colour is read twice, directly and through its brush, so the two sources cannot drift
    // apart.
    for (const Case& c : cases) {
        EXPECT_EQ(GetSysColor(c.index), c.color) << c.index;
        LOGBRUSH lb {};
        GetObject(GetSysColorBrush(c.index), sizeof(lb), &lb);
        EXPECT_EQ(lb.lbColor, c.color) << c.index;
    }
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
    // FillRect takes a system colour index plus one in place of a brush.
    Canvas canvas(2, 2);
    RECT r { 0, 0, 2, 2 };
    // The plus one keeps colour index 0 distinct from a null brush handle.
    FillRect(canvas.dc(), &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EXPECT_EQ(canvas.at(1, 1), RGB(192, 192, 192));
}

TEST(Objects, ClassLibraryWrappers)
{
    Canvas canvas(8, 8);
    CDC* dc = CDC::FromHandle(canvas.dc());
    ASSERT_TRUE(dc);
    EXPECT_EQ(CDC::FromHandle(canvas.dc()), dc); // one wrapper per handle
    {
        // The inner scope ends the pen's and brush's lives early, so the old objects must be
        // selected back before its closing brace.
        CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
        CBrush brush(RGB(0, 255, 0));
        CPen* oldPen = dc->SelectObject(&pen);
        CBrush* oldBrush = dc->SelectObject(&brush);
        ASSERT_TRUE(oldPen);
        EXPECT_EQ(oldPen->m_hObject, GetStockObject(BLACK_PEN));
        // The right and bottom edges are exclusive: the pen draws the border on columns and rows 0
        // and 7, and the brush fills 1 to 6.
        dc->Rectangle(0, 0, 8, 8);
        EXPECT_EQ(canvas.at(0, 0), RGB(0, 0, 255));
        EXPECT_EQ(canvas.at(4, 4), RGB(0, 255, 0));
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
        EXPECT_EQ(dc->GetCurrentPen()->m_hObject, GetStockObject(BLACK_PEN));
    } // the pen and brush are deleted here
    // Draw3dRect: top and left in one colour, bottom and right (with their corners) in the other.
    dc->Draw3dRect(CRect(0, 0, 8, 8), RGB(255, 255, 255), RGB(128, 128, 128));
    EXPECT_EQ(canvas.at(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(canvas.at(7, 0), RGB(128, 128, 128));
    EXPECT_EQ(canvas.at(0, 7), RGB(128, 128, 128));
    EXPECT_EQ(dc->GetBkColor(), RGB(128, 128, 128)); // FillSolidRect leaves the colour set
    CFont font;
    // The size is in tenths of a point: 120 is 12 points, and 12 * 96 / 72 = 16. The negative sign
    // asks for character height, not cell height.
    ASSERT_TRUE(font.CreatePointFont(120, "Arial", dc));
    LOGFONT lf {};
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -16); // 12 points at 96 pixels per inch
    EXPECT_EQ(CPen::FromHandle(static_cast<HPEN>(GetStockObject(WHITE_BRUSH))), nullptr); // wrong kind
    // Wrappers obtained from FromHandle are temporary, so dc and the old pen and brush pointers
    // must not be used after this.
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
}

TEST(Objects, HandlesThatAreNotObjectsAreRefused)
{
    HDC bogus = reinterpret_cast<HDC>(0x4321);
    EXPECT_FALSE(LineTo(bogus, 1, 1));
    EXPECT_EQ(SetTextColor(bogus, 0), CLR_INVALID);
    EXPECT_FALSE(DeleteDC(bogus));
    EXPECT_EQ(GetDeviceCaps(bogus, HORZRES), 0);
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(0x4321)));
    // A valid target makes the bad brush and the bad source context the reason for the next two
    // failures.
    Canvas canvas(4, 4);
    RECT r { 0, 0, 4, 4 };
    EXPECT_EQ(FillRect(canvas.dc(), &r, reinterpret_cast<HBRUSH>(0x4321)), 0);
    EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 4, 4, bogus, 0, 0, SRCCOPY));
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

TEST(Objects, TheStockBitmapOfANewMemoryDcIsNotDrawnOn)
{
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetCurrentObject(a, OBJ_BITMAP), GetCurrentObject(b, OBJ_BITMAP)); // shared
    PatBlt(a, 0, 0, 1, 1, WHITENESS);
    SetPixel(a, 0, 0, RGB(255, 255, 255));
    HBITMAP stock = static_cast<HBITMAP>(GetCurrentObject(b, OBJ_BITMAP));
    // The bitmap is reached through b but was drawn on through a. As both contexts share it, a
    // write that got through would show here.
    EXPECT_EQ(mfc_internal::imageFromBitmap(stock).pixel(0, 0), qRgb(0, 0, 0));
    DeleteDC(a);
    DeleteDC(b);
}
