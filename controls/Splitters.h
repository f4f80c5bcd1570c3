#pragma once
// Splitter bars: a static control of a dialog that the user drags to share the space
// between the controls on its two sides. CVertSplitter moves left and right, CHorzSplitter
// up and down. After a completed move the parent gets message 2074 (wParam: the distance,
// lParam: the bar's control id).
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"

#include <vector>

#define WM_SPLITTER_MOVED 0x081A

class CSplitterBar : public CWnd
{
public:
    ~CSplitterBar() override;

    BOOL BindToControl(CWnd* parent, UINT id);
    void Unbind();
    void SetMargins(int lead, int trail);
    BOOL ClearControls();
    void RepositionControls();
    // The rectangle (screen coordinates) the pointer is kept in when the click was at
    // `offset` inside the bar; FALSE when the neighbours leave no room to move.
    BOOL GetDragLimits(RECT* out, int offset) const;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    explicit CSplitterBar(bool vertical);
    BOOL addLead(UINT id);
    BOOL addTrail(UINT id);

    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    DECLARE_MESSAGE_MAP()

    bool vertical_;
    CWnd* parent_ = nullptr;
    std::vector<UINT> leadIds_;
    std::vector<UINT> trailIds_;
    int leadMargin_ = 0;
    int trailMargin_ = 0;

private:
    CRect barInParent() const;
    void moveTracker(int delta);

    // The drag in progress.
    bool dragging_ = false;
    int clickAt_ = 0; // along the bar's axis, bar client coordinates
    int delta_ = 0;
    int minDelta_ = 0, maxDelta_ = 0;
    CDC* trackerDC_ = nullptr;
    CRect tracker_;
};

class CVertSplitter : public CSplitterBar
{
public:
    CVertSplitter();
    // Also sets both margins to 10.
    BOOL BindToControl(CWnd* parent, UINT id);
    BOOL AddLeftControl(UINT id) { return addLead(id); }
    BOOL AddRightControl(UINT id) { return addTrail(id); }
};

class CHorzSplitter : public CSplitterBar
{
public:
    CHorzSplitter();
    BOOL AddTopControl(UINT id) { return addLead(id); }
    BOOL AddBottomControl(UINT id) { return addTrail(id); }
};
