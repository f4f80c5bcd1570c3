/*
 * A button that shows a colour and opens a palette window to pick another. A press opens the
 * palette and gives it the mouse; the palette answers by posting either a button release with the
 * chosen colour or the custom-colour message, which leads to the colour dialog. Both ways close
 * the palette first and pass a new colour to SetColor, which tells the parent with a posted click.
 * m_bPaletteOpen decides how a release and the cursor are treated, and it changes together with
 * m_hPalette.
 */
#include "labelapp/propbar/ColorButton.h"

#include "labelapp/propbar/ColorPalette.h"
#include "labelapp/propbar/PaletteDrawing.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/dialogs/ColorDialog.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/win/MessageBox.h"

#include <vector>

BEGIN_MESSAGE_MAP(CColorButton, CButton)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
ON_WM_DESTROY()
ON_MESSAGE(WM_COLORBUTTON_CUSTOM, OnCustomColor)
END_MESSAGE_MAP()

CString ColorHexText(COLORREF color)
{
    CString text;
    // A COLORREF keeps red in its lowest byte, so the channels are taken one by one: RGB(255, 128,
    // 0) gives #FF8000.
    text.Format("#%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

HCURSOR CreatePipetteCursor()
{
    // AND word, XOR word per row, top to bottom: a pipette pointing to the bottom-left.
    static const WORD rows[16][2] = { { 0xFFF1, 0x0000 }, { 0xFFE0, 0x000C }, { 0xFFC0, 0x0008 },
        { 0xFF00, 0x0010 }, { 0xFF81, 0x0000 }, { 0xFF03, 0x0040 }, { 0xFE07, 0x00E0 }, { 0xFC17, 0x01C0 },
        { 0xF83F, 0x0380 }, { 0xF07F, 0x0700 }, { 0xE0FF, 0x0E00 }, { 0xC1FF, 0x1C00 }, { 0x83FF, 0x3800 },
        { 0x87FF, 0x3000 }, { 0x0FFF, 0x4000 }, { 0x3FFF, 0x0000 } };
    const int cx = GetSystemMetrics(SM_CXCURSOR), cy = GetSystemMetrics(SM_CYCURSOR);
    // The 16 x 16 picture must fit into the system's cursor size; outside 16 to 99 there is no
    // pipette, and callers must accept null.
    if (cx <= 15 || cx >= 100 || cy <= 15 || cy >= 100)
        return nullptr;
    const int stride = cx / 8;
    // One bit a pixel: a 32 x 32 cursor has 4 bytes a row and 128 a plane. AND bits 1 with XOR
    // bits 0 are transparent, so all that lies outside the picture stays invisible.
    std::vector<BYTE> andPlane(cx * cy / 8, 0xFF), xorPlane(cx * cy / 8, 0);
    for (int y = 0; y < 16; ++y) {
        // The high byte goes first, because the first byte of a row holds its leftmost eight
        // pixels.
        andPlane[y * stride] = HIBYTE(rows[y][0]);
        andPlane[y * stride + 1] = LOBYTE(rows[y][0]);
        xorPlane[y * stride] = HIBYTE(rows[y][1]);
        xorPlane[y * stride + 1] = LOBYTE(rows[y][1]);
    }
    // The hot spot 0, 15 is the bottom-left corner of the picture, where the tip is.
    return CreateCursor(AfxGetInstanceHandle(), 0, 15, cx, cy, andPlane.data(), xorPlane.data());
}

CColorButton::CColorButton()
    : m_hPipette(CreatePipetteCursor())
{
}

CColorButton::~CColorButton()
{
    if (m_hPipette)
        DestroyCursor(m_hPipette);
}

// The colour is stored before the click is posted, so a parent that handles BN_CLICKED later reads
// the new one.
void CColorButton::SetColor(COLORREF color)
{
    m_color = color;
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), (LPARAM)m_hWnd);
    ShowColor(color);
}

void CColorButton::SetColorSilently(COLORREF color)
{
    m_color = color;
    ShowColor(color);
}

void CColorButton::ShowColor(COLORREF color)
{
    // The text window is optional, and the button may not have its own window yet; the colour is
    // kept either way.
    if (m_hTextWnd)
        ::SetWindowText(m_hTextWnd, ColorHexText(color));
    if (m_hWnd)
        Invalidate(TRUE);
}

void CColorButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // The background erase paints the button; a paint without erase paints the same.
    Paint(CDC::FromHandle(dis->hDC));
}

BOOL CColorButton::OnEraseBkgnd(CDC* dc)
{
    Paint(dc);
    // Tells Windows that the background is done, so the default erase does not paint over it.
    return TRUE;
}

