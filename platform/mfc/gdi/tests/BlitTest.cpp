// Block transfers: raster operations, monochrome conversions, masks and stretching.
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/tests/GdiTestUtil.h"

#include <gtest/gtest.h>

using gdi_test::Canvas;

namespace
{
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
} // namespace

TEST(Blit, RasterOperations)
{
    // The operations work bit by bit on each channel, so the colours overlap only in part and the
    // results can be told apart: S & D is RGB(0x05, 0x22, 0x0C), while S | D is RGB(0x5F, 0xBB,
    // 0xCF).
    const COLORREF D = RGB(0x0F, 0x33, 0xCC), S = RGB(0x55, 0xAA, 0x0F), P = RGB(0x3C, 0xC3, 0x99);
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF expected;
    };
    // Complements are masked to 24 bits, because ~ also sets the top byte of the COLORREF, which a
    // pixel colour read back does not carry.
    const Case cases[] = {
        { "SRCCOPY", SRCCOPY, S },
        { "SRCAND", SRCAND, S & D },
        { "SRCPAINT", SRCPAINT, S | D },
        { "SRCINVERT", SRCINVERT, S ^ D },
        { "SRCERASE", SRCERASE, S & (~D & 0xFFFFFF) },
        { "NOTSRCCOPY", NOTSRCCOPY, ~S & 0xFFFFFF },
        { "NOTSRCERASE", NOTSRCERASE, ~(S | D) & 0xFFFFFF },
        { "MERGECOPY", MERGECOPY, P & S },
        { "MERGEPAINT", MERGEPAINT, (~S & 0xFFFFFF) | D },
        { "DSTINVERT", DSTINVERT, ~D & 0xFFFFFF },
        { "PATCOPY", PATCOPY, P },
        { "PATINVERT", PATINVERT, P ^ D },
        { "BLACKNESS", BLACKNESS, 0 },
        { "WHITENESS", WHITENESS, 0xFFFFFF },
    };
    Canvas src(2, 2, S);
    for (const Case& c : cases) {
        // Each case needs a fresh destination, since the blit before it has overwritten D, one of
        // the operands.
        Canvas dst(2, 2, D);
        // The brush is the pattern operand; only MERGECOPY, PATCOPY and PATINVERT depend on it.
        HBRUSH brush = CreateSolidBrush(P);
        HGDIOBJ old = SelectObject(dst.dc(), brush);
        ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, c.rop)) << c.name;
        EXPECT_EQ(dst.at(1, 1), c.expected) << c.name;
        // The old brush goes back first, because a brush should not be deleted while a DC still
        // has it selected.
        SelectObject(dst.dc(), old);
        DeleteObject(brush);
    }
}

