#pragma once
// The colour-picker button: a swatch with a drop-down arrow. Pressing it opens the palette
// (ColorPalette.h) below it; the pointer then picks a palette cell or any pixel of the
// screen until the button is released, and the palette's small button opens the colour
// dialog. A changed colour reaches the parent as BN_CLICKED of the button.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/controls/Button.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"

// The palette's request for the colour dialog (custom colour), posted to the button.
#define WM_COLORBUTTON_CUSTOM (WM_USER + 2)

class CColorButton : public CButton
{
public:
    CColorButton();
    ~CColorButton() override;
    CColorButton(const CColorButton&) = delete;
    CColorButton& operator=(const CColorButton&) = delete;

    // Magenta until a colour was set: no colour chosen yet.
    static constexpr COLORREF kNoColor = RGB(255, 0, 255);

    COLORREF GetColor() const { return m_color; }
    // Sets the colour and tells the parent (a posted BN_CLICKED).
    void SetColor(COLORREF color);
    // Sets the colour without telling the parent.
    void SetColorSilently(COLORREF color);

    BOOL IsPaletteOpen() const { return m_bPaletteOpen; }
    HWND GetPaletteWindow() const { return m_hPalette; }
    HCURSOR GetPipetteCursor() const { return m_hPipette; }

    // Window that mirrors the colour as hex text; none unless a caller sets one.
    HWND m_hTextWnd = nullptr;

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg LRESULT OnCustomColor(WPARAM, LPARAM);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void Paint(CDC* dc);
    void OpenPalette(CPoint screenPoint);
    void ClosePalette();
    void ShowColor(COLORREF color);

    COLORREF m_color = kNoColor;
    HWND m_hPalette = nullptr;
    BOOL m_bPaletteOpen = FALSE;
    HCURSOR m_hPipette = nullptr;
};

// "#RRGGBB" of a colour, two uppercase hex digits per byte.
CString ColorHexText(COLORREF color);

// The 16 x 16 pipette cursor (hot spot bottom-left), or null when the system cursor size is
// outside 16..99.
HCURSOR CreatePipetteCursor();
