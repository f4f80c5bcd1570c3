// Tooltips ("tooltips_class32"): tools over windows or rectangles, shown after a delay through
// Qt's tooltip, with TTM_* messages, and the class library's CToolTipCtrl.
#include "platform/mfc/controls/ToolTip.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cstring>

namespace mfc_internal
{

namespace
{

// The pair of hwnd and id identifies a tool; findTool compares both. With TTF_IDISHWND, id holds
// the handle of the window the tool covers, and hwnd is the window that is asked for callback
// text.
struct Tool {
    UINT flags;
    HWND hwnd;
    UINT_PTR id;
    RECT rect;
    std::string text;
    bool callback;
    LPARAM lParam;
};

// shown and pending are indexes into tools, or -1 for none. pending is the tool the timer waits
// for, and it stays set once the tip is up, so while a tip is shown both hold the same index.
struct TipData : ControlData {
    std::vector<Tool> tools;
    bool active = true;
    int maxWidth = -1;
    int delay = 500;
    int shown = -1;
    int pending = -1;
    // Screen coordinates of the mouse move that started the wait.
    QPoint pendingPos;
    QTimer* timer = nullptr;
    HWND self = nullptr;
};

int findTool(TipData* d, HWND hwnd, UINT_PTR id)
{
    for (size_t i = 0; i < d->tools.size(); ++i)
        if (d->tools[i].hwnd == hwnd && d->tools[i].id == id)
            return (int)i;
    return -1;
}

// Cancels a waiting tip as well as a visible one. QToolTip is shared by the whole application, so
// it is told to hide only if this control has shown something.
void hideTip(TipData* d)
{
    if (d->timer)
        d->timer->stop();
    d->pending = -1;
    if (d->shown >= 0)
        QToolTip::hideText();
    d->shown = -1;
}

QString tipText(TipData* d, int index)
{
    Tool& t = d->tools[(size_t)index];
    if (!t.callback)
        return qs(t.text.c_str());
    // A callback tool stores no text, so its window is asked each time through TTN_GETDISPINFO.
    // The structure starts zeroed: a handler that fills in nothing yields an empty string, and
    // showTip then shows no tip.
    NMTTDISPINFO nm {};
    nm.hdr.hwndFrom = d->self;
    nm.hdr.idFrom = t.id;
    nm.hdr.code = TTN_GETDISPINFO;
    nm.uFlags = t.flags;
    nm.lParam = t.lParam;
    dispatch(t.hwnd, WM_NOTIFY, t.id, (LPARAM)&nm);
    // The handler may answer with a string resource id in place of a pointer; that value must be
    // loaded, not read as an address.
    if (nm.lpszText && IS_INTRESOURCE(nm.lpszText)) {
        CString s;
        s.LoadString((UINT)(uintptr_t)nm.lpszText);
        return qs(s);
    }
    // Without a pointer, the text is taken from the buffer inside the structure.
    return qs(nm.lpszText ? nm.lpszText : nm.szText);
}

// Shows the tool in pending. It runs when the timer fires and again when a visible tip must be
// refreshed, which works because pending keeps its value after showing.
void showTip(HWND tipHwnd)
{
    Window* w = find(tipHwnd);
    if (!w)
        return;
    auto* d = static_cast<TipData*>(w->data.get());
    // The list can shrink between starting the timer and its firing, so the index is checked again
    // here.
    if (d->pending < 0 || d->pending >= (int)d->tools.size() || !d->active)
        return;
    int index = d->pending;
    QString text = tipText(d, index);
    Window* tw = find(d->tools[(size_t)index].hwnd);
    if (text.isEmpty() || !tw || !tw->widget)
        return;
    // Qt wraps tooltips only when they are rich text, so a positive width turns the text into a
    // paragraph. Escaping keeps characters such as < literal, and pre-wrap preserves line breaks
    // and runs of spaces.
    if (d->maxWidth > 0)
        text = "<p style=\"white-space:pre-wrap\">" + text.toHtmlEscaped() + "</p>";
    // The tip appears 20 pixels below the recorded mouse position.
    QToolTip::showText(d->pendingPos + QPoint(0, 20), text, tw->widget);
    d->shown = index;
}

LRESULT toolTipProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* d = static_cast<TipData*>(w->data.get());
    switch (msg) {
    case TTM_ADDTOOL: {
        auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
        if (!ti)
            return FALSE;
        // The older, shorter TOOLINFO ends before lParam, so that field is read only if cbSize
        // says it is there.
        Tool t { ti->uFlags, ti->hwnd, ti->uId, ti->rect, "", ti->lpszText == LPSTR_TEXTCALLBACK,
            ti->cbSize > TTTOOLINFO_V1_SIZE ? ti->lParam : 0 };
        // LPSTR_TEXTCALLBACK is a marker and not a readable address, so it must be ruled out
        // before the text is touched.
        if (!t.callback && ti->lpszText) {
            if (IS_INTRESOURCE(ti->lpszText)) {
                CString s;
                s.LoadString((UINT)(uintptr_t)ti->lpszText);
                t.text = s.str();
            } else {
                t.text = ti->lpszText;
            }
        }
        // Adding a tool whose hwnd and id are already present replaces it, so the pair stays
        // unique and the count does not grow.
        int at = findTool(d, t.hwnd, t.id);
        if (at >= 0)
            d->tools[(size_t)at] = t;
        else
            d->tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOL: {
        auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
        int at = ti ? findTool(d, ti->hwnd, ti->uId) : -1;
        if (at >= 0) {
            // The tip is hidden before the erase, while the indexes still refer to this tool.
            if (d->shown == at || d->pending == at)
                hideTip(d);
            d->tools.erase(d->tools.begin() + at);
        }
        return 0;
    }
    case TTM_UPDATETIPTEXT: {
        auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
        int at = ti ? findTool(d, ti->hwnd, ti->uId) : -1;
        if (at < 0)
            return 0;
        Tool& t = d->tools[(size_t)at];
        t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
        if (!t.callback)
            t.text = ti->lpszText
                ? (IS_INTRESOURCE(ti->lpszText) ? CString(ti->lpszText).str() : std::string(ti->lpszText))
                : "";
        // A visible tip is redrawn at once with the new text; otherwise the text is picked up the
        // next time the tool is shown.
        if (d->shown == at)
            showTip(hwnd);
        return 0;
    }
    case TTM_NEWTOOLRECT: {
        auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
        int at = ti ? findTool(d, ti->hwnd, ti->uId) : -1;
        if (at >= 0)
            d->tools[(size_t)at].rect = ti->rect;
        return 0;
    }
    case TTM_GETTOOLINFO: {
        auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
        int at = ti ? findTool(d, ti->hwnd, ti->uId) : -1;
        if (at < 0)
            return FALSE;
        const Tool& t = d->tools[(size_t)at];
        ti->uFlags = t.flags;
        ti->rect = t.rect;
        return TRUE;
    }
    case TTM_SETTOOLINFO:
        // Goes through the add path, so the whole record is replaced, text included, and an
        // unknown tool is added.
        return toolTipProc(w, hwnd, TTM_ADDTOOL, 0, lParam);
    case TTM_GETTEXT: {
        auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
        int at = ti ? findTool(d, ti->hwnd, ti->uId) : -1;
        if (at < 0 || !ti->lpszText)
            return 0;
        std::string s = us(tipText(d, at));
        // wParam is the buffer size in bytes, with 80 assumed for 0. One byte is kept for the
        // terminator: a size of 80 copies at most 79 bytes.
        size_t max = wParam ? (size_t)wParam : 80;
        size_t n = std::min(s.size(), max - 1);
        memcpy(ti->lpszText, s.data(), n);
        ti->lpszText[n] = '\0';
        return (LRESULT)n;
    }
    case TTM_GETTOOLCOUNT:
        return (LRESULT)d->tools.size();
    case TTM_ACTIVATE:
        d->active = wParam != 0;
        if (!d->active)
            hideTip(d);
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        int old = d->maxWidth;
        d->maxWidth = (int)lParam;
        return old;
    }
    case TTM_GETMAXTIPWIDTH:
        return d->maxWidth;
    case TTM_SETDELAYTIME:
        // Only the low word carries the delay in milliseconds; 0 leaves the current delay alone.
        if ((int)LOWORD(lParam) > 0)
            d->delay = (int)LOWORD(lParam);
        return 0;
    case TTM_POP:
        hideTip(d);
        return 0;
    case TTM_UPDATE:
        if (d->shown >= 0)
            showTip(hwnd);
        return 0;
    case TTM_SETTIPBKCOLOR:
    case TTM_SETTIPTEXTCOLOR:
        return 0;
    case TTM_RELAYEVENT: {
        auto* m = reinterpret_cast<const MSG*>(lParam);
        if (!m)
            return 0;
        switch (m->message) {
        case WM_MOUSEMOVE: {
            POINT p { GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam) };
            int hit = -1;
            // The search does not stop at the first match, so where tools overlap the one latest
            // in the list wins.
            for (size_t i = 0; i < d->tools.size(); ++i) {
                const Tool& t = d->tools[i];
                // A window tool matches by the window that received the message, wherever the
                // point lies. Other tools need both the same window and a point inside their
                // rectangle.
                if (t.flags & TTF_IDISHWND) {
                    if (reinterpret_cast<HWND>(t.id) == m->hwnd)
                        hit = (int)i;
                } else if (t.hwnd == m->hwnd && PtInRect(&t.rect, p)) {
                    hit = (int)i;
                }
            }
            if (hit < 0) {
                hideTip(d);
                return 0;
            }
            // Moving within the same tool neither restarts the delay nor moves the tip.
            if (hit == d->shown || hit == d->pending)
                return 0;
            hideTip(d);
            if (!d->active)
                return 0;
            d->pending = hit;
            // The message gives client coordinates, while QToolTip::showText expects a screen
            // position.
            POINT g = p;
            ClientToScreen(m->hwnd, &g);
            d->pendingPos = QPoint(g.x, g.y);
            // One single-shot timer is created at the first need and reused. Its handler holds the
            // window handle, which showTip looks up again.
            if (!d->timer) {
                d->timer = new QTimer;
                d->timer->setSingleShot(true);
                QObject::connect(d->timer, &QTimer::timeout, [hwnd] { showTip(hwnd); });
            }
            d->timer->start(d->delay);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MOUSELEAVE:
            hideTip(d);
            return 0;
        default:
            return 0;
        }
    }
    case WM_DESTROY:
        hideTip(d);
        // The timer has no Qt parent, so it is deleted here. Clearing the pointer keeps a later
        // hideTip from touching it.
        delete d->timer;
        d->timer = nullptr;
        return 0;
    default:
        return defWindowProc(hwnd, msg, wParam, lParam);
    }
}

QWidget* makeToolTip(Window* w)
{
    auto* q = new PlainWidget(w);
    auto d = std::make_unique<TipData>();
    // Callback requests name this handle as their sender in hwndFrom.
    d->self = w->hwnd;
    w->data = std::move(d);
    // The tip shows through QToolTip; this window is never visible.
    w->style &= ~WS_VISIBLE;
    return q;
}

void applyToolTipStyle(Window* w)
{
    w->widget->hide();
}

const char* const toolTipNames[] = { "tooltips_class32", nullptr };

} // namespace

