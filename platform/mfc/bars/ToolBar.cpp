// CToolBar: buttons from a TOOLBAR resource, laid out along the bar, drawn flat with their
// images, hot and pressed states, commands on click, tips and fly-by prompts.
#include "platform/mfc/bars/ToolBar.h"

#include "platform/mfc/afxwin.h"
#include "platform/mfc/controls/ImageList.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <algorithm>

// Runs a tool bar from two parallel lists, the buttons and their rectangles. LoadToolBar reads a
// resource and hands the ids to SetButtons, and layout places the rectangles that painting and
// hitTest share. The mouse handlers keep two indices, hot_ for the button under the pointer and
// pressed_ for the one held down, and a release over the pressed button posts its command. Update
// handlers reach the buttons through CToolCmdUI and SetButtonStyle, which repaints only on a real
// change. Code that replaces the buttons must reset both indices and lay out again.
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace
{
const int separatorWidth = 6;
const int barMargin = 2;

// A button's commands: Enable and SetCheck change its style.
class CToolCmdUI : public CCmdUI
{
public:
    // Works on the button that OnUpdateCmdUI has put in m_nIndex, with m_pOther as the bar. Only
    // the disabled bit changes, so a checked button stays checked while greyed.
    void Enable(BOOL on) override
    {
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CToolBar*>(m_pOther);
        UINT style = bar->GetButtonStyle((int)m_nIndex) & ~TBBS_DISABLED;
        bar->SetButtonStyle((int)m_nIndex, on ? style : style | TBBS_DISABLED);
    }
    void SetCheck(int check) override
    {
        auto* bar = static_cast<CToolBar*>(m_pOther);
        // Both bits are cleared first, so a button is never checked and indeterminate at once. 1
        // sets checked, 2 sets indeterminate, and any other value leaves both off.
        UINT style = bar->GetButtonStyle((int)m_nIndex) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        bar->SetButtonStyle((int)m_nIndex,
            style
                | (check == 1        ? TBBS_CHECKED
                        : check == 2 ? TBBS_INDETERMINATE
                                     : 0));
    }
    // Buttons show images only, so text from a handler shared with a menu item is dropped.
    void SetText(LPCTSTR) override { }
};

// Reads a little-endian word byte by byte, so p needs no alignment: bytes 0x10 0x00 give 16. The
// caller makes sure that two bytes are there.
WORD readWord(const BYTE* p)
{
    return (WORD)(p[0] | (p[1] << 8));
}

} // namespace

CImageList* CToolBarCtrl::SetImageList(CImageList* list)
{
    // After the swap, list holds the previous images, which go back to the caller as in MFC. The
    // control only borrows its lists and deletes none of them.
    std::swap(normal_, list);
    if (bar_ && bar_->m_hWnd)
        bar_->Invalidate();
    return list;
}

CImageList* CToolBarCtrl::SetHotImageList(CImageList* list)
{
    std::swap(hot_, list);
    return list;
}

CImageList* CToolBarCtrl::SetDisabledImageList(CImageList* list)
{
    std::swap(disabled_, list);
    return list;
}

CToolBar::CToolBar()
{
    // The back pointer lets the control repaint the bar when its normal images change.
    ctrl_.bar_ = this;
}

