#pragma once
// A static text turned into a web link: link colours (normal, visited, hovered), underline,
// hand cursor, a tooltip with the address, fitted to its text, opened in the browser on a
// click. OpenUrl also serves menu and button handlers on its own.
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/Static.h"
#include "platform/mfc/controls/ToolTip.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"

#include <string>
#include <vector>

class CHyperlinkStatic : public CStatic
{
public:
    CHyperlinkStatic();
    ~CHyperlinkStatic() override;

    void SetUrl(const std::string& url);
    void SetUrl(LPCTSTR url) { SetUrl(std::string(url ? url : "")); }
    std::string GetUrl() const { return url_; }
    // hover (COLORREF)-1: the system highlight colour.
    void SetLinkColors(COLORREF link, COLORREF visited, COLORREF hover);
    COLORREF GetNormalColor() const { return linkColor_; }
    COLORREF GetVisitedColor() const { return visitedColor_; }
    COLORREF GetHoverColor() const { return hoverColor_; }
    void SetVisitedState(BOOL visited);
    BOOL GetVisitedState() const { return visited_; }
    // Null: the platform's hand cursor.
    void SetPointerCursor(HCURSOR cursor);
    HCURSOR GetPointerCursor() const { return linkCursor_; }
    // 1 always underlined, 0 never, -1 while the pointer is over the link.
    void SetUnderlineMode(int mode);
    int GetUnderlineMode() const { return underlineMode_; }
    void SetFitToText(BOOL fit);
    BOOL GetFitToText() const { return fitToText_; }
    void SetToolTipText(LPCTSTR text);
    BOOL IsHovering() const { return hovering_; }

    // Opens `url` with the desktop's handler (a web or mail address, or a file; a relative
    // name of a file beside the program opens that file). Results above 32 mean success;
    // otherwise a shell error code (2 not found, 31 no handler...).
    static UINT OpenUrl(LPCTSTR url, int showCommand);
    // The warning box of a failed open, and its text.
    static void ReportOpenError(int code);
    static CString OpenErrorText(int code);
    // The default value of a registry key into `out` (at least MAX_PATH bytes); 0 or the
    // error of opening the key.
    static LONG ReadRegistryDefault(HKEY root, LPCTSTR subKey, char* out);

    // How OpenUrl starts things: the desktop's opener, then the HTML browser's own command
    // with the address as one more argument. Tests put a recorder in its place.
    class Launcher
    {
    public:
        virtual ~Launcher() = default;
        // The shell's "open" of the address (a ShellExecute result).
        virtual UINT ShellOpen(const std::string& url, int showCommand);
        // Starts a program with an argument vector: above 32 on success, else 2.
        virtual UINT Run(const std::vector<std::string>& argv, int showCommand);
    };
    // Null: the real one. Returns the previous one.
    static Launcher* SetLauncher(Launcher* launcher);

    void FitToText();
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void PreSubclassWindow() override;
    void LoadHandCursor();

    afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnClicked();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    COLORREF linkColor_ = RGB(0, 0, 238);
    COLORREF visitedColor_ = RGB(85, 26, 139);
    COLORREF hoverColor_ = RGB(255, 0, 0);
    BOOL hovering_ = FALSE;
    BOOL visited_ = FALSE;
    int underlineMode_ = -1;
    BOOL fitToText_ = TRUE;
    std::string url_;
    CFont underlinedFont_, plainFont_;
    HCURSOR linkCursor_ = nullptr;
    CToolTipCtrl toolTip_;
    UINT hoverTimerId_ = 100;
};
