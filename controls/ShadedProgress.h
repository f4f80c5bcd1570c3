#pragma once
// The burn-progress bar: a progress control painted as a rounded, shaded bar with a
// centred "caption... N%" text; and CProgressBar, such a bar inside a status-bar pane.
#include "controls/ComponentConfig.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/Progress.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

// Each channel by itself: + step when that stays at most 255, else unchanged.
COLORREF LightenColor(COLORREF color, BYTE step);
// Each channel by itself: - step when the channel is at least step, else unchanged.
COLORREF DarkenColor(COLORREF color, BYTE step);

class CShadedProgressCtrl : public CProgressCtrl
{
public:
    struct Shades {
        COLORREF base, light, lighter, lightest, dark, darker, darkShadow, midShadow, shadow;
    };

    // The text over the bar and whether the background is erased are the program's
    // (controls::ProgressConfig).
    explicit CShadedProgressCtrl(
        const controls::ProgressConfig& config = controls::CurrentComponentConfig().progress);
    ~CShadedProgressCtrl() override;

    // The word before the percentage; the owner sets it directly and repaints.
    CString caption;

    void SetBarColor(COLORREF color);
    COLORREF GetBarColor() const { return shades_.base; }
    void SetAnimate(BOOL animate);
    BOOL GetAnimate() const { return animate_; }
    const Shades& GetShades() const { return shades_; }
    // The text drawn over the bar for the current range and position.
    CString CaptionText() const;

protected:
    void ComputeShades();
    void CreatePens();
    void DeletePens();
    void DrawHorizontalBar(CDC* dc, const CRect& bar);
    void DrawVerticalBar(CDC* dc, const CRect& bar);
    void DrawHorizontalStripes(CDC* dc, const CRect& bar);
    void DrawVerticalStripes(CDC* dc, const CRect& bar);

    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    enum Pen { BASE, LIGHT, LIGHTER, DARK, DARKER, DARK_SHADOW, MID_SHADOW, SHADOW, PEN_COUNT };
    // trunc((pos - lower) * scale / (upper - lower)), multiplied first; 0 for an empty range.
    int scaledPos(int scale) const;

    controls::ProgressConfig config_;
    int animStep_ = 0;
    BOOL animate_ = FALSE;
    Shades shades_ {};
    CPen* pens_[PEN_COUNT] = {};
};

// A progress bar in a pane of the main window's status bar, after a text label.
class CProgressBar : public CShadedProgressCtrl
{
    DECLARE_DYNCREATE(CProgressBar)
public:
    CProgressBar();
    CProgressBar(LPCTSTR label, int sizePercent = 100, int maxValue = 100, BOOL smooth = FALSE, int pane = 0);
    ~CProgressBar() override;

    BOOL Create(LPCTSTR label, int sizePercent = 100, int maxValue = 100, BOOL smooth = FALSE, int pane = 0);
    void RestorePane();
    void SetLabel(LPCTSTR label);
    void SetSizePercent(int percent);
    COLORREF SetFillColor(COLORREF color);
    COLORREF SetBackColor(COLORREF color);
    BOOL SetRange(int lower, int upper, int step = 1);
    int SetPos(int pos);
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();
    void PlaceInPane();
    // The status bar of the main window: its message bar when it is a frame, else its
    // descendant with the status-bar id; null when there is none.
    static CWnd* FindStatusBar();

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    int sizePercent_ = 100;
    int pane_ = 0;
    CString label_;
    CString savedPaneText_;
    CRect placement_ { 0, 0, 0, 0 };
};
