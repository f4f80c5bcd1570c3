/*
 * Gives control tests a live dialog: the fixture creates and shows it before each test and
 * destroys it afterwards, while the dialog records the commands and one chosen message that reach
 * it before passing them on. Tests can force a paint and then read single pixels back from the
 * client surface.
 */
#pragma once
// The components' test dialog and pixel helpers.
#include "controls/tests/resource.h"
#include "testing/gui/GuiSupport.h"

#include <QImage>
#include <gtest/gtest.h>

namespace controls_test
{

// Client pixel of a window as COLORREF, after pending paints ran.
inline COLORREF pixel(CWnd* wnd, int x, int y)
{
    QImage* img = mfc_internal::clientSurface(wnd->m_hWnd);
    // A missing surface or a point outside it gives CLR_INVALID, which no RGB value equals, so it
    // cannot pass for a colour.
    if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height())
        return CLR_INVALID;
    QRgb c = img->pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

inline void repaint(CWnd* wnd)
{
    wnd->Invalidate();
    wnd->UpdateWindow();
    gui_test::pump(2);
}

class ComponentsDialog : public CDialog
{
public:
    ComponentsDialog()
        : CDialog(IDD_COMPONENTS)
    {
    }
    std::vector<std::pair<UINT, LPARAM>> commands; // (wParam, lParam) of WM_COMMAND
    std::vector<std::pair<WPARAM, LPARAM>> custom; // messages of `customMessage`
    UINT customMessage = 0;

    BOOL OnCommand(WPARAM w, LPARAM l) override
    {
        commands.push_back({ (UINT)w, l });
        return CDialog::OnCommand(w, l);
    }
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        if (customMessage && message == customMessage)
            custom.push_back({ w, l });
        return CDialog::WindowProc(message, w, l);
    }
    // Empty, so IDOK and IDCANCEL leave the dialog up; OnCommand has recorded them by then.
    void OnOK() override { }
    void OnCancel() override { }
};

class DialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dlg.Create(IDD_COMPONENTS));
        dlg.ShowWindow(SW_SHOW);
        gui_test::pump();
    }
    void TearDown() override
    {
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
    }
    ComponentsDialog dlg;
};

} // namespace controls_test
