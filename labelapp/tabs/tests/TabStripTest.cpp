// The tabbed splitter and its strip: the layout after resizes, the hit rule of a click, the
// pixels of the tabs, measuring again after a tab is added, and the synchronous page message.
#include "labelapp/tabs/SplitterTabWnd.h"
#include "labelapp/tabs/WndTab.h"
#include "testing/gui/GuiSupport.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Stands for the editing view: records the pages it is sent.
class CPageRecorder : public CWnd
{
    DECLARE_DYNCREATE(CPageRecorder)
public:
    std::vector<int> pages;
    // Made by the splitter, gone with its window, as views are.
    void PostNcDestroy() override { delete this; }
    LRESULT OnSelectPage(WPARAM page, LPARAM)
    {
        pages.push_back((int)page);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CPageRecorder, CWnd)
BEGIN_MESSAGE_MAP(CPageRecorder, CWnd)
ON_MESSAGE(WM_SELECT_PAGE, OnSelectPage)
END_MESSAGE_MAP()

COLORREF pixel(CWnd* wnd, int x, int y)
{
    QImage* img = mfc_internal::clientSurface(wnd->m_hWnd);
    if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height())
        return CLR_INVALID;
    const QRgb c = img->pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

CRect rectInParent(CWnd* wnd)
{
    CRect r;
    wnd->GetWindowRect(&r);
    wnd->GetParent()->ScreenToClient(&r);
    return r;
}

class TabStrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent_.CreateEx(
            0, AfxRegisterWndClass(0), "tabs", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
        for (const char* label : { "Disk", "Front", "Inside", "Back" })
            splitter_.AddTab(RUNTIME_CLASS(CPageRecorder), label);
    }
    void TearDown() override
    {
        parent_.DestroyWindow();
        gui_test::pump();
    }
    void create(bool show = true)
    {
        if (show)
            parent_.ShowWindow(SW_SHOW);
        ASSERT_TRUE(splitter_.Create(&parent_, nullptr));
        gui_test::pump();
    }
    void paint()
    {
        strip()->Invalidate();
        strip()->UpdateWindow();
        gui_test::pump(2);
    }
    CwndTab* strip() { return splitter_.m_pTabWnd; }
    CPageRecorder* view() { return dynamic_cast<CPageRecorder*>(splitter_.GetPane(0, 0)); }
    void click(int x, int y = 5) { strip()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }

    CWnd parent_;
    CsplitterTabWnd splitter_;
};

