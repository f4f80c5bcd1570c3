// Windows are made and end: the record, the core's handle, the widget, WM_NCCREATE and
// WM_CREATE; DestroyWindow and the release of everything a window holds at WM_NCDESTROY.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dialogs_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Shell_p.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/internal/Wnd_p.h"

#include <QEventLoop>

namespace mfc_internal
{

QWidget* makeWidget(Window* w, QWidget* parentWidget)
{
    QWidget* q = w->cls->makeWidget(w);
    if (parentWidget && (w->style & WS_CHILD))
        q->setParent(parentWidget);
    if (!(w->style & WS_CHILD)) {
        bool dialog = w->cls->kind == Kind::Dialog;
        Qt::WindowFlags f = dialog ? Qt::Dialog : Qt::Window;
        if ((w->style & WS_CAPTION) != WS_CAPTION)
            f |= Qt::FramelessWindowHint;
        else {
            f |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
            if (w->style & WS_SYSMENU)
                f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if ((w->style & WS_MINIMIZEBOX) && !dialog)
                f |= Qt::WindowMinimizeButtonHint;
            if ((w->style & WS_MAXIMIZEBOX) && !dialog)
                f |= Qt::WindowMaximizeButtonHint;
        }
        if (w->exStyle & WS_EX_TOOLWINDOW)
            f |= Qt::Tool;
        if (w->exStyle & WS_EX_TOPMOST)
            f |= Qt::WindowStaysOnTopHint;
        q->setWindowFlags(f);
        q->setWindowTitle(qs(w->text.c_str()));
    }
    q->setAttribute(Qt::WA_DeleteOnClose, false);
    return q;
}

void applyStyle(Window* w)
{
    QWidget* q = w->widget;
    if (!q)
        return;
    if (w->style & WS_CHILD) {
        q->setEnabled(!(w->style & WS_DISABLED));
        q->setVisible(w->style & WS_VISIBLE);
    }
    w->cls->applyStyle(w);
}

HWND createWindow(DWORD exStyle, const std::string& className, const std::string& text, DWORD style,
    QRect rect, HWND parent, int id, LPVOID param, HWND owner)
{
    setupGuiThread();
    auto* w = new Window;
    const ControlClass& cls = controlClassNamed(className);
    WNDCLASS wc {};
    bool registered
        = cls.kind == Kind::Generic && !className.empty() && ::GetClassInfo(nullptr, className.c_str(), &wc);
    w->className = className;
    w->cls = &cls;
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
    } else {
        w->classProc = cls.windowProc;
        w->classStyle = cls.classStyle;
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
            // The owner's native window made now (not first when it shows), so the window
            // manager learns that this window belongs above it (WM_TRANSIENT_FOR) however early
            // this one shows: a floating bar made while its frame is still hidden.
            top->winId();
            widget->setParent(top, widget->windowFlags() | Qt::Window);
        }
    }
    widget->setGeometry(rect);
    // Every window hears the pointer move over it, buttons up or down (hover effects).
    widget->setMouseTracking(true);
    // Qt hands drops only to widgets that take them (a dialog template's WS_EX_ACCEPTFILES).
    if (exStyle & WS_EX_ACCEPTFILES)
        widget->setAcceptDrops(true);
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
