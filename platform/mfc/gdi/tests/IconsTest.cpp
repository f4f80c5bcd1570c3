// Icons and cursors: loading from file bytes, icon information, drawing, DrawState.
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/tests/GdiTestUtil.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

using gdi_test::Canvas;

namespace
{

const COLORREF kBack = RGB(0, 128, 0);

std::string fixture(const char* name)
{
    return testing_support::TempDir::read(
        testing_support::sourcePath(std::string("platform/mfc/gdi/tests/fixtures/") + name));
}

// Returns the width of the icon's colour bitmap, or -1 on failure, which matches no expected
// width. GetIconInfo hands out new bitmaps that the caller owns, so both are deleted here.
int iconWidth(HICON icon)
{
    ICONINFO ii {};
    if (!GetIconInfo(icon, &ii))
        return -1;
    BITMAP bm {};
    GetObject(ii.hbmColor, sizeof(bm), &bm);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return bm.bmWidth;
}

} // namespace

TEST(Icons, PicksTheClosestImageOfAnIcoFile)
{
    std::string ico = fixture("two-sizes.ico");
    struct Case {
        int cx, cy, width;
        QRgb centre;
    };
    const Case cases[] = {
        { 16, 16, 16, qRgb(255, 0, 0) },
        { 32, 32, 32, qRgb(0, 0, 255) },
        { 0, 0, 32, qRgb(0, 0, 255) }, // the resource's own size: the 32 x 32 image
        { 24, 24, 24, qRgb(255, 0, 0) }, // closest is 16 (or 32): scaled to 24
        { 48, 48, 48, qRgb(0, 0, 255) },
    };
    for (const Case& c : cases) {
        HICON icon = mfc_internal::iconFromIco(ico.data(), ico.size(), c.cx, c.cy);
        ASSERT_TRUE(icon) << c.cx;
        EXPECT_EQ(iconWidth(icon), c.width) << c.cx;
        QImage img = mfc_internal::imageFromIcon(icon);
        // A request for 24 lies 8 away from both stored sizes, so the centre colour is left
        // unchecked there; only the scaled width and the transparent corner count.
        if (c.cx != 24) {
            EXPECT_EQ(img.pixel(c.width / 2, c.width / 2), c.centre | 0xFF000000u) << c.cx;
        }
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << c.cx; // the transparent border
        DestroyIcon(icon);
    }
}

TEST(Icons, HotSpotIsHalfTheSizeForIconsAndFromTheFileForCursors)
{
    std::string ico = fixture("two-sizes.ico");
    HICON icon = mfc_internal::iconFromIco(ico.data(), ico.size(), 32, 32);
    ICONINFO ii {};
    ASSERT_TRUE(GetIconInfo(icon, &ii));
    EXPECT_TRUE(ii.fIcon);
    // An icon has no hot spot of its own and reports its centre: 32 / 2 = 16.
    EXPECT_EQ(ii.xHotspot, 16u);
    EXPECT_EQ(ii.yHotspot, 16u);
    BITMAP mask {};
    GetObject(ii.hbmMask, sizeof(mask), &mask);
    // The mask is a one-bit plane, whatever the depth of the colour bitmap.
    EXPECT_EQ(mask.bmBitsPixel, 1);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    DestroyIcon(icon);

    std::string cur = fixture("cursor.cur");
    HICON cursor = mfc_internal::cursorFromCur(cur.data(), cur.size(), 0, 0);
    ASSERT_TRUE(cursor);
    // Starting at -1 shows that both values were really written, since a hot spot is not negative
    // here.
    int hx = -1, hy = -1;
    mfc_internal::imageFromIcon(cursor, &hx, &hy);
    EXPECT_EQ(hx, 3);
    EXPECT_EQ(hy, 5);
    DestroyIcon(cursor);
}