CToolBar::~CToolBar()
{
    // Only the list LoadToolBar created belongs to the bar; lists set through the control stay
    // with whoever made them.
    delete ownImages_;
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(parent, 0, style, CRect(0, 0, 0, 0), id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, CRect borders, UINT id)
{
    setUpBar(parent, style);
    m_rectBorders = borders;
    LPCTSTR cls
        = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
    if (!CWnd::CreateEx(
            0, cls, nullptr, windowStyle(style) | WS_CHILD, CRect(0, 0, 100, buttonSize_.cy + 4), parent, id))
        return FALSE;
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id)
{
    // WORD version 1, width, height, count, then the count button ids (0 for a separator).
    HRSRC res = ::FindResource(AfxGetResourceHandle(), MAKEINTRESOURCE(id), RT_TOOLBAR);
    if (!res)
        return FALSE;
    DWORD size = ::SizeofResource(AfxGetResourceHandle(), res);
    auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(AfxGetResourceHandle(), res)));
    // The eight header bytes must be there before the first word is read.
    if (!data || size < 8 || readWord(data) != 1)
        return FALSE;
    WORD width = readWord(data + 2), height = readWord(data + 4), count = readWord(data + 6);
    // The count comes from the resource itself, so it is checked against the real size before the
    // ids are read: five entries need 8 + 2 * 5 = 18 bytes.
    if (width == 0 || height == 0 || size < 8u + 2u * count)
        return FALSE;
    std::vector<UINT> ids(count);
    for (WORD i = 0; i < count; ++i)
        ids[i] = readWord(data + 8 + 2 * i);
    auto* images = new CImageList;
    // The bitmap has the same id as the TOOLBAR resource, and its light grey pixels become
    // transparent. Nothing in the bar has changed yet, so a failure up to here leaves the old
    // buttons in place.
    if (!images->Create(id, width, 0, RGB(192, 192, 192))) {
        delete images;
        return FALSE;
    }
    delete ownImages_;
    ownImages_ = images;
    if (!ctrl_.normal_)
        ctrl_.normal_ = images;
    // Seven extra pixels each way leave room for the edge and the one-pixel shift of a pressed
    // image: 16 x 15 images give 23 x 22 buttons.
    SetSizes(CSize(width + 7, height + 7), CSize(width, height));
    return SetButtons(ids.data(), (int)ids.size());
}

BOOL CToolBar::SetButtons(const UINT* ids, int count)
{
    buttons_.clear();
    int image = 0;
    for (int i = 0; i < count; ++i) {
        Button b;
        b.id = ids ? ids[i] : 0;
        if (b.id == ID_SEPARATOR)
            b.style = TBBS_SEPARATOR;
        else
            b.image = image++;
        buttons_.push_back(b);
    }
    // The old indices could point past the end of the new list.
    hot_ = pressed_ = -1;
    layout();
    // The bar's length may have changed, so the frame has to place its bars again. There is no
    // dock site to tell until the bar is attached to a frame.
    if (m_pDockSite)
        m_pDockSite->RecalcLayout();
    Invalidate();
    return TRUE;
}

void CToolBar::SetSizes(SIZE button, SIZE image)
{
    buttonSize_ = CSize(button);
    imageSize_ = CSize(image);
    layout();
}

UINT CToolBar::GetItemID(int index) const
{
    return index >= 0 && index < (int)buttons_.size() ? buttons_[(size_t)index].id : 0;
}

int CToolBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].id == id)
            return (int)i;
    return -1;
}

void CToolBar::GetItemRect(int index, LPRECT rect) const
{
    if (rect)
        *rect = index >= 0 && index < (int)rects_.size() ? rects_[(size_t)index] : CRect(0, 0, 0, 0);
}

UINT CToolBar::GetButtonStyle(int index) const
{
    return index >= 0 && index < (int)buttons_.size() ? buttons_[(size_t)index].style : 0;
}

void CToolBar::SetButtonStyle(int index, UINT style)
{
    // Update handlers keep setting the same style, so an unchanged one returns without a repaint.
    if (index < 0 || index >= (int)buttons_.size() || buttons_[(size_t)index].style == style)
        return;
    buttons_[(size_t)index].style = style;
    if ((size_t)index < rects_.size() && m_hWnd)
        InvalidateRect(&rects_[(size_t)index]);
}

void CToolBar::layout()
{
    rects_.clear();
    // Buttons follow one another in a single line that never wraps. With a gripper the first
    // starts at 2 + 6 = 8, so a 23-wide button, a separator and another button span 8 to 31, 31 to
    // 37 and 37 to 60.
    int pos = barMargin + gripper();
    for (const Button& b : buttons_) {
        int extent
            = (b.style & TBBS_SEPARATOR) ? separatorWidth : (vertical() ? buttonSize_.cy : buttonSize_.cx);
        rects_.push_back(vertical() ? CRect(barMargin, pos, barMargin + buttonSize_.cx, pos + extent)
                                    : CRect(pos, barMargin, pos + extent, barMargin + buttonSize_.cy));
        pos += extent;
    }
}

