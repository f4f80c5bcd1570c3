/*
 * Creates, paints and runs the popup, whose working data sits in the one global g_state. Open
 * registers the window class and creates a CPaletteWnd, and WM_CREATE resets g_state. Mouse moves
 * then update the current colour and post cursor requests to the owner. A release posts that
 * colour to the owner as WM_LBUTTONUP and raises g_choicePosted, which the owner reads through
 * TakePostedChoice. Close destroys the window before it unregisters the class.
 */
#include "labelapp/propbar/ColorPalette.h"

#include "labelapp/propbar/ColorButton.h"
#include "labelapp/propbar/PaletteDrawing.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/controls/Button.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Window.h"

#include <cstring>

namespace color_palette
{

const char* const kClassName = "ColorPalette";

namespace
{

// Covers the swatch and the hex text but ends left of the small button at x 167, so refreshing the
// colour does not repaint that button.
const RECT kLowerArea { 0, 120, 150, 145 };
// Fits just inside the black frame that EraseBackground draws from 4,124 to 41,144.
const RECT kSwatch { 5, 125, 40, 143 };

// What the open palette knows; one palette is open at a time.
struct PaletteState {
    HWND owner = nullptr;
    // Shown in the swatch and posted to the owner on release.
    COLORREF current = 0;
    // Colour given by kSetColorMessage; current returns to it while the pointer is in the strip
    // below the cells.
    COLORREF opening = 0;
    // Index of the outlined cell, row by row, or -1 for none.
    int selected = -1;
    POINT down { 0, 0 };
    BOOL moved = FALSE;
    HFONT font = nullptr;
    HWND customButton = nullptr;
};
PaletteState g_state;
// The palette posted its choice to the owner, which has not taken it yet.
bool g_choicePosted = false;

// The casts to short keep the sign: a pointer left of or above the window gives negative
// coordinates, and 0xFFFB must read as -5, not 65531.
POINT PointOf(LPARAM lParam)
{
    return POINT { (short)LOWORD(lParam), (short)HIWORD(lParam) };
}

// The full 10 x 10 square, including the grid lines on its right and bottom. Index 21 is column 2,
// row 1, giving 20,10 to 30,20.
RECT CellRect(int index)
{
    const int x = 10 * (index % kColumns), y = 10 * (index / kColumns);
    return RECT { x, y, x + 10, y + 10 };
}

// Carries the request in lParam, 1 for the arrow and 0 otherwise, with a null wParam in place of a
// window handle.
void PostCursor(BOOL arrow)
{
    PostMessage(g_state.owner, WM_SETCURSOR, 0, arrow ? 1 : 0);
}

HFONT CreatePaletteFont()
{
    LOGFONT lf {};
    // Negative, so it is the character height and not the cell height.
    lf.lfHeight = -12;
    lf.lfWeight = 400;
    lf.lfCharSet = 134; // GB2312
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH;
    // SimSun by its GB2312 name.
    const char face[] = { (char)0xCB, (char)0xCE, (char)0xCC, (char)0xE5, 0 };
    // The size includes the terminating zero.
    std::memcpy(lf.lfFaceName, face, sizeof face);
    return CreateFontIndirect(&lf);
}

// Draws the grid on the last pixel of each 10-pixel step (9, 19, 29 and so on). Paint fills only 9
// x 9 pixels per cell, so these lines stay visible.
void EraseBackground(HDC dc)
{
    HGDIOBJ old = SelectObject(dc, palette_drawing::BlackPen());
    for (int x = 9; x <= 179; x += 10) {
        MoveToEx(dc, x, 0, nullptr);
        LineTo(dc, x, 120);
    }
    for (int y = 9; y <= 119; y += 10) {
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, 190, y);
    }
    RECT lower { 0, 120, kWidth, kHeight };
    FillRect(dc, &lower, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    // The hollow brush makes Rectangle draw just the frame and leave the grey inside it.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 4, 124, 41, 144);
    SelectObject(dc, oldBrush);
    SelectObject(dc, old);
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    auto fill = [dc](RECT r, COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &r, b);
        DeleteObject(b);
    };
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            fill(RECT { 10 * column, 10 * row, 10 * column + 9, 10 * row + 9 }, CellColor(column, row));
    // DrawFocusRect inverts pixels, so a second call over the same pixels would remove the
    // outline. The cells are refilled first, and the edges lying on grid lines are restored by the
    // erase, which is why MouseMove invalidates with TRUE.
    if (g_state.selected != -1) {
        RECT r = CellRect(g_state.selected);
        DrawFocusRect(dc, &r);
    }
    fill(kSwatch, g_state.current);
    const CString hex = ColorHexText(g_state.current);
    HGDIOBJ oldFont = SelectObject(dc, g_state.font ? g_state.font : GetStockObject(DEFAULT_GUI_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 80, 127, hex, hex.GetLength());
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

void MouseMove(HWND hwnd, LPARAM lParam)
{
    POINT p = PointOf(lParam);
    ClientToScreen(hwnd, &p);
    if (p.x == g_state.down.x && p.y == g_state.down.y) {
        PostCursor(FALSE);
        return;
    }
    // From here a release counts as a choice wherever it happens; the next button press clears
    // this.
    g_state.moved = TRUE;
    HWND under = WindowFromPoint(p);
    if (!under) {
        PostCursor(FALSE);
        return;
    }
    // What the screen shows under the pointer (the pipette).
    HDC screen = GetDC(nullptr);
    // Gives CLR_INVALID where the point cannot be read; the checks below then keep the previous
    // colour.
    const COLORREF pixel = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);

    RECT window;
    GetWindowRect(hwnd, &window);
    if (!PtInRect(&window, p)) {
        if (pixel != CLR_INVALID)
            g_state.current = pixel;
        InvalidateRect(hwnd, &kLowerArea, TRUE);
        PostCursor(FALSE);
        return;
    }
    // Measured from the window corner, so the one-pixel border is included: offset 10 is client
    // pixel 9, a grid line. CellAt relies on this.
    const int dx = p.x - window.left, dy = p.y - window.top;
    int index = -1;
    BOOL arrow = FALSE;
    if (dy < 120) {
        index = CellAt(dx, dy);
    } else {
        g_state.current = g_state.opening;
        if (under == g_state.customButton)
            ReleaseCapture(); // so that the small button can be clicked
        else
            arrow = TRUE;
    }
    // Repaints only when the cell changes, which avoids flicker while the pointer moves inside one
    // cell. On a grid line the index is -1 and the last colour stays.
    if (index != g_state.selected) {
        if (g_state.selected != -1) {
            RECT old = CellRect(g_state.selected);
            InvalidateRect(hwnd, &old, TRUE);
        }
        if (index != -1) {
            if (pixel != CLR_INVALID)
                g_state.current = pixel;
            RECT cell = CellRect(index);
            InvalidateRect(hwnd, &cell, TRUE);
        }
        InvalidateRect(hwnd, &kLowerArea, TRUE);
        g_state.selected = index;
    }
    PostCursor(arrow);
}

// Accepts a release after a move, or one exactly where the button went down. The colour travels in
// wParam, where a real WM_LBUTTONUP has its key flags, so the owner needs g_choicePosted to tell
// the two apart.
void MouseUp(LPARAM lParam)
{
    const POINT p = PointOf(lParam);
    if (g_state.moved || (p.x == g_state.down.x && p.y == g_state.down.y)) {
        g_choicePosted = true;
        PostMessage(g_state.owner, WM_LBUTTONUP, g_state.current, lParam);
    }
}

// The small button that opens the colour dialog.
class CCustomColorButton : public CButton
{
public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override { palette_drawing::DrawCustomButton(dis); }
};

class CPaletteWnd : public CWnd
{
public:
    explicit CPaletteWnd(HWND owner)
        : m_owner(owner)
    {
    }

protected:
    // The window owns its object, so it must be allocated with new and its pointer not used after
    // destruction.
    void PostNcDestroy() override { delete this; }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        if (LOWORD(wParam) == kCustomButtonId)
            ::PostMessage(g_state.owner, WM_COLORBUTTON_CUSTOM, 0, 0);
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_CREATE:
            // Clears whatever the previous palette left, so the owner has to be set again from
            // m_owner. The opening colour stays 0, black, until kSetColorMessage arrives.
            g_state = PaletteState {};
            g_state.owner = m_owner;
            g_state.current = GetSysColor(COLOR_BTNFACE);
            g_state.font = CreatePaletteFont();
            // A failure here does not stop the palette: customButton stays null and matches no
            // window under the pointer.
            if (m_custom.Create(
                    "", WS_VISIBLE | BS_OWNERDRAW, CRect(167, 126, 183, 142), this, kCustomButtonId))
                g_state.customButton = m_custom.m_hWnd;
            return 0;
        case WM_DESTROY:
            if (g_state.font)
                DeleteObject(g_state.font);
            g_state.font = nullptr;
            g_state.customButton = nullptr;
            break;
        case kSetColorMessage:
            g_state.current = g_state.opening = (COLORREF)wParam;
            return 0;
        case WM_ERASEBKGND:
            // Not passed on, so the white class brush is not used; Paint covers the cells.
            EraseBackground((HDC)wParam);
            return 0;
        case WM_PAINT:
            Paint(m_hWnd);
            return 0;
        case WM_LBUTTONDOWN:
            g_state.down = PointOf(lParam);
            g_state.moved = FALSE;
            ::InvalidateRect(m_hWnd, &kSwatch, TRUE);
            return 0;
        case WM_LBUTTONUP:
            MouseUp(lParam);
            return 0;
        case WM_ACTIVATE:
            // Losing activation ends the pick in the same way as a release.
            if (LOWORD(wParam) == WA_INACTIVE)
                MouseUp(lParam);
            return 0;
        case WM_MOUSEMOVE:
            MouseMove(m_hWnd, lParam);
            return 0;
        default:
            break;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    HWND m_owner;
    CCustomColorButton m_custom;
};

} // namespace

// Beyond the grey column, red selects one of six 6 x 6 blocks, three across and two down; green
// grows across a block and blue down it. Column 8, row 7 gives c = 7, so red is 51 * (1 + 3) =
// 204, green 51 and blue 51. The arguments are not range-checked.
COLORREF CellColor(int column, int row)
{
    static const BYTE grey[kRows] = { 255, 232, 209, 186, 163, 140, 117, 94, 71, 48, 23, 0 };
    if (column == 0)
        return RGB(grey[row], grey[row], grey[row]);
    const int c = column - 1;
    return RGB(51 * (c / 6 + 3 * (row / 6)), 51 * (c % 6), 51 * (row % 6));
}

int CellAt(int dx, int dy)
{
    // Multiples of 10 are grid lines because the offsets include the border. Offset 25,13 passes
    // and gives 2 + 19 * 1 = 21.
    if (dx <= 0 || dy <= 0 || dx % 10 == 0 || dy % 10 == 0 || dx >= 10 * kColumns || dy >= 10 * kRows)
        return -1;
    return dx / 10 + kColumns * (dy / 10);
}

HWND Open(HWND owner, const RECT& buttonRect)
{
    // A flag left from an earlier palette would make the next ordinary release look like a choice.
    g_choicePosted = false;
    // The layer's default procedure under the palette's own class.
    WNDCLASS base {};
    ::GetClassInfo(nullptr, AfxRegisterWndClass(0), &base);
    WNDCLASS wc {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = base.lpfnWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = kClassName;
    WNDCLASS existing;
    // Registering a name twice fails, so a class that is still registered is reused.
    if (!GetClassInfo(wc.hInstance, kClassName, &existing) && !RegisterClass(&wc))
        return nullptr;

    HDC screen = GetDC(nullptr);
    const int horz = GetDeviceCaps(screen, HORZRES), vert = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    // Overlaps the button by one pixel row.
    int x = buttonRect.left, y = buttonRect.bottom - 1;
    if (x > horz - kWidth)
        x = horz - kWidth;
    else if (x < 0)
        x = 0;
    // Too low to fit: the palette moves up to end at the button's bottom edge. With a screen
    // height of 1080 and a button bottom of 1000, y changes from 999 to 849.
    if (y > vert - kHeight)
        y = buttonRect.bottom - 151;
    auto* palette = new CPaletteWnd(owner);
    if (!palette->CreateEx(WS_EX_TOPMOST, kClassName, "Palatte", WS_POPUP | WS_VISIBLE | WS_BORDER, x, y,
            kWidth, kHeight, owner, nullptr, nullptr)) {
        delete palette;
        UnregisterClass(kClassName, AfxGetInstanceHandle());
        return nullptr;
    }
    return palette->m_hWnd;
}

bool TakePostedChoice()
{
    // Reading clears the flag, so one posted choice is not taken twice.
    const bool posted = g_choicePosted;
    g_choicePosted = false;
    return posted;
}

void Close(HWND palette)
{
    // Accepts null and a window already gone. Destruction comes first because a class cannot be
    // unregistered while a window of it exists.
    if (palette && IsWindow(palette))
        DestroyWindow(palette);
    UnregisterClass(kClassName, AfxGetInstanceHandle());
}

} // namespace color_palette
