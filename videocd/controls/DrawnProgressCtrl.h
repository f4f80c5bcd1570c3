#pragma once
// A progress control that paints itself (background, bar, text) through an off-screen
// context, with styles of its own: a ramp over the bar only, growth from the far end, and a
// start at a base position.
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/controls/Progress.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/win/wintypes.h"

class CDrawnProgressCtrl : public CProgressCtrl
{
public:
    // Styles of its own, beside PBS_VERTICAL.
    static constexpr DWORD PBS_RAMP_ON_BAR = 0x2000; // the ramp spans the bar, not the length
    static constexpr DWORD PBS_REVERSE = 0x4000; // grows from the right (top when vertical)
    static constexpr DWORD PBS_FROM_BASE = 0x8000; // starts at the base position

    // {start, 0, end, 0}: pixels along the bar's length.
    using Extent = RECT;
    struct DrawContext {
        CDC* dc;
        DWORD style;
        CRect area; // the bar area (client minus the border insets)
    };

    CDrawnProgressCtrl();
    ~CDrawnProgressCtrl() override;

    void SetBasePosition(int base) { basePos_ = base; }
    void SetBorder(const CRect& insets) { border_ = insets; }
    // A plain fill instead of the ramp (null: the ramp), and a background brush instead of
    // the background colour; the control takes them over.
    void SetBarBrush(CBrush* brush);
    void SetBackgroundBrush(CBrush* brush);
    COLORREF GetBarColor(int end) const { return barColors_[end ? 1 : 0]; }
    COLORREF GetBackgroundColor() const { return bkColor_; }
    int GetStep() const { return step_; }

protected:
    // The ramp between the two bar colours over `ramp`, painted where `bar` lies.
    virtual void DrawBar(const DrawContext& ctx, const Extent& ramp, const Extent& bar);
    // The percentage, centred.
    virtual void DrawCaption(const DrawContext& ctx, const Extent& full, const Extent& bar);
    // Position requests: TRUE when handled here (*previous set); FALSE leaves them to the
    // standard control.
    virtual BOOL SetPosition(int* previous, int value, BOOL relative);

    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    afx_msg LRESULT OnSetBarColor(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetBkColor(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetStep(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetPos(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeltaPos(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStepIt(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    COLORREF barColors_[2];
    CBrush* barBrush_ = nullptr;
    COLORREF bkColor_;
    CBrush* bkBrush_ = nullptr;
    int basePos_ = 0;
    int step_ = 10;
    CRect border_ { 0, 0, 0, 0 };
};
