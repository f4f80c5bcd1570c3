/*
 * Paints a progress control as a shaded bar with centred text, and places such a bar in a
 * status-bar pane. One base colour is expanded into shades and matching pens, which the drawing
 * routines pick by index. Painting goes to an off-screen bitmap that is copied to the window in
 * one go. While animated, moving stripes fill the whole client area and a timer advances their
 * phase. The status-bar variant forwards its calls as progress messages and fits itself to its
 * pane again whenever its background is to be erased.
 */
#include "controls/ShadedProgress.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/win/Messages.h"

namespace
{

constexpr UINT_PTR kAnimTimer = 100;
constexpr UINT kAnimMs = 25;
constexpr BYTE kShadeStep = 51;

#ifndef SB_SETTEXT
// The text messages have their ANSI numbers here, matching the char buffers sent with them.
#define SB_SETTEXT (WM_USER + 1)
#define SB_GETTEXT (WM_USER + 2)
#define SB_GETTEXTLENGTH (WM_USER + 3)
#define SB_GETRECT (WM_USER + 10)
#endif
constexpr int kStatusBarId = 0xE801;
constexpr UINT kIdleMessage = 0xE001; // AFX_IDS_IDLEMESSAGE

// Floor of a halved signed difference.
int halfFloor(int d)
{
    // Integer division truncates towards zero, so negatives need their own branch: -5 gives -(6 /
    // 2) = -3, where -5 / 2 would give -2.
    return d >= 0 ? d / 2 : -((-d + 1) / 2);
}

} // namespace

COLORREF LightenColor(COLORREF color, BYTE step)
{
    // A channel that would pass 255 is kept, not clipped, so the hue can shift: (230, 100, 0)
    // raised by 51 becomes (230, 151, 51).
    auto up = [step](int c) { return c + step <= 255 ? c + step : c; };
    return RGB(up(GetRValue(color)), up(GetGValue(color)), up(GetBValue(color)));
}

COLORREF DarkenColor(COLORREF color, BYTE step)
{
    // Without the test a low channel would go negative and wrap in RGB: 30 - 51 = -21 would become
    // 235.
    auto down = [step](int c) { return c >= step ? c - step : c; };
    return RGB(down(GetRValue(color)), down(GetGValue(color)), down(GetBValue(color)));
}

// ------------------------------------------------------------------ CShadedProgressCtrl

BEGIN_MESSAGE_MAP(CShadedProgressCtrl, CProgressCtrl)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CShadedProgressCtrl::CShadedProgressCtrl(const controls::ProgressConfig& config)
    : config_(config)
{
    // The shades come before the pens, because a pen takes its colour when it is created.
    shades_.base = ::GetSysColor(COLOR_HIGHLIGHT);
    ComputeShades();
    CreatePens();
}

CShadedProgressCtrl::~CShadedProgressCtrl()
{
    DeletePens();
}

// Derives the tones in a chain, each from the one before. A base channel of 100 gives light 151,
// lighter 202, lightest 253 and dark 49; darker stays at 49, since 49 is less than the step. The
// shadow tones come from the system colours and do not depend on the base.
void CShadedProgressCtrl::ComputeShades()
{
    Shades& s = shades_;
    s.light = LightenColor(s.base, kShadeStep);
    s.lighter = LightenColor(s.light, kShadeStep);
    s.lightest = LightenColor(s.lighter, kShadeStep);
    s.dark = DarkenColor(s.base, kShadeStep);
    s.darker = DarkenColor(s.dark, kShadeStep);
    s.darkShadow = ::GetSysColor(COLOR_3DDKSHADOW);
    s.shadow = ::GetSysColor(COLOR_BTNSHADOW);
    // Halfway from shadow to dark shadow, rounded down: 160 and 105 differ by -55, which halves to
    // -28 and gives 132.
    auto mid = [](int shadow, int dark) { return shadow + halfFloor(dark - shadow); };
    s.midShadow = RGB(mid(GetRValue(s.shadow), GetRValue(s.darkShadow)),
        mid(GetGValue(s.shadow), GetGValue(s.darkShadow)), mid(GetBValue(s.shadow), GetBValue(s.darkShadow)));
}

