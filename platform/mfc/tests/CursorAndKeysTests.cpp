// Cursors made from planes, key states a test holds, and screen pixels for the pipette.
#include "platform/mfc/afx.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/mfctesting.h"
#include "testing/gui/GuiSupport.h"

#include <QBitmap>
#include <QCursor>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

// Checks cursors, key states and screen pixels, each in a test of its own that shares no state
// with the others. The cursor test builds a small cursor from two bit planes and compares the
// resulting Qt bitmap and mask for each combination of bits. The key test holds keys through
// scoped objects and reads them back with GetKeyState. The last test shows a window of a known
// colour and reads one of its pixels through the screen's device context.
TEST(Cursors, CreateCursorFromAndAndXorPlanes)
{
    // 4 rows of 20 pixels (rows padded to 32 bits of 16-bit words): each row one case.
    const int w = 20, h = 4, stride = 4;
    std::vector<unsigned char> andPlane(stride * h, 0), xorPlane(stride * h, 0);
    // Row 0: black (0, 0). Row 1: white (0, 1). Row 2: transparent (1, 0). Row 3: inverted (1, 1).
    for (int i = 0; i < stride; ++i) {
        xorPlane[1 * stride + i] = 0xFF;
        andPlane[2 * stride + i] = 0xFF;
        andPlane[3 * stride + i] = 0xFF;
        xorPlane[3 * stride + i] = 0xFF;
    }
    // The hot spot lies in the last column, 19, and so in the third byte of a row.
    HCURSOR cursor = CreateCursor(AfxGetInstanceHandle(), 19, 1, w, h, andPlane.data(), xorPlane.data());
    ASSERT_NE(cursor, nullptr);
    QCursor q = mfc_internal::qtCursor(cursor);
    EXPECT_EQ(q.hotSpot(), QPoint(19, 1));
    // A set bit of a QBitmap turns black in RGB32, so the checks below compare with black to read
    // single bits.
    QImage bitmap = q.bitmap().toImage().convertToFormat(QImage::Format_RGB32);
    QImage mask = q.mask().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(bitmap.size(), QSize(w, h));
    const bool black = true, white = false;
    struct Row {
        bool bitmapSet, maskSet;
    };
    // Qt's own coding: bitmap and mask set is black, mask alone is white, neither is transparent,
    // and bitmap alone inverts.
    const Row rows[] = { { black, true }, { white, true }, { white, false }, { black, false } };
    for (int y = 0; y < h; ++y) {
        // The columns 0, 9 and 19 fall into the first, second and third byte of a row, so a slip
        // in the byte order or stride shows.
        for (int x : { 0, 9, 19 }) {
            EXPECT_EQ(bitmap.pixel(x, y) == qRgb(0, 0, 0), rows[y].bitmapSet) << x << "," << y;
            EXPECT_EQ(mask.pixel(x, y) == qRgb(0, 0, 0), rows[y].maskSet) << x << "," << y;
        }
    }
    SetCursor(cursor);
    EXPECT_EQ(GetCursor(), cursor);
    EXPECT_TRUE(DestroyCursor(cursor));
    // A width of zero or a missing AND plane must give null and no cursor.
    EXPECT_EQ(CreateCursor(nullptr, 0, 0, 0, 16, andPlane.data(), xorPlane.data()), nullptr);
    EXPECT_EQ(CreateCursor(nullptr, 0, 0, 16, 16, nullptr, xorPlane.data()), nullptr);
}

TEST(Keys, HeldKeysAreReportedDown)
{
    auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    EXPECT_FALSE(down(VK_LSHIFT));
    {
        // The keys count as held while this object lives; the block's end releases them, as the
        // checks after it show.
        mfc_testing::HoldKeys keys { VK_LSHIFT };
        EXPECT_TRUE(down(VK_LSHIFT));
        EXPECT_TRUE(down(VK_SHIFT));
        EXPECT_FALSE(down(VK_RSHIFT));
        EXPECT_FALSE(down(VK_LCONTROL));
        mfc_testing::HoldKeys more { VK_CONTROL };
        // Holding the general VK_CONTROL also reports the left key, just as holding VK_LSHIFT
        // reported VK_SHIFT.
        EXPECT_TRUE(down(VK_LCONTROL));
        EXPECT_TRUE(down(VK_CONTROL));
    }
    EXPECT_FALSE(down(VK_SHIFT));
    EXPECT_FALSE(down(VK_CONTROL));
}

TEST(ScreenPixels, GetPixelOfTheScreenReadsWhatWindowsShow)
{
    mfc_testing::setUpGuiThread(); // as the program's first window does
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(40, 30, 60, 50);
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(10, 200, 30));
    window.setPalette(pal);
    window.show();
    gui_test::pumpUntil([&] { return window.isVisible(); });
    gui_test::pump();
    HDC screen = GetDC(nullptr);
    // The screen's device context uses screen coordinates, so the point is converted from the
    // window's own; (20, 20) lies well inside its 60 by 50 pixels.
    const QPoint inside = window.mapToGlobal(QPoint(20, 20));
    EXPECT_EQ(GetPixel(screen, inside.x(), inside.y()), RGB(10, 200, 30));
    ReleaseDC(nullptr, screen);
}
