#pragma once
// Test helpers of the print and export dialogs: a dialog run modally with a script played
// when it has initialised, client pixels of a control, small stock files.
#include "platform/mfc/afx.h"
#include "testing/gui/GuiSupport.h"

#include <QImage>
#include <functional>
#include <string>

namespace printdlg_test
{

// The dialog `D` whose script runs at the end of its initialisation (inside DoModal); the
// script ends the dialog by posting a command.
template <class D> class Scripted : public D
{
public:
    std::function<void(Scripted&)> script;

    BOOL OnInitDialog() override
    {
        const BOOL result = D::OnInitDialog();
        if (script)
            script(*this);
        return result;
    }
    void click(int id)
    {
        this->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)this->GetDlgItem(id)->m_hWnd);
    }
    void check(int id, bool on)
    {
        this->CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
        click(id);
    }
    void press(int id) { this->PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
};

// Client pixel of a window after pending paints ran.
inline COLORREF pixel(CWnd* wnd, int x, int y)
{
    gui_test::pump(2);
    QImage* img = mfc_internal::clientSurface(wnd->m_hWnd);
    if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height())
        return CLR_INVALID;
    const QRgb c = img->pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// A [label.N] section of a stock file: a place of the kind at (left, top), w x h, with a
// centred hole of a third of its width.
inline std::string place(int n, const char* kind, const char* shape, int left, int top, int w, int h)
{
    const int hole = w / 3;
    return "[label." + std::to_string(n) + "]\nshape=" + shape + "\nsource.1=" + kind + "\nleft offset="
        + std::to_string(left) + "\ntop offset=" + std::to_string(top) + "\nwidth=" + std::to_string(w)
        + "\nheight=" + std::to_string(h) + "\nhole.1.shape=ellipse\nhole.1.left="
        + std::to_string((w - hole) / 2) + "\nhole.1.top=" + std::to_string((h - hole) / 2)
        + "\nhole.1.width=" + std::to_string(hole) + "\nhole.1.height=" + std::to_string(hole) + "\n";
}

inline std::string general(const char* name, int labels, int width = 21500, int height = 27900)
{
    return "[general]\nname=" + std::string(name) + "\npaper width=" + std::to_string(width)
        + "\npaper height=" + std::to_string(height) + "\nlabel number=" + std::to_string(labels) + "\n";
}

} // namespace printdlg_test
