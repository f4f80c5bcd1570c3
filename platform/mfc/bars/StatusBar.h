#pragma once
// CStatusBar: the bar of panes at the bottom of a frame. Pane 0 (a separator) is the message
// pane, which shows menu and button prompts and "Ready"; the others show their command's text,
// set by their update handlers when the program is idle.
#include "platform/mfc/bars/ControlBar.h"

#include <vector>

#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_OWNERDRAW 0x1000
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000

class CStatusBar : public CControlBar
{
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar() = default;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = 0xE801);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = 0, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
        UINT id = 0xE801);
    // One pane per id; a pane's first width is its id's string measured in the bar's font
    // (FALSE when a string is missing). A separator first gives the stretching message pane.
    BOOL SetIndicators(const UINT* ids, int count);

    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    void GetItemRect(int index, LPRECT rect) const;
    int GetCount() const { return (int)panes_.size(); }
    CString GetPaneText(int index) const;
    void GetPaneText(int index, CString& text) const { text = GetPaneText(index); }
    BOOL SetPaneText(int index, LPCTSTR text, BOOL update = TRUE);
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);

    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);

private:
    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        CString text;
    };
    std::vector<Pane> panes_;
    std::vector<CRect> rects_;
    void layout();
    int measure(const CString& text) const;
    bool valid(int index) const { return index >= 0 && index < (int)panes_.size(); }

    DECLARE_MESSAGE_MAP()
};
