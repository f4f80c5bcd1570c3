// What a dialog paints itself shows through the statics above it, modal or modeless: frames
// and etched lines leave their inside to the dialog, rectangles keep their own colour, and
// text statics take the brush their parent answers.
#include "platform/win/TemplateDialog.h"
#include "testing/gui/GuiSupport.h"

#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

using namespace gui_test;

namespace
{

constexpr int kFrame = 101, kRect = 102, kText = 103, kEtched = 104;
constexpr COLORREF kPainted = RGB(255, 0, 0);
constexpr COLORREF kAnswered = RGB(0, 128, 255);

// A dialog that paints a red band where its frame static lies and answers every static's
// colour message with a blue brush.
class CPaintingDlg : public CDialog
{
public:
    CPaintingDlg()
        : tmpl_("Painting", WS_POPUP | WS_CAPTION, 0, 0, 200, 100, "MS Sans Serif")
    {
        tmpl_.Add(0x82, "", kFrame, SS_BLACKFRAME, 10, 10, 100, 60);
        tmpl_.Add(0x82, "", kEtched, SS_ETCHEDHORZ, 20, 25, 80, 8);
        tmpl_.Add(0x82, "", kRect, SS_BLACKRECT, 120, 10, 30, 30);
        tmpl_.Add(0x82, "Text", kText, SS_LEFT, 120, 50, 70, 30);
        brush_.CreateSolidBrush(kAnswered);
    }
    const void* dialogTemplate() const { return tmpl_.data(); }
    int paints = 0;

protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        const CRect band = clientRectOf(this, kFrame);
        dc.FillSolidRect(&band, kPainted);
        ++paints;
    }
    afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return (HBRUSH)brush_.GetSafeHandle(); }
    DECLARE_MESSAGE_MAP()

private:
    platform::DialogTemplateBuilder tmpl_;
    CBrush brush_;
};
BEGIN_MESSAGE_MAP(CPaintingDlg, CDialog)
ON_WM_PAINT()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

COLORREF at(const QImage& shot, CPoint p)
{
    const QRgb c = shot.pixel(p.x, p.y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Grabs the shown dialog twice, with its children painted in between.
std::vector<QImage> shotsOf(CPaintingDlg& dlg)
{
    std::vector<QImage> shots;
    for (int i = 0; i < 2; ++i) {
        pump();
        shots.push_back(widget(&dlg)->grab().toImage());
    }
    return shots;
}

void expectDialogPaintingShows(CPaintingDlg& dlg, const std::vector<QImage>& shots, const char* how)
{
    ASSERT_EQ(shots.size(), 2u) << how;
    EXPECT_GT(dlg.paints, 0) << how;
    const CRect frame = clientRectOf(&dlg, kFrame);
    const CRect etched = clientRectOf(&dlg, kEtched);
    const CRect rect = clientRectOf(&dlg, kRect);
    const CRect text = clientRectOf(&dlg, kText);
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(testing::Message() << how << ", grab " << i);
        const QImage& s = shots[i];
        EXPECT_EQ(at(s, frame.CenterPoint()), kPainted);
        EXPECT_EQ(at(s, CPoint(frame.right - 3, frame.bottom - 3)), kPainted);
        EXPECT_EQ(at(s, CPoint(etched.right - 2, etched.bottom - 1)), kPainted); // beside the line
        EXPECT_EQ(at(s, frame.TopLeft()), RGB(0, 0, 0)); // the frame itself
        EXPECT_EQ(at(s, rect.CenterPoint()), RGB(0, 0, 0));
        EXPECT_EQ(at(s, CPoint(text.right - 2, text.bottom - 2)), kAnswered);
    }
}

TEST(DialogPaint, AModalDialogShowsWhatItPaintedUnderAFrameStatic)
{
    CPaintingDlg dlg;
    dlg.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(dlg.dialogTemplate()));
    std::vector<QImage> shots;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!dlg.m_hWnd || !dlg.IsWindowVisible())
            return;
        poll.stop();
        shots = shotsOf(dlg);
        expectDialogPaintingShows(dlg, shots, "modal");
        dlg.EndDialog(IDOK);
    });
    poll.start(5);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shots.size(), 2u);
}

TEST(DialogPaint, AModelessDialogShowsWhatItPaintedUnderAFrameStatic)
{
    CPaintingDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(dlg.dialogTemplate())));
    dlg.ShowWindow(SW_SHOW);
    ASSERT_TRUE(pumpUntil([&] { return dlg.paints > 0; }));
    expectDialogPaintingShows(dlg, shotsOf(dlg), "modeless");
    dlg.DestroyWindow();
}

} // namespace
