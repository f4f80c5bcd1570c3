#pragma once
// The owner-drawn push button of every program: an icon or masked bitmap beside, above or
// behind the caption, hover state (flat buttons), state colours, tooltip, sounds, and a
// click that can toggle, open a drop-down menu or open a web address.
#include "controls/ComponentConfig.h"
#include "platform/mfc/BCMenu.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/controls/Button.h"
#include "platform/mfc/controls/ToolTip.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/menus/Menu.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"

class CIconButton : public CButton
{
public:
    // Setter results.
    enum : DWORD {
        IB_OK = 0,
        IB_LOAD_FAILED = 1, // image, cursor, menu or toolbar resource not loaded or queried
        IB_MASK_FAILED = 2,
        IB_BAD_COLOR_INDEX = 3,
        IB_BAD_ALIGN = 4,
        IB_BAD_PARAMETER = 5,
        IB_BAD_PRESS_STYLE = 6,
    };
    // Out-image ids that ask for a copy made from the in-image.
    static constexpr int kGrayImage = -2;
    static constexpr int kDarkerImage = -3;
    // State colour indexes.
    enum : BYTE { COLOR_BK_IN = 0, COLOR_FG_IN, COLOR_BK_OUT, COLOR_FG_OUT, COLOR_BK_FOCUS, COLOR_FG_FOCUS };

    explicit CIconButton(
        const controls::IconButtonConfig& config = controls::CurrentComponentConfig().iconButton);
    ~CIconButton() override;

    // ---- images
    DWORD SetIcons(UINT inId, int inCx, int inCy, int outId, int outCx, int outCy);
    // The label designer's form: both icons at their resource size (-2: gray copy).
    DWORD SetIcons(UINT inId, int outId);
    DWORD SetIconPair(UINT inId, int outId);
    DWORD SetIconHandles(HICON in, HICON out);
    DWORD SetImageBitmaps(UINT inId, COLORREF inTransparent, int outId, COLORREF outTransparent);
    DWORD SetBitmapHandles(HBITMAP in, COLORREF inTransparent, HBITMAP out, COLORREF outTransparent);
    BOOL FitToImage();

    // ---- look and behaviour
    DWORD SetFlatLook(BOOL flat, BOOL repaint = TRUE);
    DWORD SetContentAlign(BYTE align, BOOL repaint = TRUE);
    DWORD SetPressedShift(BYTE style, BOOL repaint = TRUE);
    DWORD SetToggleState(BOOL checked, BOOL repaint = TRUE);
    BOOL GetToggleState() const { return checked_; }
    DWORD ResetStateColors(BOOL repaint = TRUE);
    DWORD SetStateColor(BYTE index, COLORREF color, BOOL repaint = TRUE);
    DWORD GetStateColor(BYTE index, COLORREF* out) const;
    DWORD ShiftStateColor(BYTE index, short offset, BOOL repaint = TRUE);
    DWORD SetHoverWhenInactive(BOOL on);
    DWORD SetHoverCursor(UINT cursorId, BOOL repaint = TRUE);
    DWORD SetDrawBorder(BOOL on, BOOL repaint = TRUE);
    DWORD SetFlatFocusRect(BOOL on, BOOL repaint = TRUE);
    // Draws over the parent's background from the next paint on; no repaint of its own.
    DWORD SetTransparent();
    DWORD CaptureBackground(CDC* source);
    BOOL IsDefaultButton() const { return isDefault_; }
    DWORD SetLinkUrl(LPCTSTR url);

    // ---- tooltip
    void EnsureToolTip();
    void SetToolTipText(LPCTSTR text, BOOL activate = TRUE);
    void SetToolTipTextId(UINT stringId, BOOL activate = TRUE);
    LRESULT EnableToolTip(BOOL activate);
    DWORD UseBalloonToolTip();

    // ---- sound and menu
    DWORD SetButtonSound(LPCTSTR sound, HMODULE module = nullptr, BOOL onClick = FALSE, BOOL async = TRUE);
    DWORD AttachDropDownMenu(UINT menuId, HWND owner, BOOL menuStyle = TRUE, UINT toolbarId = 0,
        int iconCx = 16, int iconCy = 15, COLORREF iconBackground = RGB(192, 192, 192), BOOL repaint = TRUE);
    DWORD SetMenuNotify(HWND window, UINT message, LPARAM value);

