// Windows are made and end: the record, the core's handle, the widget, WM_NCCREATE and
// WM_CREATE; DestroyWindow and the release of everything a window holds at WM_NCDESTROY.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dialogs_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/Shell_p.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/internal/Wnd_p.h"

#include <QEventLoop>
#include <algorithm>
#include <cctype>

namespace mfc_internal
{

static Kind kindOf(const std::string& cls)
{
    std::string l;
    for (char c : cls)
        l += (char)tolower((unsigned char)c);
    if (l == "button")
        return Kind::Button;
    if (l == "static")
        return Kind::Static;
    if (l == "edit" || l == "richedit" || l == "richedit20a")
        return Kind::Edit;
    if (l == "combobox" || l == "comboboxex32")
        return Kind::ComboBox;
    if (l == "listbox")
        return Kind::ListBox;
    if (l == "syslistview32")
        return Kind::ListView;
    if (l == "systreeview32")
        return Kind::TreeView;
    if (l == "msctls_progress32")
        return Kind::Progress;
    if (l == "tooltips_class32")
        return Kind::ToolTip;
    if (l == "msctls_updown32")
        return Kind::UpDown;
    if (l == "msctls_trackbar32")
        return Kind::Trackbar;
    if (l == "scrollbar")
        return Kind::ScrollBar;
    if (l == "systabcontrol32")
        return Kind::Tab;
    if (l == "#32770")
        return Kind::Dialog;
    return Kind::Generic;
}

HWND createWindow(DWORD exStyle, const std::string& className, const std::string& text, DWORD style,
    QRect rect, HWND parent, int id, LPVOID param, HWND owner)
{
    setupGuiThread();
    auto* w = new Window;
    Kind kind = kindOf(className);
    WNDCLASS wc {};
    bool registered
        = kind == Kind::Generic && !className.empty() && ::GetClassInfo(nullptr, className.c_str(), &wc);
    w->className = className;
    w->kind = kind;
    w->style = style;
    w->exStyle = exStyle;
    w->id = (style & WS_CHILD) ? id : 0;
    w->parent = (style & WS_CHILD) ? parent : nullptr;
    w->owner = (style & WS_CHILD) ? nullptr : (owner ? owner : parent);
    w->text = text;
    if (registered) {
        w->classProc = wc.lpfnWndProc ? wc.lpfnWndProc : defWindowProc;
        w->classCursor = wc.hCursor;
        w->classBackground = wc.hbrBackground;
        w->classStyle = wc.style;
    } else if (w->kind == Kind::Dialog) {
        w->classProc = dialogProc;
        w->classStyle = CS_DBLCLKS | CS_SAVEBITS;
    } else if (w->kind == Kind::Generic) {
        w->classProc = defWindowProc;
        w->classStyle = CS_DBLCLKS;
    } else {
        w->classProc = controlProc;
        w->classStyle = CS_DBLCLKS;
    }
    // The core's registry gives the handle: SendMessage, PostMessage, timers and
    // GetWindowLong reach the window through it from any thread.
    platform::WindowRegistration regn;
    regn.proc = w->classProc;
    regn.defProc = defWindowProc;
    regn.object = w;
    regn.parent = (style & WS_CHILD) ? w->parent : w->owner;
    regn.style = style;
    regn.exStyle = exStyle;
    regn.id = w->id;
    regn.instance = AfxGetInstanceHandle();
    regn.extraBytes = (int)sizeof(LONG_PTR) * 2; // DWL_MSGRESULT and a spare word for dialogs
    w->hwnd = platform::RegisterWindow(regn);
    if (!w->hwnd) {
        delete w;
        return nullptr;
    }
    addToRegistry(w);
    Window* pw = find(w->parent);
    QWidget* widget = makeWidget(w, pw ? pw->widget.data() : nullptr);
    w->widget = widget;
    addWidgetToRegistry(w, widget);
    if (!(style & WS_CHILD)) {
        startWindowDirectory();
        Window* ow = find(w->owner);
        if (ow && ow->widget) {
            QWidget* top = ow->widget->window();
            widget->setParent(top, widget->windowFlags() | Qt::Window);
        }
    }
    widget->setGeometry(rect);
    // Every window hears the pointer move over it, buttons up or down (hover effects).
    widget->setMouseTracking(true);
    applyStyle(w);

    HWND hwnd = w->hwnd;
    CREATESTRUCT cs { param, nullptr, (HMENU)(intptr_t)id, parent, rect.height(), rect.width(), rect.y(),
        rect.x(), (LONG)style, text.c_str(), className.c_str(), exStyle };
    // CWnd::CreateEx attaches its object before WM_NCCREATE arrives.
    attachCreatingWindow(hwnd);
    if (!dispatch(hwnd, WM_NCCREATE, 0, (LPARAM)&cs)) {
        destroyWindow(hwnd);
        return nullptr;
    }
    if (!find(hwnd))
        return nullptr;
    if (dispatch(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        destroyWindow(hwnd);
        return nullptr;
    }
    w = find(hwnd);
    if (!w)
        return nullptr;
    w->created = true;
    if ((style & WS_VISIBLE) && (style & WS_CHILD))
        widget->show();
    else if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

void destroyWindow(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w || w->destroying)
        return;
    w->destroying = true;
    if (w->widget && !(w->style & WS_CHILD))
        w->widget->hide();
    if (w->modalLoop)
        w->modalLoop->exit(0);
    // The core sends WM_DESTROY, destroys the children and owned windows, sends
    // WM_NCDESTROY (where releaseWindow forgets the record) and forgets the handle.
    if (!::DestroyWindow(hwnd))
        releaseWindow(hwnd);
}

void releaseWindow(HWND hwnd)
{
    Window* w = removeFromRegistry(hwnd);
    if (!w)
        return;
    QWidget* widget = w->widget;
    CWnd* temporary = w->temporary;
    if (w->modalLoop)
        w->modalLoop->exit(0);
    // A window's menus go with it.
    if (w->systemMenu)
        DestroyMenu(w->systemMenu);
    if (w->menu && !(w->style & WS_CHILD))
        DestroyMenu(w->menu);
    dropCapture(hwnd, widget);
    if (w->host)
        w->host->detachRecord();
    if (widget) {
        widget->hide();
        // The widget may be inside one of its own event handlers right now.
        widget->deleteLater();
    }
    platform::SetWindowObject(hwnd, nullptr);
    if (temporary)
        forgetTemporary(temporary);
    delete w;
}

} // namespace mfc_internal