TEST_F(TabStrip, OnlyTheFirstViewClassIsMadeAndTheStripKnowsItsSplitter)
{
    create();
    ASSERT_NE(view(), nullptr);
    ASSERT_NE(strip(), nullptr);
    EXPECT_EQ(strip()->m_pSplitter, &splitter_);
    EXPECT_EQ(splitter_.GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    int children = 0;
    for (CWnd* c = splitter_.GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        ++children;
    EXPECT_EQ(children, 2);
    EXPECT_TRUE(splitter_.IsWindowVisible());
    // No split cursor: the splitter leaves the cursor alone.
    EXPECT_FALSE(
        splitter_.SendMessage(WM_SETCURSOR, (WPARAM)splitter_.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
}

TEST_F(TabStrip, TheStripStays15PixelsHighAtTheBottomAfterResizes)
{
    create();
    for (CSize size : { CSize(400, 300), CSize(640, 480), CSize(123, 77), CSize(300, 15) }) {
        splitter_.MoveWindow(0, 0, size.cx, size.cy);
        EXPECT_EQ(rectInParent(strip()), CRect(0, size.cy - 15, size.cx, size.cy))
            << size.cx << "x" << size.cy;
        EXPECT_EQ(rectInParent(view()), CRect(0, 0, size.cx, size.cy - 15)) << size.cx << "x" << size.cy;
    }
    // A click on the splitter itself starts no drag and moves nothing.
    splitter_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 1));
    EXPECT_EQ(rectInParent(strip()), CRect(0, 0, 300, 15));
}

TEST_F(TabStrip, AClickBeforeTheFirstPaintSelectsNothing)
{
    create(false);
    ASSERT_EQ(strip()->m_tabWidths.GetSize(), 0);
    for (int x : { 0, 27, 60, 200 })
        click(x);
    EXPECT_TRUE(view()->pages.empty());
    EXPECT_EQ(splitter_.m_nCurTab, 0);
}

TEST_F(TabStrip, TheLowerEdgeOfEachTabTakesTheClick)
{
    create();
    paint();
    ASSERT_EQ(strip()->m_tabWidths.GetSize(), 4);
    // Widths are the labels in the strip's font plus 20 pixels on each side.
    {
        CClientDC dc(strip());
        CFont* old = dc.SelectObject(strip()->m_pFont);
        const char* labels[] = { "Disk", "Front", "Inside", "Back" };
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ((int)strip()->m_tabWidths[i], dc.GetTextExtent(labels[i]).cx + 40) << labels[i];
        dc.SelectObject(old);
    }
    auto w = [&](int i) { return (int)strip()->m_tabWidths[i]; };
    const int S = 7;
    // Lower-left corners.
    const int a0 = 20 + S, a1 = a0 + w(0) + S, a3 = a1 + w(1) + S + w(2) + S;
    struct Case {
        int x;
        int tab; // -1: nothing
        const char* what;
    };
    const Case cases[] = {
        { a0 - 2, -1, "slanted side of the first tab" },
        { a0 - 1, 0, "one pixel left of the first corner" },
        { a0 + w(0) + 1, 0, "next tab's slanted side, one pixel past the edge: the tab to its left" },
        { a0 + w(0) + 2, -1, "next tab's slanted side, further right" },
        { a1 - 2, -1, "next tab's slanted side, two pixels before its corner" },
        { a1 - 1, 1, "one pixel left of the second corner" },
        { a1 + w(1) / 2, 1, "middle of the second tab" },
        { a3 + w(3) + 1, 3, "right end of the last tab" },
        { a3 + w(3) + 2, -1, "right of the last tab" },
        { a3 + w(3) + 100, -1, "far right" },
    };
    for (const Case& c : cases) {
        view()->pages.clear();
        click(c.x);
        if (c.tab < 0) {
            EXPECT_TRUE(view()->pages.empty()) << c.what;
        } else {
            EXPECT_EQ(view()->pages, std::vector<int> { c.tab }) << c.what;
            EXPECT_EQ(splitter_.m_nCurTab, c.tab) << c.what;
        }
    }
}

TEST_F(TabStrip, SelectingSendsThePageBeforeItReturnsAndRepaintsTheStrip)
{
    create();
    paint();
    ASSERT_FALSE(strip()->GetUpdateRect(nullptr));
    splitter_.SelectTab(2);
    EXPECT_EQ(view()->pages, std::vector<int> { 2 });
    EXPECT_TRUE(strip()->GetUpdateRect(nullptr));
    // The same tab again sends the message again; the index is the caller's.
    splitter_.SelectTab(2);
    splitter_.SelectTab(9);
    EXPECT_EQ(view()->pages, (std::vector<int> { 2, 2, 9 }));
    // A selection past the tabs draws no selected tab and does not fail.
    paint();
    EXPECT_EQ(splitter_.m_nCurTab, 9);
}

TEST_F(TabStrip, TheSelectedTabIsAFilledTrapezoidAndTheOthersOutlines)
{
    create();
    splitter_.SelectTab(1);
    paint();
    auto w = [&](int i) { return (int)strip()->m_tabWidths[i]; };
    const int S = 7, B = 14;
    const int x0 = 20, x1 = x0 + S + w(0), x3 = x1 + S + w(1) + S + w(2);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE), window = ::GetSysColor(COLOR_WINDOW);
    ASSERT_NE(face, window);
    const COLORREF black = RGB(0, 0, 0);
    // Inside the lower left of each tab, left of its label.
    EXPECT_EQ(pixel(strip(), x0 + S + 2, B - 1), face);
    EXPECT_EQ(pixel(strip(), x1 + S + 2, B - 1), window);
    EXPECT_EQ(pixel(strip(), x1 + S + w(1) / 2, 0), window) << "top of the selected tab";
    // Lower edges.
    EXPECT_EQ(pixel(strip(), x0 + S + 3, B), black);
    EXPECT_EQ(pixel(strip(), x1 + S + 3, B), black);
    EXPECT_EQ(pixel(strip(), x3 + S + 3, B), black);
    // The first tab's upper-left corner, and the last tab's right side two pixels below the top
    // (a line leaves out its end point).
    EXPECT_EQ(pixel(strip(), x0, 0), black);
    EXPECT_EQ(pixel(strip(), x3 + S + w(3) + 6, 2), black);
    // Outside the tabs: the button face.
    EXPECT_EQ(pixel(strip(), x0 - 5, B - 1), face);
    EXPECT_EQ(pixel(strip(), x3 + 2 * S + w(3) + 5, 3), face);
    // The label of the selected tab is drawn: some dark pixel in its box.
    bool ink = false;
    for (int x = x1 + S + 20; x < x1 + S + w(1) - 20; ++x)
        for (int y = 1; y < B; ++y)
            ink = ink || pixel(strip(), x, y) == black;
    EXPECT_TRUE(ink);
}

TEST_F(TabStrip, ATabAddedAfterCreationIsMeasuredAtTheNextPaint)
{
    create();
    paint();
    ASSERT_EQ(strip()->m_tabWidths.GetSize(), 4);
    EXPECT_EQ(splitter_.AddTab(RUNTIME_CLASS(CPageRecorder), "Booklet"), 5);
    EXPECT_EQ(strip()->m_bWidthsDirty, 1);
    paint();
    ASSERT_EQ(strip()->m_tabWidths.GetSize(), 5);
    CClientDC dc(strip());
    CFont* old = dc.SelectObject(strip()->m_pFont);
    EXPECT_EQ((int)strip()->m_tabWidths[4], dc.GetTextExtent("Booklet").cx + 40);
    dc.SelectObject(old);
    // The new tab takes clicks.
    int right = 20;
    for (int i = 0; i < 4; ++i)
        right += 7 + (int)strip()->m_tabWidths[i];
    click(right + 7 + 5);
    EXPECT_EQ(view()->pages, std::vector<int> { 4 });
    // Only one view ever: the new tab's class makes no window.
    int children = 0;
    for (CWnd* c = splitter_.GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        ++children;
    EXPECT_EQ(children, 2);
}

} // namespace
