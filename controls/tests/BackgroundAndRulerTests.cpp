// The disc-time ruler in both burners' units and the bitmap-background dialog: its layouts,
// its painting under the statics, and the move by a drag on the client area.
#include "controls/BitmapBgDialog.h"
#include "controls/DiscTimeRuler.h"
#include "controls/tests/resource.h"
#include "platform/mfc/internal/Skin_p.h"
#include "testing/gui/GuiSupport.h"

#include <QImage>
#include <gtest/gtest.h>

using gui_test::pump;

namespace
{

const COLORREF kRuler = RGB(7, 7, 9);

COLORREF pixel(CWnd* wnd, int x, int y)
{
    QImage* img = mfc_internal::clientSurface(wnd->m_hWnd);
    if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height())
        return CLR_INVALID;
    QRgb c = img->pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

void repaint(CWnd* wnd)
{
    wnd->Invalidate();
    wnd->UpdateWindow();
    pump(2);
}

bool columnHas(CWnd* w, int x, int top, int bottom, COLORREF c)
{
    for (int y = top; y < bottom; ++y)
        if (pixel(w, x, y) == c)
            return true;
    return false;
}

class TestDialog : public CBitmapBgDialog
{
public:
    TestDialog()
        : CBitmapBgDialog(IDD_BACKGROUND)
    {
    }
    using CBitmapBgDialog::SetBackground;
    using CBitmapBgDialog::SetEasyMove;
    std::vector<MSG> seen;
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        if (message == WM_NCLBUTTONDOWN)
            seen.push_back(MSG { m_hWnd, message, w, l, 0, { 0, 0 } });
        return CBitmapBgDialog::WindowProc(message, w, l);
    }
    void OnOK() override { }
    void OnCancel() override { }
};

class BackgroundDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dlg.Create(IDD_BACKGROUND));
        dlg.ShowWindow(SW_SHOW);
        pump();
    }
    void TearDown() override
    {
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
    }
    // The ruler at `width` pixels over a white background.
    void placeRuler(CDiscTimeRuler& ruler, int width)
    {
        ASSERT_TRUE(ruler.SubclassDlgItem(IDC_RULER, &dlg));
        ruler.MoveWindow(0, 0, width, 40, FALSE);
        CClientDC dc(&ruler);
        dc.FillSolidRect(0, 0, width, 40, RGB(255, 255, 255));
    }
    TestDialog dlg;
};

HBITMAP solidBitmap(int w, int h, COLORREF c)
{
    CClientDC screen(nullptr);
    CBitmap b;
    b.CreateCompatibleBitmap(&screen, w, h);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&b);
    dc.FillSolidRect(0, 0, w, h, c);
    dc.SelectObject(old);
    return static_cast<HBITMAP>(b.Detach());
}

} // namespace