void CShadedProgressCtrl::CreatePens()
{
    DeletePens();
    // The order must match enum Pen, because the drawing routines index the pens by it. The
    // lightest tone has no pen, as it is only used for solid fills.
    const COLORREF colours[PEN_COUNT] = { shades_.base, shades_.light, shades_.lighter, shades_.dark,
        shades_.darker, shades_.darkShadow, shades_.midShadow, shades_.shadow };
    for (int i = 0; i < PEN_COUNT; ++i)
        pens_[i] = new CPen(PS_SOLID, 1, colours[i]);
}

// Deleting is possible at any time between paints, because each drawing routine selects the old
// pen back before it returns. Clearing the pointers lets CreatePens and the destructor call this
// repeatedly.
void CShadedProgressCtrl::DeletePens()
{
    for (CPen*& p : pens_) {
        delete p;
        p = nullptr;
    }
}

void CShadedProgressCtrl::SetBarColor(COLORREF color)
{
    shades_.base = color;
    ComputeShades();
    CreatePens();
    // The colour may be set before the window exists; the first paint then uses the new pens.
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CShadedProgressCtrl::SetAnimate(BOOL animate)
{
    animate_ = animate;
    // Without a window only the flag is kept. The timer is started by a call made once the window
    // exists.
    if (!m_hWnd)
        return;
    if (animate) {
        animStep_ = 0;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        SetTimer(kAnimTimer, kAnimMs, nullptr);
    } else {
        KillTimer(kAnimTimer);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

int CShadedProgressCtrl::scaledPos(int scale) const
{
    int lower = 0, upper = 0;
    GetRange(lower, upper);
    // An empty range draws an empty bar instead of dividing by zero.
    if (upper == lower)
        return 0;
    // The scale is 100 for the percentage or a length in pixels for the bar. Position 50 in a
    // range of 0 to 200 gives 25 percent. The 64-bit product matters for large ranges: 50,000,000
    // * 100 does not fit in an int.
    return (int)(((long long)GetPos() - lower) * scale / ((long long)upper - lower));
}

CString CShadedProgressCtrl::CaptionText() const
{
    const int percent = scaledPos(100);
    CString text;
    // A fixed caption from the configuration takes the place of the caption member; "Writing" at
    // 42 percent gives "Writing... 42%".
    if (config_.numberOnly)
        text.Format("%d%%", percent);
    else
        text.Format("%s... %d%%", config_.fixedCaption ? config_.fixedCaption : (LPCTSTR)caption, percent);
    return text;
}

BOOL CShadedProgressCtrl::OnEraseBkgnd(CDC* dc)
{
    // The bar paints every pixel itself, unless the program has its background erased first.
    if (config_.erasesBackground)
        return CProgressCtrl::OnEraseBkgnd(dc);
    return TRUE;
}

void CShadedProgressCtrl::OnTimer(UINT_PTR id)
{
    if (id != kAnimTimer) {
        CProgressCtrl::OnTimer(id);
        return;
    }
    // Stopped during the synchronous repaint and started afresh after it, so the next 25 ms count
    // from the end of the drawing.
    KillTimer(kAnimTimer);
    // The stripes repeat every 20 pixels, so going from 19 back to 0 continues the motion without
    // a jump. A full cycle takes at least 20 * 25 = 500 ms.
    animStep_ = (animStep_ + 1) % 20;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    SetTimer(kAnimTimer, kAnimMs, nullptr);
}

void CShadedProgressCtrl::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC mem;
    mem.CreateCompatibleDC(&paint);
    CBitmap image;
    // Made compatible with the window's DC, because a new memory DC holds a monochrome bitmap and
    // would yield another one.
    image.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* oldImage = mem.SelectObject(&image);

    mem.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    const bool vertical = (GetStyle() & PBS_VERTICAL) != 0;
    CRect bar = client;
    // Only a bar at rest is cut to the position: at 25 percent a client 200 wide is filled up to x
    // = 50, and one 100 high from y = 75 down. Animated, the bar keeps the full client area and
    // the position shows in the text alone.
    if (!animate_) {
        if (vertical)
            bar.top = bar.bottom - scaledPos(client.Height());
        else
            bar.right = scaledPos(client.Width());
    }
    mem.FillSolidRect(&bar, shades_.lightest);
    if (animate_) {
        if (vertical)
            DrawVerticalStripes(&mem, bar);
        else
            DrawHorizontalStripes(&mem, bar);
    } else if (vertical) {
        DrawVerticalBar(&mem, bar);
    } else {
        DrawHorizontalBar(&mem, bar);
    }

    CFont font;
    font.CreateFont(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
    CFont* oldFont = mem.SelectObject(&font);
    mem.SetBkMode(TRANSPARENT);
    CString text = CaptionText();
    CRect textRect = client;
    mem.DrawText(text, -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Deselected before the local font is destroyed, as GDI objects must not be deleted while a DC
    // holds them.
    mem.SelectObject(oldFont);

    paint.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    // Locals are destroyed in reverse order, the bitmap before its DC, so it has to be deselected
    // here.
    mem.SelectObject(oldImage);
}

// Builds the rounded edge from nested one-pixel lines over the lightest fill, with single pixels
// shaping the left corners. LineTo leaves out its end point: with a = 0 and c = 50 the first line
// covers x = 2 to 47. A following LineTo starts at that point, so joined strokes have no gap.
void CShadedProgressCtrl::DrawHorizontalBar(CDC* dc, const CRect& bar)
{
    const int a = bar.left, b = bar.top, c = bar.right, d = bar.bottom;
    // At zero width the strokes at fixed offsets would still leave marks, so an empty bar draws
    // nothing.
    if (a == c)
        return;
    CPen* old = dc->SelectObject(pens_[LIGHT]);
    dc->MoveTo(a + 2, d - 4);
    dc->LineTo(c - 2, d - 4);
    dc->MoveTo(a + 2, b + 2);
    dc->LineTo(c - 2, b + 2);
    dc->SetPixel(a + 1, d - 3, shades_.light);
    dc->SetPixel(a + 1, b + 1, shades_.light);

    dc->SelectObject(pens_[LIGHTER]);
    dc->MoveTo(a + 2, d - 5);
    dc->LineTo(c - 3, d - 5);
    dc->LineTo(c - 3, b + 3);
    // Drawn leftwards, so the left-out end is a + 1 and the line stops at a + 2, where the bottom
    // one began.
    dc->LineTo(a + 1, b + 3);
    dc->SetPixel(a + 1, d - 4, shades_.lighter);
    dc->SetPixel(a + 1, b + 2, shades_.lighter);

    dc->SelectObject(pens_[BASE]);
    dc->MoveTo(a, d - 1);
    dc->LineTo(a, b);
    dc->LineTo(a + 2, b);
    dc->SetPixel(a + 1, d - 2, shades_.base);
    dc->MoveTo(a + 2, d - 3);
    dc->LineTo(c - 2, d - 3);
    dc->MoveTo(a + 2, b + 1);
    dc->LineTo(c - 1, b + 1);

    dc->SelectObject(pens_[DARK]);
    dc->MoveTo(a + 2, d - 2);
    dc->LineTo(c - 2, d - 2);
    dc->LineTo(c - 2, b + 1);
    dc->MoveTo(a + 2, b);
    dc->LineTo(c, b);
    dc->SetPixel(a + 1, d - 1, shades_.dark);

    dc->SelectObject(pens_[DARKER]);
    dc->MoveTo(a + 2, d - 1);
    dc->LineTo(c - 1, d - 1);
    dc->LineTo(c - 1, b);

    // The right edge is exclusive, so these two shadow columns lie just beyond the fill; on a full
    // bar they fall outside the bitmap.
    dc->SelectObject(pens_[MID_SHADOW]);
    dc->MoveTo(c, b);
    dc->LineTo(c, d);
    dc->SelectObject(pens_[SHADOW]);
    dc->MoveTo(c + 1, b);
    dc->LineTo(c + 1, d);
    dc->SelectObject(old);
}

// Shades the bar across its width: from the left the columns run dark, base, light, lighter, then
// the fill, then lighter, light, base, dark and darker. In row t, just under the top edge, the
// side columns mostly take the next lighter tone, which softens the upper corners.
void CShadedProgressCtrl::DrawVerticalBar(CDC* dc, const CRect& bar)
{
    const int a = bar.left, b = bar.top, c = bar.right, d = bar.bottom;
    const int t = bar.top + 1;
    CPen* old = dc->SelectObject(pens_[DARK]);
    // The side lines run from d - 3 up to t. With a height of 3 that start already lies above t
    // and the strokes would turn round, so a low bar is a plain rectangle, outlined by the dark
    // pen selected above.
    if (bar.Height() < 4) {
        CBrush fill(shades_.base);
        CBrush* oldBrush = dc->SelectObject(&fill);
        dc->Rectangle(&bar);
        dc->SelectObject(oldBrush);
        dc->SelectObject(old);
        return;
    }
    dc->SelectObject(pens_[BASE]);
    dc->MoveTo(a, t);
    dc->LineTo(a, b);
    dc->LineTo(c, b);
    dc->MoveTo(a + 1, d - 2);
    dc->LineTo(a + 1, t);
    dc->MoveTo(c - 3, d - 3);
    dc->LineTo(c - 3, t);
    dc->SetPixel(c - 2, t, shades_.base);

    dc->SelectObject(pens_[LIGHT]);
    dc->MoveTo(a + 2, d - 3);
    dc->LineTo(a + 2, t);
    dc->MoveTo(c - 4, d - 3);
    dc->LineTo(c - 4, t);
    dc->SetPixel(a + 1, t, shades_.light);
    dc->SetPixel(c - 3, t, shades_.light);

    dc->SelectObject(pens_[LIGHTER]);
    dc->MoveTo(a + 3, d - 3);
    dc->LineTo(a + 3, t);
    dc->MoveTo(c - 5, d - 3);
    dc->LineTo(c - 5, t);
    dc->SetPixel(a + 2, t, shades_.lighter);
    dc->SetPixel(c - 4, t, shades_.lighter);

    dc->SelectObject(pens_[DARK]);
    dc->MoveTo(a, d - 1);
    dc->LineTo(a, t);
    dc->MoveTo(a + 2, d - 2);
    dc->LineTo(c - 2, d - 2);
    dc->LineTo(c - 2, t);
    dc->SetPixel(c - 1, t, shades_.dark);

    dc->SelectObject(pens_[DARKER]);
    dc->MoveTo(a + 1, d - 1);
    dc->LineTo(c - 1, d - 1);
    dc->LineTo(c - 1, t);
    dc->SelectObject(old);
}

// Draws slanted stripes 20 pixels apart, each shaded by nine strokes over the lightest fill.
void CShadedProgressCtrl::DrawHorizontalStripes(CDC* dc, const CRect& bar)
{
    const int a = bar.left, b = bar.top, d = bar.bottom;
    const int h = d - b;
    const int n = bar.Width() / 20 + 2;
    struct Stroke {
        int k;
        Pen pen;
    };
    // Offset 5 is left out, so the lightest fill shows through as the highlight between the two
    // lighter strokes. The table holds pen indexes, not pens, and so stays valid when a new bar
    // colour replaces the pens.
    static const Stroke strokes[] = { { 0, DARKER }, { 1, DARK }, { 9, DARK }, { 2, BASE }, { 8, BASE },
        { 3, LIGHT }, { 7, LIGHT }, { 4, LIGHTER }, { 6, LIGHTER } };
    CPen* old = dc->SelectObject(pens_[BASE]);
    for (int i = 0; i < n; ++i) {
        // With a = 0, h = 20 and phase 0 the stripes have x = 1, 21, 41 and so on at the bottom;
        // their tops lie h pixels further left. Each phase step moves them one pixel right.
        const int x = animStep_ + a + h - 19 + 20 * i;
        for (const Stroke& s : strokes) {
            dc->SelectObject(pens_[s.pen]);
            dc->MoveTo(x + s.k - h, b);
            dc->LineTo(x + s.k, d);
        }
    }
    dc->SelectObject(old);
}

void CShadedProgressCtrl::DrawVerticalStripes(CDC* dc, const CRect& bar)
{
    const int a = bar.left, c = bar.right, d = bar.bottom;
    const int n = bar.Height() / 20 + 2;
    struct Stroke {
        int k;
        Pen pen;
    };
    static const Stroke strokes[] = { { 0, DARKER }, { 1, DARK }, { 9, DARK }, { 2, BASE }, { 8, BASE },
        { 3, LIGHT }, { 7, LIGHT }, { 4, LIGHTER }, { 6, LIGHTER } };
    CPen* old = dc->SelectObject(pens_[BASE]);
    for (int i = 0; i < n; ++i) {
        // The phase is subtracted, so the stripes climb, the way a vertical bar fills. With d =
        // 100 and phase 0, y is 101, 81, 61 and so on.
        const int y = d - animStep_ + 1 - 20 * i;
        for (const Stroke& s : strokes) {
            dc->SelectObject(pens_[s.pen]);
            dc->MoveTo(a, y + s.k - 1);
            // Goes down as many rows as it goes right, which keeps the slant at 45 degrees for any
            // width.
            dc->LineTo(c + 1, y + s.k - 1 + (c + 1 - a));
        }
    }
    dc->SelectObject(old);
}

// ------------------------------------------------------------------ CProgressBar

IMPLEMENT_DYNCREATE(CProgressBar, CProgressCtrl)

BEGIN_MESSAGE_MAP(CProgressBar, CShadedProgressCtrl)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CProgressBar::CProgressBar() = default;

// The result of Create is not passed on. If it failed there is no window, and the methods that
// need one return early.
CProgressBar::CProgressBar(LPCTSTR label, int sizePercent, int maxValue, BOOL smooth, int pane)
{
    Create(label, sizePercent, maxValue, smooth, pane);
}

CProgressBar::~CProgressBar()
{
    if (m_hWnd)
        DestroyWindow();
}

CWnd* CProgressBar::FindStatusBar()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd)
        return nullptr;
    CWnd* bar = main->GetDescendantWindow(kStatusBarId);
    if (!bar)
        return nullptr;
    char cls[64] = {};
    ::GetClassName(bar->m_hWnd, cls, sizeof cls);
    // Another control could carry the same id, so the window class decides. If the class name
    // cannot be read, the zeroed buffer fails the comparison.
    return strcmp(cls, STATUSCLASSNAME) == 0 ? bar : nullptr;
}

BOOL CProgressBar::Create(LPCTSTR label, int sizePercent, int maxValue, BOOL smooth, int pane)
{
    CWnd* bar = FindStatusBar();
    if (!bar)
        return FALSE;
    CRect paneRect;
    // This rectangle only serves to create the window; PlaceInPane works out the final one.
    bar->SendMessage(SB_GETRECT, (WPARAM)pane, (LPARAM)&paneRect);
    if (!CProgressCtrl::Create(WS_CHILD | WS_VISIBLE | (smooth ? PBS_SMOOTH : 0), paneRect, bar, 1))
        return FALSE;
    CProgressCtrl::SetRange32(0, maxValue);
    CProgressCtrl::SetStep(1);
    label_ = label ? label : "";
    sizePercent_ = sizePercent;
    pane_ = pane;
    // The low word holds the length and the high word the drawing style, hence the mask. The
    // buffer below has one more character for the terminator.
    int length = (int)bar->SendMessage(SB_GETTEXTLENGTH, (WPARAM)pane) & 0xFFFF;
    std::string saved((size_t)length + 1, '\0');
    bar->SendMessage(SB_GETTEXT, (WPARAM)pane, (LPARAM)saved.data());
    savedPaneText_ = saved.c_str();
    // Comes last, because it reads the label, size and pane set above and may overwrite the pane
    // text just saved.
    PlaceInPane();
    return TRUE;
}

void CProgressBar::RestorePane()
{
    CWnd* bar = FindStatusBar();
    if (!m_hWnd || !bar)
        return;
    // Hidden first, since PlaceInPane writes the label only while the bar is visible and so leaves
    // the restored text alone.
    ShowWindow(SW_HIDE);
    CString text = savedPaneText_;
    if (pane_ == 0 && text.IsEmpty())
        text.LoadString(kIdleMessage);
    bar->SendMessage(SB_SETTEXT, (WPARAM)pane_, (LPARAM)(LPCTSTR)text);
    bar->UpdateWindow();
}

void CProgressBar::SetLabel(LPCTSTR label)
{
    label_ = label ? label : "";
    PlaceInPane();
}

void CProgressBar::SetSizePercent(int percent)
{
    sizePercent_ = percent;
    PlaceInPane();
}

COLORREF CProgressBar::SetFillColor(COLORREF color)
{
    if (!m_hWnd)
        return CLR_DEFAULT;
    return (COLORREF)SendMessage(PBM_SETBARCOLOR, 0, (LPARAM)color);
}

COLORREF CProgressBar::SetBackColor(COLORREF color)
{
    if (!m_hWnd)
        return CLR_DEFAULT;
    return (COLORREF)SendMessage(CCM_SETBKCOLOR, 0, (LPARAM)color);
}

BOOL CProgressBar::SetRange(int lower, int upper, int step)
{
    if (!m_hWnd)
        return FALSE;
    // The 32-bit message passes each limit in its own parameter, so values above 65535 are kept.
    SendMessage(PBM_SETRANGE32, (WPARAM)lower, upper);
    SendMessage(PBM_SETSTEP, (WPARAM)step);
    return TRUE;
}

int CProgressBar::SetPos(int pos)
{
    if (!m_hWnd)
        return 0;
    // Brings back a bar that RestorePane has hidden; OffsetPos and StepIt do the same.
    ShowWindow(SW_SHOW);
    return (int)SendMessage(PBM_SETPOS, (WPARAM)pos);
}

int CProgressBar::OffsetPos(int delta)
{
    if (!m_hWnd)
        return 0;
    ShowWindow(SW_SHOW);
    return (int)SendMessage(PBM_DELTAPOS, (WPARAM)delta);
}

int CProgressBar::SetStep(int step)
{
    if (!m_hWnd)
        return 0;
    return (int)SendMessage(PBM_SETSTEP, (WPARAM)step);
}

int CProgressBar::StepIt()
{
    if (!m_hWnd)
        return 0;
    ShowWindow(SW_SHOW);
    return (int)SendMessage(PBM_STEPIT);
}

// Writes the label into the pane and moves the bar into the space right of it. It measures with
// the status bar's own font, so that the gap matches the text as drawn.
void CProgressBar::PlaceInPane()
{
    CWnd* bar = FindStatusBar();
    if (!m_hWnd || !bar)
        return;
    if (IsWindowVisible()) {
        bar->SendMessage(SB_SETTEXT, (WPARAM)pane_, (LPARAM)(LPCTSTR)label_);
        bar->UpdateWindow();
    }
    CSize labelSize, blank;
    {
        CClientDC dc(bar);
        CFont* old = dc.SelectObject(bar->GetFont());
        labelSize = dc.GetTextExtent(label_);
        blank = dc.GetTextExtent(" ");
        if (old)
            dc.SelectObject(old);
    }
    CRect place;
    bar->SendMessage(SB_GETRECT, (WPARAM)pane_, (LPARAM)&place);
    if (!label_.IsEmpty())
        place.left += labelSize.cx + 4 * blank.cx;
    // In a pane from 0 to 300 with a label 60 wide and blanks of 3, left is 72. At 50 percent half
    // of the remaining 228 goes, and right becomes 186.
    place.right -= (100 - sizePercent_) * (place.right - place.left) / 100;
    // A label wider than the pane pushes left past right; the bar then gets zero width.
    if (place.right < place.left)
        place.right = place.left;
    const int inset = (place.bottom - place.top) / 10;
    place.top += inset;
    place.bottom -= inset;
    // Moving repaints the bar, which can cause another erase and another call here, so it moves
    // only on a real change.
    if (place != placement_) {
        MoveWindow(&place, TRUE);
        placement_ = place;
    }
}

// An erase is the cue to follow a pane that was resized. Default then hands the message to the
// control's own procedure, past the base class's handler and its configuration.
BOOL CProgressBar::OnEraseBkgnd(CDC*)
{
    PlaceInPane();
    return (BOOL)Default();
}
