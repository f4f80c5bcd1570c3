// The S/VCD burner's own components: the label control and the drawn progress control.
#include "controls/BitmapBgDialog.h"
#include "platform/mfc/internal/Skin_p.h"
#include "testing/gui/GuiSupport.h"
#include "videocd/controls/DrawnProgressCtrl.h"
#include "videocd/controls/LabelCtrl.h"
#include "videocd/controls/tests/resource.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using gui_test::pump;

namespace
{

// Reads one pixel of the window's client surface. Without a surface or outside it the answer is
// CLR_INVALID, which equals no RGB() value, so a comparison with an expected colour fails instead
// of passing by chance.
COLORREF pixel(CWnd* wnd, int x, int y)
{
    QImage* img = mfc_internal::clientSurface(wnd->m_hWnd);
    if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height())
        return CLR_INVALID;
    QRgb c = img->pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Needed after a brush, base position or style change, none of which invalidates the progress
// control itself.
void repaint(CWnd* wnd)
{
    wnd->Invalidate();
    wnd->UpdateWindow();
    pump(2);
}

class TestDialog : public CBitmapBgDialog
{
public:
    TestDialog()
        : CBitmapBgDialog(IDD_VCD_COMPONENTS)
    {
    }
    // Both are emptied so that Enter or Escape cannot close the dialog in the middle of a test.
    void OnOK() override { }
    void OnCancel() override { }
};

// Gives each test a fresh dialog. The tests put a local control object on one of its items and
// unsubclass it before they end, so the object lets go of the window before it is destroyed and
// TearDown destroys the dialog with its plain controls.
class VcdControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dlg.Create(IDD_VCD_COMPONENTS));
        dlg.ShowWindow(SW_SHOW);
        pump();
    }
    void TearDown() override
    {
        // Create may have failed in SetUp, and TearDown still runs then.
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
    }
    TestDialog dlg;
};

// Reaches the protected flash state of the label. It starts no timer: the tests send WM_TIMER
// themselves, which keeps the ticks exact.
class CFlashingLabel : public CLabelCtrl
{
public:
    void flash(int mode, const char* text)
    {
        flashMode_ = mode;
        flashText_ = text;
    }
    void setBrushes(COLORREF normal, COLORREF flashing)
    {
        // The constructor has already made this brush, and a new one can be created only in an
        // empty CBrush.
        bkBrush_.DeleteObject();
        bkBrush_.CreateSolidBrush(normal);
        flashBkBrush_.DeleteObject();
        flashBkBrush_.CreateSolidBrush(flashing);
    }
};

} // namespace

TEST_F(VcdControls, LabelColoursTextAndFlashing)
{
    CFlashingLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(IDC_LABEL, &dlg));
    CDC* dc = CDC::FromHandle(::GetDC(label.m_hWnd));
    // Sent to the dialog, as a static control does when it paints; the dialog reflects it to the
    // label, whose CtlColor sets up this context.
    HBRUSH brush = (HBRUSH)dlg.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc->m_hDC, (LPARAM)label.m_hWnd);
    EXPECT_NE(brush, nullptr);
    EXPECT_EQ(dc->GetTextColor(), ::GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(dc->GetBkMode(), TRANSPARENT);
    ::ReleaseDC(label.m_hWnd, dc->m_hDC);

    CString text;
    label.SetText("Writing track 1").SetText("Writing track 2");
    label.GetWindowText(text);
    EXPECT_STREQ(text, "Writing track 2");

    // Text flashing: empty on the first tick, the flash text on the second.
    label.flash(CLabelCtrl::FlashText, "Insert a disc");
    label.SendMessage(WM_TIMER, 7);
    label.GetWindowText(text);
    EXPECT_STREQ(text, "");
    label.SendMessage(WM_TIMER, 7);
    label.GetWindowText(text);
    EXPECT_STREQ(text, "Insert a disc");

    // Background flashing alternates the brushes.
    label.flash(CLabelCtrl::FlashBackground, "");
    label.setBrushes(RGB(0, 255, 0), RGB(255, 0, 0));
    dc = CDC::FromHandle(::GetDC(label.m_hWnd));
    // The two text ticks above left the phase false again, so this is the flashing brush and the
    // tick below brings the normal one.
    HBRUSH first = (HBRUSH)dlg.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc->m_hDC, (LPARAM)label.m_hWnd);
    label.SendMessage(WM_TIMER, 7);
    HBRUSH second = (HBRUSH)dlg.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc->m_hDC, (LPARAM)label.m_hWnd);
    EXPECT_NE(first, second);
    ::ReleaseDC(label.m_hWnd, dc->m_hDC);
    label.UnsubclassWindow();
}