TEST_F(BackgroundDialog, RulerAt400Pixels)
{
    CDiscTimeRuler ruler;
    placeRuler(ruler, 400);
    ruler.SetValue(3600); // one hour in seconds
    EXPECT_EQ(ruler.GetFilledWidth(), 240);
    CDiscTimeRuler audio(CDiscTimeRuler::kFrames);
    EXPECT_EQ(audio.kFrames.divisor, 9000);
    repaint(&ruler);
    const int base = 37;
    // 50 ticks, 0 to 98 minutes: short ones 8 high, long ones 15 high every 80 pixels.
    EXPECT_EQ(pixel(&ruler, 392, base - 1), kRuler);
    EXPECT_EQ(pixel(&ruler, 392, base - 7), kRuler);
    EXPECT_NE(pixel(&ruler, 392, base - 8), kRuler);
    EXPECT_EQ(pixel(&ruler, 320, base - 14), kRuler);
    EXPECT_NE(pixel(&ruler, 396, base - 1), kRuler);
    EXPECT_EQ(pixel(&ruler, 399, base), kRuler);
    // 74 minutes in yellow at 296, 80 minutes in red at 320.
    EXPECT_TRUE(columnHas(&ruler, 296, 0, base, RGB(255, 255, 0)));
    EXPECT_TRUE(columnHas(&ruler, 320, 0, base, RGB(255, 0, 0)));
    // The fill: the ramp's first colour at the left, nothing past 240 but its shadow.
    EXPECT_EQ(pixel(&ruler, 3, 8), RGB(0x02, 0x18, 0xF5));
    EXPECT_EQ(pixel(&ruler, 240, 8), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(pixel(&ruler, 242, 8), ::GetSysColor(COLOR_BTNFACE)); // its own background
    // The "0 min" label over the bar is written in white (light pixels inside the bar).
    bool light = false;
    for (int x = 1; x < 24; ++x)
        for (int y = 4; y < base - 16; ++y) {
            const COLORREF c = pixel(&ruler, x, y);
            light = light || (GetRValue(c) > 150 && GetGValue(c) > 150 && GetBValue(c) > 150);
        }
    EXPECT_TRUE(light);
    // A shorter list: the bar shrinks with nothing but the ruler repainted.
    ruler.SetValue(600);
    repaint(&ruler);
    EXPECT_EQ(pixel(&ruler, 200, 8), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(pixel(&ruler, 3, 8), RGB(0x02, 0x18, 0xF5));
    ruler.UnsubclassWindow();

    // The audio-CD burner counts frames: 270000 of them are the same hour.
    placeRuler(audio, 400);
    audio.SetValue(270000);
    EXPECT_EQ(audio.GetFilledWidth(), 240);
    repaint(&audio);
    EXPECT_EQ(pixel(&audio, 2, 8), RGB(0x32, 0x00, 0xFE));
    audio.UnsubclassWindow();
}

TEST_F(BackgroundDialog, RulerAt101PixelsAndSmallValues)
{
    CDiscTimeRuler ruler;
    placeRuler(ruler, 101);
    ruler.SetValue(2 * 60); // one tick: 3 pixels, not enough for a bar
    EXPECT_EQ(ruler.GetFilledWidth(), 3);
    ruler.SetValue(60);
    EXPECT_EQ(ruler.GetFilledWidth(), 1);
    repaint(&ruler);
    const int base = 37;
    // 34 ticks of 3 pixels: the last at 99; the label for 60 minutes at 90 is the last one.
    EXPECT_EQ(pixel(&ruler, 99, base - 1), kRuler);
    EXPECT_EQ(pixel(&ruler, 90, base - 14), kRuler);
    EXPECT_NE(pixel(&ruler, 96, base - 14), kRuler);
    for (int x = 0; x < 101; ++x) {
        EXPECT_FALSE(columnHas(&ruler, x, 0, base, RGB(255, 255, 0))) << x;
        EXPECT_NE(pixel(&ruler, x, 8), RGB(0x02, 0x18, 0xF5)) << x;
    }
    // A value past the scale fills to the right edge and never wraps.
    ruler.SetValue(1000000);
    repaint(&ruler);
    EXPECT_NE(pixel(&ruler, 98, 8), ::GetSysColor(COLOR_BTNFACE));
    ruler.UnsubclassWindow();
}

TEST(BitmapBgDialog, LayoutsOfTheBackground)
{
    using P = std::vector<CPoint>;
    EXPECT_EQ(CBitmapBgDialog::LayoutCopies(0, 25, 12, 10, 10),
        (P { { 0, 0 }, { 10, 0 }, { 20, 0 }, { 0, 10 }, { 10, 10 }, { 20, 10 } }));
    EXPECT_EQ(CBitmapBgDialog::LayoutCopies(1, 25, 12, 10, 10), (P { { 7, 1 } }));
    EXPECT_EQ(CBitmapBgDialog::LayoutCopies(1, 25, 12, 30, 15), (P { { -3, -2 } })); // rounded down
    EXPECT_EQ(CBitmapBgDialog::LayoutCopies(2, 25, 12, 10, 10), (P { { 0, 0 } }));
    EXPECT_EQ(CBitmapBgDialog::LayoutCopies(3, 25, 12, 10, 10), (P { { 0, 0 }, { 10, 0 }, { 20, 0 } }));
    EXPECT_EQ(CBitmapBgDialog::LayoutCopies(4, 25, 12, 10, 10), (P { { 0, 2 }, { 10, 2 }, { 20, 2 } }));
    EXPECT_EQ(CBitmapBgDialog::LayoutCopies(5, 25, 12, 10, 10), (P { { 0, 0 }, { 0, 10 } }));
    EXPECT_EQ(CBitmapBgDialog::LayoutCopies(6, 25, 12, 10, 10), (P { { 15, 0 }, { 15, 10 } }));
    EXPECT_EQ(CBitmapBgDialog::LayoutCopies(7, 25, 12, 10, 10), (P { { 0, 0 } }));
    EXPECT_EQ(CBitmapBgDialog::LayoutCopies(8, 25, 12, 10, 10), (P { { 15, 0 } }));
    EXPECT_EQ(CBitmapBgDialog::LayoutCopies(9, 25, 12, 10, 10), (P { { 7, 0 } }));
    EXPECT_EQ(CBitmapBgDialog::LayoutCopies(10, 25, 12, 10, 10), (P { { 0, 2 } }));
    EXPECT_EQ(CBitmapBgDialog::LayoutCopies(11, 25, 12, 10, 10), (P { { 15, 2 } }));
    EXPECT_EQ(CBitmapBgDialog::LayoutCopies(12, 25, 12, 10, 10), (P { { 7, 2 } }));
    EXPECT_TRUE(CBitmapBgDialog::LayoutCopies(13, 25, 12, 10, 10).empty());
}

TEST_F(BackgroundDialog, BackgroundPaintsThroughAMemoryImage)
{
    CClientDC screen(nullptr);
    CDC target;
    target.CreateCompatibleDC(&screen);
    CBitmap surface;
    surface.CreateCompatibleBitmap(&screen, 25, 12);
    CBitmap* old = target.SelectObject(&surface);
    target.SetBkColor(RGB(0, 0, 255));

    dlg.SetBackground(solidBitmap(10, 10, RGB(255, 0, 0)), CBitmapBgDialog::Centre);
    dlg.PaintBackground(&target, CRect(0, 0, 25, 12));
    EXPECT_EQ(target.GetPixel(7, 1), RGB(255, 0, 0));
    EXPECT_EQ(target.GetPixel(16, 10), RGB(255, 0, 0));
    EXPECT_EQ(target.GetPixel(6, 1), RGB(0, 0, 255));
    EXPECT_EQ(target.GetPixel(17, 1), RGB(0, 0, 255));
    EXPECT_EQ(target.GetPixel(7, 11), RGB(0, 0, 255));

    dlg.SetBackground(solidBitmap(10, 10, RGB(0, 255, 0)), CBitmapBgDialog::Tile);
    dlg.PaintBackground(&target, CRect(0, 0, 25, 12));
    for (CPoint p : { CPoint(0, 0), CPoint(24, 11), CPoint(10, 10), CPoint(20, 0) })
        EXPECT_EQ(target.GetPixel(p.x, p.y), RGB(0, 255, 0)) << p.x << "," << p.y;
    target.SelectObject(old);
}

TEST_F(BackgroundDialog, StaticsAreDrawnOverTheBackgroundPicture)
{
    CWnd* label = dlg.GetDlgItem(IDC_BG_LABEL);
    ASSERT_NE(label, nullptr);
    CRect place;
    label->GetWindowRect(&place);
    dlg.ScreenToClient(&place);
    // The static's right end, past its short text, as the screen shows it.
    auto besideText = [&] {
        // The static asks its colours when it paints; the second paint shows them.
        for (int i = 0; i < 2; ++i) {
            dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            pump(2);
        }
        const QImage shot = mfc_internal::widgetOfWindow(dlg.m_hWnd)->grab().toImage();
        const QColor c = shot.pixelColor(place.right - 3, place.CenterPoint().y);
        return RGB(c.red(), c.green(), c.blue());
    };
    EXPECT_EQ(besideText(), ::GetSysColor(COLOR_BTNFACE)); // a plain dialog: its face
    dlg.SetBackground(solidBitmap(10, 10, RGB(255, 0, 0)), CBitmapBgDialog::Tile);
    EXPECT_EQ(besideText(), RGB(255, 0, 0));
}

TEST_F(BackgroundDialog, EasyMoveHandsTheClickToTheWindowManager)
{
    dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
    pump();
    EXPECT_TRUE(dlg.seen.empty()); // a plain dialog does not move
    dlg.SetEasyMove(TRUE);
    dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
    pump();
    ASSERT_FALSE(dlg.seen.empty());
    EXPECT_EQ(dlg.seen[0].wParam, (WPARAM)HTCAPTION);
    EXPECT_EQ(dlg.seen[0].lParam, MAKELPARAM(30, 40));
}
