#pragma once
// The shared dialog components the S/VCD burner's windows hold.
//
// Simple forms of the shared components until controls/ and videocd/controls/ provide
// them: the buttons and the ruler draw themselves plainly, the labels and progress bars
// are the ordinary controls.
#include "platform/mfc/afx.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/WindowSurface.h"

class CBitmapBgDialog : public CDialog
{
public:
    CBitmapBgDialog(UINT templateId, CWnd* parent)
        : CDialog(templateId, parent)
    {
    }
};

// Draws its icon above its caption (or centred without one) on the button face.
class CIconButton : public CButton
{
public:
    ~CIconButton() override;
    DWORD SetIcons(UINT inId, int inCx, int inCy, int outId, int outCx, int outCy);
    void SetToolTipText(LPCTSTR text, BOOL activate);
    void SetTransparent() { }
    DWORD SetContentAlign(BYTE align, BOOL repaint);
    DWORD SetDrawBorder(BOOL draw, BOOL repaint);
    DWORD SetHoverCursor(UINT, BOOL) { return 0; }
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

private:
    CToolTipCtrl tip_;
    HICON icon_ = nullptr;
    int iconCx_ = 0;
    int iconCy_ = 0;
    BYTE align_ = 0;
    BOOL drawBorder_ = TRUE;
};

// The used disc time on a minute scale: a colour-ramp bar up to the value, ticks every two
// minutes, labels every twenty and dotted marks at 74 and 80 minutes.
class CDiscTimeRuler : public CButton
{
public:
    void SetValue(int seconds);
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    int value_ = 0;

private:
    int filled_ = 0;
};

class CLabelCtrl : public CStatic
{
public:
    CLabelCtrl& SetText(const char* text)
    {
        SetWindowText(text);
        return *this;
    }
};

class CShadedProgressCtrl : public CProgressCtrl
{
};

class CHyperlinkStatic : public CStatic
{
public:
    void SetUrl(const char* url) { url_ = url; }
    void SetUnderlineMode(int) { }
    static int OpenUrl(const char* url, int show)
    {
        return (int)(INT_PTR)ShellExecute(nullptr, "open", url, nullptr, nullptr, show);
    }
    CString url_;
};