TEST_F(VcdControls, LabelClicksOpenNothingUnlessItIsALink)
{
    std::vector<mfc_testing::ShellCall> calls;
    mfc_testing::recordShellCalls(&calls);
    CLabelCtrl label;
    ASSERT_TRUE(label.SubclassDlgItem(IDC_LINKLABEL, &dlg));
    QTest::mouseClick(gui_test::widget(&label), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    pump();
    EXPECT_TRUE(calls.empty());
    label.MakeLink(TRUE);
    QTest::mouseClick(gui_test::widget(&label), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    pump();
    // Recording ends before the next assertion, which leaves the test on failure and would
    // otherwise leave the recorder pointing at a dead local vector.
    mfc_testing::recordShellCalls(nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, "http://example.invalid/");
    label.UnsubclassWindow();
}

TEST_F(VcdControls, DrawnProgressMessagesAndBar)
{
    CDrawnProgressCtrl bar;
    ASSERT_TRUE(bar.SubclassDlgItem(IDC_DRAWN, &dlg));
    bar.MoveWindow(0, 0, 100, 30, FALSE); // rows 0 to 3 stay clear of the caption
    EXPECT_EQ((COLORREF)bar.SendMessage(PBM_SETBARCOLOR, 0, RGB(1, 2, 3)), CLR_DEFAULT);
    EXPECT_EQ(bar.GetBarColor(0), RGB(1, 2, 3));
    EXPECT_EQ(bar.GetBarColor(1), RGB(1, 2, 3));
    bar.SendMessage(PBM_SETBARCOLOR, RGB(9, 9, 9), RGB(1, 2, 3));
    EXPECT_EQ(bar.GetBarColor(1), RGB(9, 9, 9));
    EXPECT_EQ((COLORREF)bar.SendMessage(CCM_SETBKCOLOR, 0, RGB(255, 255, 255)), CLR_DEFAULT);
    bar.SendMessage(PBM_SETSTEP, 5);
    EXPECT_EQ(bar.GetStep(), 5);

    bar.SetRange32(0, 100);
    // Each call answers with the position before it: 0, then 40, then 50 after the offset of 10.
    // The step of 5 set above then leads to 55.
    EXPECT_EQ(bar.SetPos(40), 0);
    EXPECT_EQ(bar.OffsetPos(10), 40);
    EXPECT_EQ(bar.StepIt(), 50);
    EXPECT_EQ(bar.GetPos(), 55);
    bar.SetPos(50);
    // Made with new because the control deletes it, here when SetBarBrush(nullptr) replaces it
    // further down.
    bar.SetBarBrush(new CBrush(RGB(255, 0, 0)));
    repaint(&bar);
    // Position 50 of 100 over 100 pixels fills columns 0 to 49. The position stays at 50 for the
    // checks that follow.
    EXPECT_EQ(pixel(&bar, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(pixel(&bar, 49, 1), RGB(255, 0, 0));
    EXPECT_EQ(pixel(&bar, 51, 1), RGB(255, 255, 255));

    // Growing from the right; then from a base position.
    bar.ModifyStyle(0, CDrawnProgressCtrl::PBS_REVERSE);
    repaint(&bar);
    // Mirrored, the same bar covers columns 50 to 99.
    EXPECT_EQ(pixel(&bar, 99, 1), RGB(255, 0, 0));
    EXPECT_EQ(pixel(&bar, 49, 1), RGB(255, 255, 255));
    bar.ModifyStyle(CDrawnProgressCtrl::PBS_REVERSE, CDrawnProgressCtrl::PBS_FROM_BASE);
    bar.SetBasePosition(20);
    repaint(&bar);
    // Base 20 maps to pixel 20, so the bar now covers columns 20 to 49.
    EXPECT_EQ(pixel(&bar, 19, 1), RGB(255, 255, 255));
    EXPECT_EQ(pixel(&bar, 20, 1), RGB(255, 0, 0));

    // The ramp between the two colours when there is no brush.
    bar.ModifyStyle(CDrawnProgressCtrl::PBS_FROM_BASE, 0);
    bar.SetBarBrush(nullptr);
    bar.SendMessage(PBM_SETBARCOLOR, RGB(0, 0, 200), RGB(200, 0, 0));
    repaint(&bar);
    EXPECT_EQ(pixel(&bar, 0, 1), RGB(200, 0, 0));
    // The ramp runs over the full length, so column 40 is step 40 of 99: red 200 - 80 = 120 and
    // blue 80. Had it run over the bar alone, step 40 of 49 would give more blue than red.
    const COLORREF mid = pixel(&bar, 40, 1);
    EXPECT_GT(GetBValue(mid), 0);
    EXPECT_GT(GetRValue(mid), GetBValue(mid));
    bar.UnsubclassWindow();
}