CSize CToolBar::CalcFixedLayout(BOOL stretch, BOOL horz)
{
    // Must add up the same extents as layout, or the last button would be cut off: the row that
    // ends at 60 there gives 4 + 6 + 23 + 6 + 23 = 62 here, the far margin included. The direction
    // comes from the caller, not from vertical(), so a size can be asked for either orientation.
    int length = barMargin * 2 + gripper();
    for (const Button& b : buttons_)
        length += (b.style & TBBS_SEPARATOR) ? separatorWidth : (horz ? buttonSize_.cx : buttonSize_.cy);
    if (horz)
        return CSize(stretch ? 32767 : length, buttonSize_.cy + 2 * barMargin);
    return CSize(buttonSize_.cx + 2 * barMargin, stretch ? 32767 : length);
}

CSize CToolBar::CalcDynamicLayout(int, DWORD)
{
    // Both arguments are ignored: the answer is the natural size of one horizontal row.
    return CalcFixedLayout(FALSE, TRUE);
}

void CToolBar::OnSize(UINT type, int cx, int cy)
{
    CControlBar::OnSize(type, cx, cy);
    // Docking at another side can turn the bar, and the rectangles depend on its direction.
    layout();
    Invalidate();
}

void CToolBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
    if (gripper()) {
        CRect g = vertical() ? CRect(barMargin, barMargin, client.right - barMargin, barMargin + 3)
                             : CRect(barMargin, barMargin, barMargin + 3, client.bottom - barMargin);
        dc.Draw3dRect(&g, light, shadow);
    }
    for (size_t i = 0; i < buttons_.size() && i < rects_.size(); ++i) {
        const Button& b = buttons_[i];
        CRect r = rects_[i];
        if (b.style & TBBS_SEPARATOR) {
            CRect line = vertical()
                ? CRect(r.left + 2, r.CenterPoint().y - 1, r.right - 2, r.CenterPoint().y + 1)
                : CRect(r.CenterPoint().x - 1, r.top + 2, r.CenterPoint().x + 1, r.bottom - 2);
            dc.Draw3dRect(&line, shadow, light);
            continue;
        }
        bool disabled = (b.style & TBBS_DISABLED) != 0;
        // A held button looks sunken only while the pointer is on it; dragging off lets it rise,
        // which shows that releasing there does nothing.
        bool down = (b.style & TBBS_CHECKED) || ((int)i == pressed_ && (int)i == hot_);
        if (down)
            dc.Draw3dRect(&r, shadow, light);
        else if ((int)i == hot_ && !disabled)
            dc.Draw3dRect(&r, light, shadow);
        // Disabled images come first, then hot ones for an enabled button under the pointer; the
        // normal list serves when the special one is not set.
        CImageList* list = disabled && ctrl_.disabled_  ? ctrl_.disabled_
            : (int)i == hot_ && !disabled && ctrl_.hot_ ? ctrl_.hot_
                                                        : ctrl_.normal_;
        if (!list)
            continue;
        // Centres the image and shifts it by one pixel when down: 16 x 15 in 23 x 22 starts 3
        // pixels in on both axes, or 4 when pressed.
        CPoint at(r.left + (r.Width() - imageSize_.cx) / 2 + (down ? 1 : 0),
            r.top + (r.Height() - imageSize_.cy) / 2 + (down ? 1 : 0));
        list->Draw(&dc, b.image, at, ILD_TRANSPARENT);
        if (disabled && !ctrl_.disabled_) {
            // Without disabled images, every other pixel takes the face colour.
            COLORREF face = ::GetSysColor(COLOR_BTNFACE);
            for (int y = 0; y < imageSize_.cy; ++y)
                for (int x = (y & 1); x < imageSize_.cx; x += 2)
                    dc.SetPixel(at.x + x, at.y + y, face);
        }
    }
}

CRect CToolBar::dragHandle() const
{
    if (!gripper())
        return CRect(0, 0, 0, 0);
    CRect client;
    GetClientRect(&client);
    // The handle reaches across the full thickness of the bar, so it is easier to grab than the
    // narrow grip that OnPaint draws.
    int end = barMargin + gripper();
    return vertical() ? CRect(0, 0, client.right, end) : CRect(0, 0, end, client.bottom);
}

