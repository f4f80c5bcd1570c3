// Windows that end inside their own handlers: an in-place edit that, on Enter or Tab, hands the
// focus back to its parent and is destroyed and deleted by the focus change nested in its own
// key handler (run under AddressSanitizer, a use of the freed object fails the test).
#include "testing/gui/GuiSupport.h"

#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace gui_test;

namespace
{

std::vector<std::string> g_log;

class CInPlaceEdit : public CEdit
{
public:
    ~CInPlaceEdit() override { g_log.push_back("deleted"); }
    afx_msg UINT OnGetDlgCode() { return DLGC_WANTALLKEYS; }
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags)
    {
        if (key == VK_RETURN || key == VK_TAB) {
            GetParent()->SetFocus(); // ends this window and deletes this object
            return;
        }
        CEdit::OnKeyDown(key, repeat, flags);
    }
    afx_msg void OnKillFocus(CWnd* next)
    {
        CEdit::OnKillFocus(next);
        CString text;
        GetWindowText(text);
        g_log.push_back("end " + std::string(text));
        DestroyWindow();
    }
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CInPlaceEdit, CEdit)
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

class LifetimeTest : public ::testing::TestWithParam<Qt::Key>
{
};

TEST_P(LifetimeTest, AnEditEndsAndIsDeletedFromItsOwnKeyHandler)
{
    g_log.clear();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Lifetime host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
        10, 10, 300, 200, nullptr, nullptr));
    auto* edit = new CInPlaceEdit;
    ASSERT_TRUE(edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 30), &host, 5));
    HWND h = edit->m_hWnd;
    edit->SetWindowText("new name");
    edit->SetFocus();
    pump();
    QWidget* w = widget(h);
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, GetParam());
    pump();
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(g_log, (std::vector<std::string> { "end new name", "deleted" }));
    host.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(EnterAndTab, LifetimeTest, ::testing::Values(Qt::Key_Return, Qt::Key_Tab));

} // namespace
