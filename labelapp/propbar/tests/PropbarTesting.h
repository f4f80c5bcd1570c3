#pragma once
// Test support of the property bar: a window that records the commands of its children,
// pixels of a window, an edit target that counts the view's calls.
#include "labelapp/propbar/EditTarget.h"
#include "labelapp/propbar/ObjPropDlg.h"
#include "labelapp/propbar/ObjPropertyBar.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/gdi/WindowSurface.h"
#include "testing/gui/GuiSupport.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace propbar_test
{

// A top-level window at a place on the screen that records WM_COMMAND.
class Host : public CWnd
{
public:
    explicit Host(const CRect& rect = CRect(100, 100, 400, 300))
    {
        CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, rect, nullptr, 0);
    }
    ~Host() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
    BOOL OnCommand(WPARAM w, LPARAM l) override
    {
        commands.push_back({ (UINT)w, l });
        return CWnd::OnCommand(w, l);
    }
    int clicks(int id) const
    {
        int n = 0;
        for (auto& c : commands)
            n += LOWORD(c.first) == id && HIWORD(c.first) == BN_CLICKED;
        return n;
    }
    std::vector<std::pair<UINT, LPARAM>> commands;
};

inline COLORREF pixel(HWND hwnd, int x, int y)
{
    QImage* img = mfc_internal::clientSurface(hwnd);
    if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height())
        return CLR_INVALID;
    QRgb c = img->pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

inline void repaint(HWND hwnd)
{
    ::InvalidateRect(hwnd, nullptr, TRUE);
    ::UpdateWindow(hwnd);
    gui_test::pump(2);
}

// Counts what a dialog asks of the view; the page holds the objects the dialogs may edit.
class FakeTarget : public CPropEditTarget
{
public:
    FakeTarget() { SetEditTargetOverride(this); }
    ~FakeTarget() override { SetEditTargetOverride(nullptr); }
    void OnDocumentChanged() override { ++changes; }
    void RenderPage() override { ++renders; }
    void CheckPointForProperty() override { ++propertyCheckpoints; }
    CCoverPage* CurrentPage() override { return &page; }
    int changes = 0, renders = 0, propertyCheckpoints = 0;
    CCoverPage page;
};

// The bar in a window over a fake view, with helpers that act on its dialogs' controls.
class BarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bar.Create("Object Properties", &host, CSize(435, 60), FALSE, 125));
        bar.ShowWindow(SW_SHOW);
        gui_test::pump(); // the font lists fill
    }
    void TearDown() override
    {
        if (bar.m_hWnd)
            bar.DestroyWindow();
        gui_test::pump();
    }
    // Puts the object on the view's page.
    template <typename T> T* add(T* object)
    {
        target.page.m_objects.AddTail(object);
        return object;
    }
    CWnd* item(int dialog, int id) { return bar.Dialog(dialog)->GetDlgItem(id); }
    CString text(int dialog, int id)
    {
        CString s;
        item(dialog, id)->GetWindowText(s);
        return s;
    }
    // A control's notice to its dialog, and what it posted.
    void command(int dialog, int id, int code)
    {
        bar.Dialog(dialog)->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)item(dialog, id)->m_hWnd);
        gui_test::pump();
    }
    // Types into an edit and leaves it.
    void enter(int dialog, int id, const char* value)
    {
        item(dialog, id)->SetWindowText(value);
        command(dialog, id, EN_KILLFOCUS);
    }
    // Clicks a check box.
    void toggle(int dialog, int id)
    {
        auto* box = static_cast<CButton*>(item(dialog, id));
        box->SetCheck(!box->GetCheck());
        command(dialog, id, BN_CLICKED);
    }

    Host host;
    FakeTarget target;
    CObjPropertyBar bar;
};

} // namespace propbar_test