int CToolBar::hitTest(CPoint p) const
{
    // Disabled buttons count as hits, so they still show tips and prompts; OnLButtonDown turns
    // them away itself. Indexing buttons_ here relies on layout giving one rectangle per button.
    for (size_t i = 0; i < rects_.size(); ++i)
        if (!(buttons_[i].style & TBBS_SEPARATOR) && rects_[i].PtInRect(p))
            return (int)i;
    return -1;
}

void CToolBar::updateTip()
{
    // The tip is the part of the command's string after the line feed.
    CString tip;
    // With no hot button, without CBRS_TOOLTIPS or without a string, tip stays empty and clears
    // the previous one. A string "Save the document\nSave" gives "Save".
    if (hot_ >= 0 && (m_dwStyle & CBRS_TOOLTIPS)) {
        CString full;
        if (full.LoadString(buttons_[(size_t)hot_].id))
            AfxExtractSubString(tip, full, 1);
    }
    if (mfc_internal::Window* w = mfc_internal::find(m_hWnd))
        if (w->widget)
            w->widget->setToolTip(mfc_internal::qs(tip));
}

void CToolBar::setHot(int index)
{
    if (index == hot_)
        return;
    // Taken before hot_ changes, since both the button losing the highlight and the one gaining it
    // need repainting.
    CRect old = hot_ >= 0 ? rects_[(size_t)hot_] : CRect();
    hot_ = index;
    InvalidateRect(&old);
    if (hot_ >= 0)
        InvalidateRect(&rects_[(size_t)hot_]);
    updateTip();
    if (m_dwStyle & CBRS_FLYBY) {
        if (CFrameWnd* frame = m_pDockSite) {
            if (hot_ >= 0)
                frame->SetMessageText(buttons_[(size_t)hot_].id);
            else
                frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
        }
    }
}

void CToolBar::OnMouseMove(UINT flags, CPoint point)
{
    // A leave request is good for one WM_MOUSELEAVE. The flag avoids asking again on each move,
    // and OnMouseLeave clears it so that the next entry asks anew.
    if (!tracking_) {
        TRACKMOUSEEVENT tme { sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0 };
        ::TrackMouseEvent(&tme);
        tracking_ = true;
    }
    setHot(hitTest(point));
    CControlBar::OnMouseMove(flags, point);
}

void CToolBar::OnMouseLeave()
{
    tracking_ = false;
    setHot(-1);
}

void CToolBar::OnLButtonDown(UINT flags, CPoint point)
{
    int i = hitTest(point);
    if (i < 0 || (buttons_[(size_t)i].style & TBBS_DISABLED)) {
        CControlBar::OnLButtonDown(flags, point);
        return;
    }
    pressed_ = i;
    // OnPaint sinks the button only when pressed_ and hot_ agree, so both are set even if no mouse
    // move came first.
    hot_ = i;
    // With the capture, the release reaches this bar even when the pointer has left it, so
    // pressed_ does not stay set.
    SetCapture();
    InvalidateRect(&rects_[(size_t)i]);
}

void CToolBar::OnLButtonUp(UINT flags, CPoint point)
{
    if (pressed_ < 0) {
        CControlBar::OnLButtonUp(flags, point);
        return;
    }
    int i = pressed_;
    pressed_ = -1;
    ReleaseCapture();
    InvalidateRect(&rects_[(size_t)i]);
    // A click counts only when released over the button where it began, and the style is checked
    // again because an update may have disabled the button meanwhile.
    if (hitTest(point) == i && !(buttons_[(size_t)i].style & TBBS_DISABLED)) {
        CWnd* target = m_pDockSite ? static_cast<CWnd*>(m_pDockSite) : GetOwner();
        // Posted rather than sent, so the command runs after this handler has returned.
        if (target)
            target->PostMessage(WM_COMMAND, MAKEWPARAM(buttons_[(size_t)i].id, BN_CLICKED), (LPARAM)m_hWnd);
    }
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = (UINT)buttons_.size();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        if (buttons_[state.m_nIndex].style & TBBS_SEPARATOR)
            continue;
        state.m_nID = buttons_[state.m_nIndex].id;
        // The flag is passed on, unlike in the status bar, so a button whose command has no
        // handler can be greyed.
        state.DoUpdate(target, disableIfNoHandler);
    }
}