const ControlClass toolTipClass { Kind::ToolTip, toolTipNames, recordProc<toolTipProc>, CS_DBLCLKS,
    makeToolTip, applyToolTipStyle, newTemporary<CToolTipCtrl>, nullptr, nullptr };

} // namespace mfc_internal

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    return CWnd::CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, 0, 0, 0, 0,
        parent ? parent->GetSafeHwnd() : nullptr, nullptr);
}

// Builds the key of a tool. With toolId 0 the tool is the whole window: its handle becomes the id,
// and its parent, or the window itself if it has none, becomes hwnd. With a nonzero id, the tool
// belongs to wnd directly.
void CToolTipCtrl::fill(TOOLINFO& ti, CWnd* wnd, UINT_PTR toolId) const
{
    ti = TOOLINFO {};
    ti.cbSize = sizeof ti;
    ti.hwnd = wnd ? wnd->m_hWnd : nullptr;
    if (toolId == 0 && wnd) {
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(wnd->m_hWnd);
        ti.hwnd = ::GetParent(wnd->m_hWnd) ? ::GetParent(wnd->m_hWnd) : wnd->m_hWnd;
    } else {
        ti.uId = toolId;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCTSTR text, LPCRECT toolRect, UINT_PTR toolId)
{
    TOOLINFO ti;
    fill(ti, wnd, toolId);
    if (toolRect) {
        ti.rect = *toolRect;
        // A rectangle without an id describes part of wnd, not the whole window. The window flag
        // is dropped and wnd itself owns the tool under id 0, so that the mouse test uses the
        // rectangle.
        if (!toolId) {
            ti.uFlags &= ~TTF_IDISHWND;
            ti.hwnd = wnd->m_hWnd;
            ti.uId = 0;
        }
    }
    ti.lpszText = const_cast<LPSTR>(text);
    return (BOOL)SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT toolRect, UINT_PTR toolId)
{
    // The id travels in the text pointer; TTM_ADDTOOL recognises it and loads the string when the
    // tool is added.
    return AddTool(wnd, MAKEINTRESOURCE(textId), toolRect, toolId);
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFO ti;
    fill(ti, wnd, toolId);
    SendMessage(TTM_DELTOOL, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(LPCTSTR text, CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFO ti;
    fill(ti, wnd, toolId);
    ti.lpszText = const_cast<LPSTR>(text);
    SendMessage(TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(UINT textId, CWnd* wnd, UINT_PTR toolId)
{
    UpdateTipText(MAKEINTRESOURCE(textId), wnd, toolId);
}

void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR toolId) const
{
    TOOLINFO ti;
    fill(ti, wnd, toolId);
    char buf[1024] = {};
    ti.lpszText = buf;
    // The size passed in wParam bounds the copy, so at most 1023 bytes of text arrive, plus the
    // terminator.
    SendMessage(TTM_GETTEXT, sizeof buf, (LPARAM)&ti);
    text = buf;
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR toolId, LPCRECT rect)
{
    TOOLINFO ti;
    fill(ti, wnd, toolId);
    // rect is read without a check, so the caller must supply one.
    ti.rect = *rect;
    SendMessage(TTM_NEWTOOLRECT, 0, (LPARAM)&ti);
}