TEST(Icons, DrawingLeavesTransparentPixelsUntouched)
{
    std::string ico = fixture("two-sizes.ico");
    HICON icon = mfc_internal::iconFromIco(ico.data(), ico.size(), 16, 16);
    Canvas canvas(40, 40, kBack);
    // With a zero size and no DI_DEFAULTSIZE the icon is drawn at its own 16 x 16. Its transparent
    // border is 2 pixels wide, so the ink starts at 4 + 2 = 6 and is 16 - 4 = 12 pixels across.
    DrawIconEx(canvas.dc(), 4, 4, icon, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(canvas.at(4, 4), kBack);
    EXPECT_EQ(canvas.at(5, 5), kBack);
    EXPECT_EQ(canvas.at(6, 6), RGB(255, 0, 0));
    EXPECT_EQ(canvas.inkBox(kBack), QRect(6, 6, 12, 12));
    // DrawIcon always draws at the default icon size, 32 x 32.
    Canvas big(40, 40, kBack);
    DrawIcon(big.dc(), 0, 0, icon);
    // Stretching 16 to 32 doubles the border to 4 pixels and leaves 32 - 8 = 24 pixels of ink.
    EXPECT_EQ(big.inkBox(kBack), QRect(4, 4, 24, 24));
    DestroyIcon(icon);
}

TEST(Icons, IconFromItsOwnBitmapsRoundTrips)
{
    // What a grey copy of a button icon does: read the planes, build a new icon.
    std::string ico = fixture("two-sizes.ico");
    HICON icon = mfc_internal::iconFromIco(ico.data(), ico.size(), 16, 16);
    ICONINFO ii {};
    ASSERT_TRUE(GetIconInfo(icon, &ii));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ii.hbmColor);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (GetPixel(dc, x, y) != RGB(0, 0, 0))
                SetPixel(dc, x, y, RGB(76, 76, 76));
    // The colour bitmap is taken out of the DC before the DC goes away and before the bitmap is
    // used to build the icon.
    SelectObject(dc, old);
    DeleteDC(dc);
    // The fields are the icon flag, the two hot spot coordinates, the mask and the colour bitmap.
    // The hot spot can stay 0 because it is ignored for icons.
    ICONINFO made { TRUE, 0, 0, ii.hbmMask, ii.hbmColor };
    HICON grey = CreateIconIndirect(&made);
    ASSERT_TRUE(grey);
    // CreateIconIndirect copies both bitmaps, so they are deleted before the new icon is drawn;
    // the drawing below then depends on those copies alone.
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    Canvas canvas(16, 16, kBack);
    DrawIconEx(canvas.dc(), 0, 0, grey, 16, 16, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(canvas.at(0, 0), kBack);
    EXPECT_EQ(canvas.at(8, 8), RGB(76, 76, 76));
    DestroyIcon(grey);
    DestroyIcon(icon);
}

TEST(Icons, DisabledStateIsEmbossed)
{
    // A 6 x 6 bitmap, white with a 2 x 2 black square at (2, 2).
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 6, 6);
    ReleaseDC(nullptr, screen);
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        PatBlt(dc, 0, 0, 6, 6, WHITENESS);
        PatBlt(dc, 2, 2, 2, 2, BLACKNESS);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    Canvas canvas(10, 10, RGB(192, 192, 192));
    // Width and height 0 mean the bitmap's own size. Drawn at (1, 1), the black square covers 3 to
    // 4 in both directions and its highlight 4 to 5. The shadow wins where they overlap at (4, 4),
    // and together they span 3 x 3 pixels. The bitmap itself reaches to (6, 6), which shows that
    // its white is skipped.
    ASSERT_TRUE(
        DrawState(canvas.dc(), nullptr, nullptr, LPARAM(bmp), 0, 1, 1, 0, 0, DST_BITMAP | DSS_DISABLED));
    // Shadow where the ink is, highlight one pixel down and right; white stays unpainted.
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    EXPECT_EQ(canvas.at(3, 3), shadow);
    EXPECT_EQ(canvas.at(4, 4), shadow);
    EXPECT_EQ(canvas.at(5, 5), light);
    EXPECT_EQ(canvas.at(5, 4), light);
    EXPECT_EQ(canvas.at(1, 1), RGB(192, 192, 192));
    EXPECT_EQ(canvas.at(6, 6), RGB(192, 192, 192));
    EXPECT_EQ(canvas.inkBox(RGB(192, 192, 192)), QRect(3, 3, 3, 3));

    // The normal state is a plain copy.
    Canvas plain(10, 10, RGB(192, 192, 192));
    DrawState(plain.dc(), nullptr, nullptr, LPARAM(bmp), 0, 1, 1, 0, 0, DST_BITMAP);
    // Here the white pixels are copied as well, unlike in the disabled state.
    EXPECT_EQ(plain.at(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(plain.at(3, 3), RGB(0, 0, 0));
    DeleteObject(bmp);
}

TEST(Icons, DamagedIconBytesAreRefused)
{
    std::string ico = fixture("two-sizes.ico");
    // Five bytes are fewer than the 6-byte file header.
    EXPECT_EQ(mfc_internal::iconFromIco(ico.data(), 5, 0, 0), nullptr);
    // The header and two 16-byte entries take 6 + 32 = 38 bytes, so 40 bytes hold the full
    // directory but only 2 bytes after it.
    EXPECT_EQ(mfc_internal::iconFromIco(ico.data(), 40, 0, 0), nullptr); // directory, no images
    std::string wrongType = ico;
    // Byte 2 is the low byte of the type field, where 1 means icon and 2 cursor; 7 is neither.
    wrongType[2] = 7;
    EXPECT_EQ(mfc_internal::iconFromIco(wrongType.data(), wrongType.size(), 0, 0), nullptr);
    std::string pastEnd = ico;
    // An entry keeps its image offset at byte 12, after the 6-byte header. Setting the two low
    // bytes to 0xFF makes the offset at least 65535; the second entry lies 16 bytes further on.
    // Both must be spoiled, or the other image would still be usable.
    pastEnd[6 + 12] = char(0xFF); // first image's offset beyond the file
    pastEnd[6 + 13] = char(0xFF);
    pastEnd[6 + 16 + 12] = char(0xFF);
    pastEnd[6 + 16 + 13] = char(0xFF);
    EXPECT_EQ(mfc_internal::iconFromIco(pastEnd.data(), pastEnd.size(), 0, 0), nullptr);
    std::string shortImage = ico.substr(0, ico.size() - 500); // the 32 x 32 image cut short
    HICON icon = mfc_internal::iconFromIco(shortImage.data(), shortImage.size(), 32, 32);
    ASSERT_TRUE(icon); // the 16 x 16 image, scaled
    // The requested size holds even though the fallback image is smaller, and the red centre
    // proves which image was used.
    EXPECT_EQ(iconWidth(icon), 32);
    EXPECT_EQ(mfc_internal::imageFromIcon(icon).pixel(16, 16), qRgb(255, 0, 0));
    DestroyIcon(icon);
}