TEST(Blit, ColourToMonochromeUsesTheSourceBackground)
{
    Canvas colour(3, 1);
    SetPixel(colour.dc(), 0, 0, RGB(255, 0, 255));
    SetPixel(colour.dc(), 1, 0, RGB(10, 20, 30));
    SetPixel(colour.dc(), 2, 0, RGB(255, 0, 255));
    Canvas mono(3, 1, kBlack, true);
    // The background colour is set on the source DC: pixels equal to it become white and the rest
    // black, however light they are. Here the outer two match and RGB(10, 20, 30) does not.
    SetBkColor(colour.dc(), RGB(255, 0, 255));
    BitBlt(mono.dc(), 0, 0, 3, 1, colour.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(mono.at(0, 0), kWhite);
    EXPECT_EQ(mono.at(1, 0), kBlack);
    EXPECT_EQ(mono.at(2, 0), kWhite);
}

TEST(Blit, MonochromeToColourUsesTheDestinationTextAndBackground)
{
    Canvas mono(2, 1, kBlack, true);
    SetPixel(mono.dc(), 1, 0, kWhite);
    Canvas colour(2, 1);
    // In this direction the destination DC decides: 0 bits take its text colour and 1 bits its
    // background colour, so the black pixel turns green and the white one yellow.
    SetTextColor(colour.dc(), RGB(0, 128, 0));
    SetBkColor(colour.dc(), RGB(255, 255, 0));
    BitBlt(colour.dc(), 0, 0, 2, 1, mono.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(colour.at(0, 0), RGB(0, 128, 0));
    EXPECT_EQ(colour.at(1, 0), RGB(255, 255, 0));
}

// The transparent blit of owner-drawn buttons: a mask made from a key colour, the key
// pixels of the image blacked out, then AND of the mask and OR of the image.
TEST(Blit, MaskAndOrLeavesTransparentPixelsUntouched)
{
    const COLORREF key = RGB(255, 0, 255);
    Canvas image(4, 4, key);
    SetPixel(image.dc(), 1, 1, RGB(200, 10, 10));
    SetPixel(image.dc(), 2, 2, RGB(10, 200, 10));
    SetPixel(image.dc(), 1, 2, kBlack);
    Canvas mask(4, 4, kBlack, true);
    // With the key as background, key pixels become 1 in the mask and picture pixels 0. The black
    // pixel at (1, 2) also becomes 0, which is what keeps it opaque later.
    SetBkColor(image.dc(), key);
    BitBlt(mask.dc(), 0, 0, 4, 4, image.dc(), 0, 0, SRCCOPY);
    // These colours expand the mask inverted: 1 bits become black and 0 bits white. The AND then
    // blacks out the key pixels and keeps the picture. The mask has to be made before this, as the
    // key colour is gone afterwards.
    SetTextColor(image.dc(), kWhite);
    SetBkColor(image.dc(), kBlack);
    BitBlt(image.dc(), 0, 0, 4, 4, mask.dc(), 0, 0, SRCAND);
    EXPECT_EQ(image.at(0, 0), kBlack);

    Canvas target(6, 6, RGB(30, 60, 90));
    // This pixel lies under an opaque one and differs from its surroundings. If the AND did not
    // clear it first, the OR would mix the two, giving 200 | 1 = 201 in red.
    SetPixel(target.dc(), 2, 1, RGB(1, 2, 3));
    const QImage before = target.image();
    // Now the mask expands the other way round: 1 bits become white, which an AND leaves alone,
    // and 0 bits black, which clears a hole for the picture.
    SetBkColor(target.dc(), kWhite);
    SetTextColor(target.dc(), kBlack);
    BitBlt(target.dc(), 1, 0, 4, 4, mask.dc(), 0, 0, SRCAND);
    // Key pixels of the image are black by now, so the OR adds nothing there and fills only the
    // holes cut by the AND before it.
    BitBlt(target.dc(), 1, 0, 4, 4, image.dc(), 0, 0, SRCPAINT);
    EXPECT_EQ(target.at(2, 1), RGB(200, 10, 10));
    EXPECT_EQ(target.at(3, 2), RGB(10, 200, 10));
    EXPECT_EQ(target.at(2, 2), kBlack); // black in the picture is not transparent
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            // The picture pixels (1, 1), (2, 2) and (1, 2), moved one column right by the
            // destination x of 1.
            bool opaque = (x == 2 && y == 1) || (x == 3 && y == 2) || (x == 2 && y == 2);
            if (!opaque) {
                EXPECT_EQ(target.image().pixel(x, y), before.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(Blit, MaskBltChoosesForegroundOrBackgroundOperation)
{
    Canvas src(2, 1, RGB(9, 9, 9));
    Canvas dst(2, 1, RGB(50, 50, 50));
    HBITMAP mask = CreateBitmap(2, 1, 1, 1, nullptr);
    {
        HDC m = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(m, mask);
        SetPixel(m, 0, 0, kWhite);
        // The mask is taken out of its DC before the DC is deleted; MaskBlt gets the bitmap handle
        // itself.
        SelectObject(m, old);
        DeleteDC(m);
    }
    // Foreground (mask 1): copy the source; background (mask 0): keep the destination.
    const DWORD keep = 0x00AA0029;
    // The foreground operation sits in the low three bytes and the background one in the top byte:
    // 0x00AA0029 shifted and masked gives 0xAA000000, and with SRCCOPY (0x00CC0020) the code is
    // 0xAACC0020.
    MaskBlt(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, mask, 0, 0, ((keep << 8) & 0xFF000000) | SRCCOPY);
    EXPECT_EQ(dst.at(0, 0), RGB(9, 9, 9));
    EXPECT_EQ(dst.at(1, 0), RGB(50, 50, 50));
    DeleteObject(mask);
}

TEST(Blit, StretchReplicatesAndMirrors)
{
    Canvas src(2, 1);
    SetPixel(src.dc(), 0, 0, RGB(255, 0, 0));
    SetPixel(src.dc(), 1, 0, RGB(0, 0, 255));
    Canvas dst(4, 2);
    // Twice the size both ways: source column 0 covers columns 0 and 1 in both rows, source column
    // 1 covers columns 2 and 3.
    StretchBlt(dst.dc(), 0, 0, 4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.at(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dst.at(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dst.at(2, 0), RGB(0, 0, 255));
    EXPECT_EQ(dst.at(3, 1), RGB(0, 0, 255));

    Canvas mirrored(2, 1);
    // A negative width runs leftwards from the start column, so source column 0 lands on column 1
    // and source column 1 on column 0.
    StretchBlt(mirrored.dc(), 1, 0, -2, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(mirrored.at(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(mirrored.at(1, 0), RGB(255, 0, 0));
}

TEST(Blit, ShrinkingFollowsTheStretchMode)
{
    // Black and white columns squeezed into one: AND keeps black, OR keeps white.
    Canvas src(2, 1);
    SetPixel(src.dc(), 0, 0, kBlack);
    struct Case {
        int mode;
        COLORREF expected;
    };
    // Per channel, BLACKONWHITE gives 0 & 255 = 0, WHITEONBLACK gives 0 | 255 = 255, and HALFTONE
    // averages to 127, rounded down.
    for (Case c : { Case { BLACKONWHITE, kBlack }, Case { WHITEONBLACK, kWhite },
             Case { HALFTONE, RGB(127, 127, 127) } }) {
        // The starting colour equals none of the expected ones, so a blit that draws nothing fails
        // too.
        Canvas dst(1, 1, RGB(1, 1, 1));
        SetStretchBltMode(dst.dc(), c.mode);
        StretchBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
        EXPECT_EQ(dst.at(0, 0), c.expected) << "mode " << c.mode;
    }
}

TEST(Blit, FocusRectangleIsItsOwnInverse)
{
    Canvas canvas(20, 12, RGB(192, 192, 192));
    const QImage before = canvas.image();
    RECT r { 2, 2, 18, 10 };
    DrawFocusRect(canvas.dc(), &r);
    EXPECT_NE(canvas.image(), before);
    EXPECT_EQ(canvas.at(10, 6), RGB(192, 192, 192)); // only the frame
    // The frame is drawn by XOR, so the same rectangle a second time restores each pixel.
    DrawFocusRect(canvas.dc(), &r);
    EXPECT_EQ(canvas.image(), before);
}

TEST(Blit, DragRectMovesWithoutLeavingTraces)
{
    Canvas canvas(40, 20, RGB(100, 150, 200));
    const QImage before = canvas.image();
    CDC* dc = CDC::FromHandle(canvas.dc());
    CRect a(2, 2, 12, 18), b(6, 2, 16, 18);
    CSize thick(4, 4);
    // With no previous rectangle this only draws a. The next call erases a and draws b, and the
    // last one erases b and, with a thickness of zero, draws nothing new.
    dc->DrawDragRect(&a, thick, nullptr, thick);
    dc->DrawDragRect(&b, thick, &a, thick);
    dc->DrawDragRect(&b, CSize(0, 0), &b, thick);
    EXPECT_EQ(canvas.image(), before);
    // FromHandle may have made a temporary CDC, which this frees; dc must not be used after it.
    CDC::DeleteTempMap();
}

TEST(Blit, SunkenEdgeColoursAndAdjustment)
{
    Canvas canvas(10, 10, RGB(1, 2, 3));
    RECT r { 0, 0, 10, 10 };
    // The sunken edge is two rings, each one pixel wide, so BF_ADJUST shrinks r from 0..10 to 2..8
    // on both axes.
    DrawEdge(canvas.dc(), &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), white = GetSysColor(COLOR_BTNHIGHLIGHT),
                   dark = GetSysColor(COLOR_3DDKSHADOW), light = GetSysColor(COLOR_3DLIGHT);
    EXPECT_EQ(canvas.at(0, 0), shadow);
    EXPECT_EQ(canvas.at(5, 0), shadow);
    EXPECT_EQ(canvas.at(9, 0), white); // bottom and right own their corners
    EXPECT_EQ(canvas.at(0, 9), white);
    EXPECT_EQ(canvas.at(1, 1), dark);
    EXPECT_EQ(canvas.at(8, 5), light);
    EXPECT_EQ(canvas.at(5, 5), RGB(1, 2, 3)); // the middle is left alone
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 8);
    RECT raised { 0, 0, 10, 10 };
    // BF_MIDDLE also fills the inside with the button face colour, replacing the RGB(1, 2, 3) that
    // the sunken edge left there.
    DrawEdge(canvas.dc(), &raised, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    EXPECT_EQ(canvas.at(0, 0), light);
    EXPECT_EQ(canvas.at(9, 9), dark);
    EXPECT_EQ(canvas.at(1, 1), white);
    EXPECT_EQ(canvas.at(5, 5), GetSysColor(COLOR_BTNFACE));
}