    // Where the image goes for an item rectangle (the caption rectangle is adjusted).
    void PlaceImage(
        BOOL hasCaption, RECT* item, RECT* caption, BOOL pressed, int w, int h, RECT* image) const;
    // The stable state the next paint uses (tests and derived buttons read these).
    BOOL IsHovered() const { return hovered_; }
    BOOL IsToggleMode() const { return toggleMode_; }
    BOOL HasIcons() const { return icons_[0].handle != nullptr; }
    BOOL HasBitmaps() const { return bitmaps_[0].image != nullptr; }
    HCURSOR GetHoverCursor() const { return hoverCursor_; }
    LPCTSTR GetLinkUrl() const { return url_; }
    CToolTipCtrl* GetToolTip() { return toolTip_.GetSafeHwnd() ? &toolTip_ : nullptr; }

    // Image helpers, usable on their own.
    static COLORREF DimColor(COLORREF color, double factor);
    static HBITMAP CreateMaskBitmap(HBITMAP bitmap, int w, int h, COLORREF transparent);
    static HBITMAP MakeGrayBitmap(HBITMAP bitmap, int w, int h, COLORREF transparent);
    static HBITMAP MakeDarkerBitmap(HBITMAP bitmap, int w, int h, COLORREF transparent);
    static HICON MakeGrayIcon(HICON icon);
    static HICON MakeDarkerIcon(HICON icon);

    // Leaves hover, repainting (flat buttons only).
    void CancelHover();

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void PreSubclassWindow() override;

    virtual DWORD DrawButtonBackground(CDC* dc, RECT* rect);
    virtual DWORD DrawButtonBorder(CDC* dc, RECT* rect);
    virtual void DrawIcon(CDC* dc, BOOL hasCaption, RECT* item, RECT* caption, BOOL pressed, BOOL disabled);
    virtual void DrawBitmap(CDC* dc, BOOL hasCaption, RECT* item, RECT* caption, BOOL pressed, BOOL disabled);
    virtual void DrawCaption(CDC* dc, LPCTSTR text, RECT* item, RECT* caption, BOOL pressed, BOOL disabled);
    void PaintParentBackground(CDC* dc);

    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnSysColorChange();
    afx_msg BOOL OnClicked();
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnEnable(BOOL enable);
    afx_msg void OnCancelMode();
    afx_msg UINT OnGetDlgCode();
    afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    afx_msg LRESULT OnMenuChar(UINT ch, UINT flags, CMenu* menu);
    afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
    afx_msg LRESULT OnSetStyle(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    struct IconImage {
        HICON handle = nullptr;
        int width = 0, height = 0;
    };
    struct BitmapImage {
        HBITMAP image = nullptr;
        int width = 0, height = 0;
        HBITMAP mask = nullptr;
        COLORREF transparent = 0;
    };
    struct Sound {
        char name[MAX_PATH] = {};
        LPCTSTR sound = nullptr;
        HMODULE module = nullptr;
        DWORD playFlags = 0;
    };
    struct MenuNotify {
        HWND window = nullptr;
        UINT message = 0;
        LPARAM value = 0;
    };

    void freeImages();
    void dropBackgroundCache();
    void repaintIf(BOOL repaint);
    void playSound(int record);
    bool useInImage() const;
    controls::IconButtonConfig config_;
    BOOL flat_ = TRUE;
    BOOL hovered_ = FALSE;
    BOOL transparent_ = FALSE;
    BOOL pressed_ = FALSE, focused_ = FALSE, disabled_ = FALSE;
    BOOL isDefault_ = FALSE;
    BOOL toggleMode_ = FALSE;
    BYTE align_ = 0;
    BOOL drawBorder_ = TRUE;
    BOOL flatFocusRect_ = FALSE;
    COLORREF stateColors_[6] = {};
    int pressShiftX_ = 1, pressShiftY_ = 1;
    int marginX_ = 3, marginY_ = 3;
    BCMenu menu_;
    HWND menuOwner_ = nullptr;
    BOOL menuShown_ = FALSE;
    MenuNotify menuNotify_;
    CToolTipCtrl toolTip_;
    DWORD toolTipStyle_ = 0;
    BOOL hoverWhenInactive_ = TRUE;
    BOOL checked_ = FALSE;
    char url_[MAX_PATH] = {};
    HCURSOR hoverCursor_ = nullptr;
    IconImage icons_[2];
    BitmapImage bitmaps_[2];
    Sound sounds_[2];
    // The parent's pixels under the button (transparent mode).
    CDC* cacheDC_ = nullptr;
    CBitmap* cacheBitmap_ = nullptr;
    CBitmap* cacheOldBitmap_ = nullptr;
};
