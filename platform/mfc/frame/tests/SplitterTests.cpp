// The static splitter as a frame's client: panes made with the creation context, pane ids and
// access, the layout from ideal sizes, bar gaps and borders, and refused creations.
#include "platform/mfc/afx.h"
#include "resource.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

class CSplitDoc : public CDocument
{
    DECLARE_DYNCREATE(CSplitDoc)
};
IMPLEMENT_DYNCREATE(CSplitDoc, CDocument)

class CSplitView : public CView
{
    DECLARE_DYNCREATE(CSplitView)
public:
    void OnDraw(CDC*) override { }
};
IMPLEMENT_DYNCREATE(CSplitView, CView)

// A plain window pane; it goes with its window.
class CSplitStrip : public CWnd
{
    DECLARE_DYNCREATE(CSplitStrip)
public:
    void PostNcDestroy() override { delete this; }
};
IMPLEMENT_DYNCREATE(CSplitStrip, CWnd)

class CSplitFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CSplitFrame)
public:
    CSplitterWnd m_wndSplitter;
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override
    {
        if (!m_wndSplitter.CreateStatic(this, 2, 1))
            return FALSE;
        if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CSplitView), CSize(300, 200), context)
            || !m_wndSplitter.CreateView(1, 0, RUNTIME_CLASS(CSplitStrip), CSize(300, 20), context))
            return FALSE;
        SetActiveView(static_cast<CView*>(m_wndSplitter.GetPane(0, 0)));
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(CSplitFrame, CFrameWnd)

namespace
{

class Splitter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app.m_pszAppName = "SplitterTest";
        tmpl = new CSingleDocTemplate(
            IDR_FRAME, RUNTIME_CLASS(CSplitDoc), RUNTIME_CLASS(CSplitFrame), RUNTIME_CLASS(CSplitView));
        app.AddDocTemplate(tmpl);
        app.OnFileNew();
        ASSERT_TRUE(frame());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (CWnd* f = app.m_pMainWnd)
            f->DestroyWindow();
        QCoreApplication::processEvents();
    }
    CSplitFrame* frame() { return static_cast<CSplitFrame*>(app.m_pMainWnd); }
    CSplitterWnd& splitter() { return frame()->m_wndSplitter; }
    static CRect placeOf(CWnd* pane)
    {
        CRect r;
        pane->GetWindowRect(&r);
        pane->GetParent()->ScreenToClient(&r);
        return r;
    }

    CWinApp app;
    CSingleDocTemplate* tmpl = nullptr;
};

TEST_F(Splitter, PanesAreMadeWithTheContextAndFoundByRowAndColumn)
{
    CSplitterWnd& s = splitter();
    EXPECT_EQ(s.GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(s.GetRowCount(), 2);
    EXPECT_EQ(s.GetColumnCount(), 1);
    auto* view = dynamic_cast<CSplitView*>(s.GetPane(0, 0));
    ASSERT_TRUE(view);
    ASSERT_TRUE(dynamic_cast<CSplitStrip*>(s.GetPane(1, 0)));
    EXPECT_EQ(s.GetPane(1, 0)->GetDlgCtrlID(), AFX_IDW_PANE_FIRST + 16);
    EXPECT_EQ(s.IdFromRowCol(1, 2), AFX_IDW_PANE_FIRST + 18);
    EXPECT_EQ(s.GetPane(2, 0), nullptr);
    EXPECT_EQ(s.GetPane(0, 1), nullptr);
    EXPECT_EQ(s.GetPane(-1, 0), nullptr);
    int row = -1, col = -1;
    EXPECT_TRUE(s.IsChildPane(s.GetPane(1, 0), &row, &col));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 0);
    EXPECT_FALSE(s.IsChildPane(frame(), &row, &col));

    // The view inside the splitter belongs to the document and finds its frame.
    EXPECT_EQ(view->GetDocument(), tmpl->m_pOnlyDoc);
    EXPECT_EQ(view->GetParentFrame(), frame());
    EXPECT_EQ(frame()->GetActiveView(), view);
    EXPECT_EQ(frame()->GetActiveDocument(), tmpl->m_pOnlyDoc);
    // A pane is made only once.
    EXPECT_FALSE(s.CreateView(0, 0, RUNTIME_CLASS(CSplitView), CSize(10, 10), nullptr));
    EXPECT_FALSE(s.CreateView(3, 0, RUNTIME_CLASS(CSplitView), CSize(10, 10), nullptr));
}

