#pragma once
// CToolBar: a row (or column, docked at a side) of image buttons from a TOOLBAR resource and
// its bitmap. A click sends the button's command to the frame; the pointer over a button
// shows its tip and, with CBRS_FLYBY, its prompt in the status bar ("prompt\ntip" strings).
// Buttons are enabled and checked by their update handlers when the program is idle.
#include "platform/mfc/bars/ControlBar.h"

#include <vector>

class CImageList;

#define TBBS_BUTTON 0x0000
#define TBBS_SEPARATOR 0x0001
#define TBBS_CHECKBOX 0x0002
#define TBBS_CHECKED 0x0100
#define TBBS_INDETERMINATE 0x0200
#define TBBS_DISABLED 0x0400
#define TBBS_PRESSED 0x0800
#ifndef TBSTYLE_FLAT
#define TBSTYLE_FLAT 0x0800
#endif

class CToolBar;

// The image lists of a tool bar (normal, hot and disabled images).
class CToolBarCtrl
{
public:
    CImageList* SetImageList(CImageList* list);
    CImageList* SetHotImageList(CImageList* list);
    CImageList* SetDisabledImageList(CImageList* list);
    CImageList* GetImageList() const { return normal_; }

private:
    friend class CToolBar;
    CToolBar* bar_ = nullptr;
    CImageList* normal_ = nullptr;
    CImageList* hot_ = nullptr;
    CImageList* disabled_ = nullptr;
};

class CToolBar : public CControlBar
{
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = 0xE800);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
        DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect borders = CRect(0, 0, 0, 0),
        UINT id = 0xE800);
    // The buttons and the bitmap of a TOOLBAR resource; FALSE when either is missing or damaged.
    BOOL LoadToolBar(UINT id);
    BOOL SetButtons(const UINT* ids, int count);
    CToolBarCtrl& GetToolBarCtrl() { return ctrl_; }

    int GetCount() const { return (int)buttons_.size(); }
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    void GetItemRect(int index, LPRECT rect) const;
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    void SetSizes(SIZE button, SIZE image);

    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    CSize CalcDynamicLayout(int length, DWORD mode) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);

protected:
    CRect dragHandle() const override;

private:
    struct Button {
        UINT id = 0;
        UINT style = 0;
        int image = -1;
    };
    std::vector<Button> buttons_;
    std::vector<CRect> rects_;
    CToolBarCtrl ctrl_;
    CImageList* ownImages_ = nullptr;
    CSize buttonSize_ { 23, 22 }, imageSize_ { 16, 15 };
    int hot_ = -1, pressed_ = -1;
    bool tracking_ = false;

    bool vertical() const { return (m_dwDockedSide & CBRS_ORIENT_VERT) != 0; }
    int gripper() const { return (m_dwStyle & CBRS_GRIPPER) ? 6 : 0; }
    void layout();
    int hitTest(CPoint p) const;
    void setHot(int index);
    void updateTip();

    DECLARE_MESSAGE_MAP()
};