void CColorButton::Paint(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    if (!m_bPaletteOpen) {
        CRect frame = r;
        dc->Draw3dRect(&frame, RGB(255, 255, 255), GetSysColor(COLOR_3DDKSHADOW));
        frame.DeflateRect(1, 1);
        dc->Draw3dRect(&frame, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
    }
    CRect s = r;
    s.DeflateRect(3, 3);
    dc->FillSolidRect(&s, m_color);

    HDC h = dc->m_hDC;
    HGDIOBJ oldPen = SelectObject(h, palette_drawing::DarkShadowPen());
    MoveToEx(h, s.right - 1, s.top - 1, nullptr);
    LineTo(h, s.left - 1, s.top - 1);
    LineTo(h, s.left - 1, s.bottom);
    SelectObject(h, palette_drawing::WhitePen());
    // The white edge steps round the arrow's corner. On a 40 x 20 button s ends at 37, 17: the
    // line stops at x 31, rises to y 13 and runs right to 37, leaving room for the 6 x 4 arrow
    // field.
    LineTo(h, s.right - 6, s.bottom);
    LineTo(h, s.right - 6, s.bottom - 4);
    LineTo(h, s.right, s.bottom - 4);
    MoveToEx(h, s.right, s.top - 1, nullptr);
    LineTo(h, s.right, s.bottom - 3);

    CRect arrow(s.right - 5, s.bottom - 3, s.right + 1, s.bottom + 1);
    dc->FillSolidRect(&arrow, GetSysColor(COLOR_BTNFACE));
    SelectObject(h, palette_drawing::BlackPen());
    // LineTo leaves out its end point, so the rows are 5, 3 and 1 pixels wide: a triangle pointing
    // down.
    for (int i = 0; i < 3; ++i) {
        MoveToEx(h, s.right - 4 + i, s.bottom - 2 + i, nullptr);
        LineTo(h, s.right + 1 - i, s.bottom - 2 + i);
    }
    // The old pen goes back in before the context is handed back to its caller.
    SelectObject(h, oldPen);
}

void CColorButton::OnLButtonDown(UINT flags, CPoint point)
{
    CButton::OnLButtonDown(flags, point);
    // Converted only after the base call, which needs client coordinates; the palette is sent
    // screen coordinates.
    ClientToScreen(&point);
    if (!m_bPaletteOpen)
        OpenPalette(point);
    if (m_bPaletteOpen)
        ::PostMessage(m_hPalette, WM_LBUTTONDOWN, m_color, MAKELPARAM(point.x, point.y));
    CRect r;
    GetWindowRect(&r);
    if (CWnd* parent = GetParent()) {
        parent->ScreenToClient(&r);
        parent->InvalidateRect(&r, TRUE);
    }
}

void CColorButton::OpenPalette(CPoint)
{
    CRect r;
    GetWindowRect(&r);
    HWND palette = color_palette::Open(m_hWnd, r);
    // Without a palette the button stays in its closed state and OnLButtonDown forwards nothing.
    if (!palette)
        return;
    m_hPalette = palette;
    ::PostMessage(palette, color_palette::kSetColorMessage, m_color, 0);
    ::ShowWindow(palette, SW_SHOW);
    ::SetCapture(palette);
    m_bPaletteOpen = TRUE;
}

void CColorButton::ClosePalette()
{
    // Released only if the palette still holds the mouse, so another window's capture is left
    // alone.
    if (::GetCapture() == m_hPalette)
        ::ReleaseCapture();
    color_palette::Close(m_hPalette);
    m_bPaletteOpen = FALSE;
    m_hPalette = nullptr;
    // The press went to the palette: the button is up again.
    SetState(FALSE);
}

void CColorButton::OnLButtonUp(UINT flags, CPoint point)
{
    // Posted by the palette with the chosen colour; any other release is the button's own.
    if (!m_bPaletteOpen) {
        CButton::OnLButtonUp(flags, point);
        return;
    }
    if (!color_palette::TakePostedChoice()) {
        // A click on the button itself while the palette is open (the palette gave up the
        // mouse near its custom-colour button): it closes the palette and chooses nothing.
        ClosePalette();
        Invalidate(TRUE);
        return;
    }
    // In this posted release wParam carries the colour in place of the usual key flags.
    const COLORREF chosen = (COLORREF)GetCurrentMessage()->wParam;
    ClosePalette();
    // Choosing the current colour only repaints; the parent gets no click and so sees no edit.
    if (chosen == m_color)
        Invalidate(TRUE);
    else
        SetColor(chosen);
}

LRESULT CColorButton::OnCustomColor(WPARAM, LPARAM)
{
    // Closed before the modal dialog opens, so the palette no longer holds the mouse while the
    // dialog needs it.
    ClosePalette();
    Invalidate(TRUE);
    CColorDialog dialog(0);
    dialog.m_cc.Flags |= CC_FULLOPEN;
    if (dialog.DoModal() == IDOK)
        SetColor(dialog.GetColor());
    return 1;
}

BOOL CColorButton::OnSetCursor(CWnd*, UINT hitTest, UINT)
{
    // While the palette is open the pipette shows wherever the hit test is outside the client
    // area; without a pipette cursor the arrow stays.
    if (m_bPaletteOpen && m_hPipette && hitTest != HTCLIENT)
        ::SetCursor(m_hPipette);
    else
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

void CColorButton::OnDestroy()
{
    // Done while the button's window still exists, so the palette does not outlast the button it
    // reports to.
    if (m_bPaletteOpen)
        ClosePalette();
    CButton::OnDestroy();
}