TEST_F(Splitter, FillsTheFrameAndSharesItByIdealSizes)
{
    frame()->MoveWindow(0, 0, 500, 400);
    QCoreApplication::processEvents();
    CSplitterWnd& s = splitter();
    CRect client, split;
    s.GetWindowRect(&split);
    frame()->ScreenToClient(&split);
    frame()->GetClientRect(&client);
    EXPECT_EQ(split.Width(), client.Width());
    EXPECT_EQ(split.bottom, client.bottom);

    // Borders around each pane and a gap between rows; the last row takes the rest.
    CRect inner;
    s.GetClientRect(&inner);
    const CRect top = placeOf(s.GetPane(0, 0));
    const CRect bottom = placeOf(s.GetPane(1, 0));
    EXPECT_EQ(top, CRect(2, 2, inner.right - 2, 202));
    EXPECT_EQ(bottom, CRect(2, 202 + 2 + 7 + 2, inner.right - 2, inner.bottom - 2));
    int cur = 0, min = 0;
    s.GetRowInfo(0, cur, min);
    EXPECT_EQ(cur, 200);

    // Without bars and borders the panes touch; a new ideal size takes effect at the layout.
    s.m_cxSplitterGap = s.m_cySplitterGap = s.m_cxBorder = s.m_cyBorder = 0;
    s.SetRowInfo(0, 50, 0);
    s.RecalcLayout();
    EXPECT_EQ(placeOf(s.GetPane(0, 0)), CRect(0, 0, inner.right, 50));
    EXPECT_EQ(placeOf(s.GetPane(1, 0)), CRect(0, 50, inner.right, inner.bottom));

    // A row ideally taller than the splitter is cut; the last gets nothing, not a negative size.
    s.SetRowInfo(0, 5000, 0);
    s.RecalcLayout();
    EXPECT_EQ(placeOf(s.GetPane(0, 0)).Height(), inner.Height());
    EXPECT_EQ(placeOf(s.GetPane(1, 0)).Height(), 0);
    // Below its minimum a row folds away.
    s.SetRowInfo(0, 30, 40);
    s.RecalcLayout();
    EXPECT_EQ(placeOf(s.GetPane(0, 0)).Height(), 0);
    EXPECT_EQ(placeOf(s.GetPane(1, 0)), CRect(0, 0, inner.right, inner.bottom));

    // Sizing the frame lays the panes out again.
    s.SetRowInfo(0, 100, 0);
    frame()->MoveWindow(0, 0, 600, 500);
    QCoreApplication::processEvents();
    s.GetClientRect(&inner);
    EXPECT_EQ(placeOf(s.GetPane(1, 0)), CRect(0, 100, inner.right, inner.bottom));
}

TEST(SplitterCreation, RefusesBadGridsAndMissingParents)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(
        0, AfxRegisterWndClass(0), "parent", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, 0));
    struct Case {
        int rows, cols;
        bool ok;
    };
    for (const Case c : { Case { 0, 1, false }, Case { 1, 0, false }, Case { 17, 1, false },
             Case { 1, -1, false }, Case { 16, 16, true } }) {
        CSplitterWnd s;
        EXPECT_EQ(s.CreateStatic(&parent, c.rows, c.cols) != FALSE, c.ok) << c.rows << "x" << c.cols;
        if (c.ok) {
            EXPECT_FALSE(s.CreateStatic(&parent, 1, 1)); // once only
            EXPECT_EQ(s.GetPane(15, 15), nullptr);
            EXPECT_FALSE(s.CreateView(0, 0, nullptr, CSize(1, 1), nullptr));
        }
    }
    CSplitterWnd orphan;
    EXPECT_FALSE(orphan.CreateStatic(nullptr, 1, 1));
    EXPECT_EQ(orphan.GetPane(0, 0), nullptr);
    parent.DestroyWindow();
}

} // namespace
