#pragma once
// The shared dialog components the S/VCD burner's windows hold.
//
// Plain stand-ins until the shared components (controls/, videocd/controls/) are built:
// the buttons show their icon and caption as ordinary push buttons, the ruler and the
// labels draw nothing of their own.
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

class CIconButton : public CButton
{
public:
    DWORD SetIcons(UINT inId, int inCx, int inCy, int, int, int)
    {
        (void)inCx;
        (void)inCy;
        HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(inId));
        if (!icon)
            return 1;
        ModifyStyle(BS_OWNERDRAW, BS_PUSHBUTTON | BS_ICON);
        SetIcon(icon);
        return 0;
    }
    void SetToolTipText(LPCTSTR text, BOOL activate)
    {
        if (!text)
            return;
        if (!tip_.m_hWnd) {
            tip_.Create(this);
            tip_.AddTool(this, text);
        } else {
            tip_.UpdateTipText(text, this);
        }
        tip_.Activate(activate);
    }
    void SetTransparent() { }
    DWORD SetContentAlign(BYTE align, BOOL) { return align > 3 ? 4 : 0; }
    DWORD SetDrawBorder(BOOL, BOOL) { return 0; }
    DWORD SetHoverCursor(UINT, BOOL) { return 0; }

private:
    CToolTipCtrl tip_;
};

class CDiscTimeRuler : public CButton
{
public:
    void SetValue(int value) { value_ = value; }
    int value_ = 0;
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
