#pragma once
// Inside the window layer: the table of the window classes the layer implements itself (the
// controls, dialogs and plain windows), and what the control implementations share.
#include "platform/mfc/internal/WidgetHost_p.h"

#include <QString>
#include <QStringList>
#include <string>

class CWnd;

namespace mfc_internal
{

enum class Kind {
    Generic,
    Dialog,
    Button,
    Static,
    Edit,
    ComboBox,
    ComboBoxEx,
    ListBox,
    ListView,
    TreeView,
    Progress,
    ToolTip,
    UpDown,
    Trackbar,
    ScrollBar,
    Tab,
    Hosted,
    ShellTree,
    ShellList,
    ShellCombo,
    Header,
};

// One window class: everything the layer does differently for its windows.
struct ControlClass {
    Kind kind;
    // The class names it answers to, lower case, ending with null.
    const char* const* names;
    // The class procedure, and the class styles it registers with.
    WNDPROC windowProc;
    UINT classStyle;
    // The widget of a new window, and the window's style bits applied to it (at creation and
    // after every change).
    QWidget* (*makeWidget)(Window* w);
    void (*applyStyle)(Window* w);
    // The class library's object for a window of this class without one (CWnd::FromHandle).
    CWnd* (*makeTemporary)();
    // Notifies the parent that the control gained or lost the focus (null: no notification).
    void (*focusChanged)(Window* w, bool gained);
    // The WM_CTLCOLOR* message whose answer colours the native control (null: none).
    UINT (*ctlColorMessage)(const Window* w);
};

// The class of a class name (any case); plain windows for a name the layer does not know.
const ControlClass& controlClassNamed(const std::string& name);

// The entries of the table, each defined beside its procedure.
extern const ControlClass plainWindowClass, dialogWindowClass, buttonClass, staticClass, editClass,
    comboBoxClass, comboBoxExClass, listBoxClass, scrollBarClass, progressClass, toolTipClass, upDownClass,
    trackbarClass, listViewClass, treeViewClass, tabClass, hostedControlClass, shellTreeClass, shellListClass,
    shellComboClass, headerClass;

// The class procedure of a control whose procedure takes the window's record.
template <LRESULT (*Proc)(Window*, HWND, UINT, WPARAM, LPARAM)>
LRESULT recordProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = find(hwnd);
    return w ? Proc(w, hwnd, msg, wParam, lParam) : 0;
}

// A control class's reflected owner-draw messages: WM_DRAWITEM to its DrawItem and, where the
// class measures items, WM_MEASUREITEM to its MeasureItem; the rest as CWnd reflects them.
template <class C>
BOOL reflectOwnerDraw(C* control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_DRAWITEM) {
        control->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    if constexpr (requires { control->MeasureItem(LPMEASUREITEMSTRUCT()); }) {
        if (message == WM_MEASUREITEM) {
            control->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
            return TRUE;
        }
    }
    return control->CWnd::OnChildNotify(message, wParam, lParam, result);
}

template <class T> CWnd* newTemporary()
{
    return new T;
}

// A window shown by a plain widget of its own painting.
class PlainWidget : public Host<QWidget>
{
public:
    using Host::Host;
};

// The widget of plain windows and dialogs, and their style: the focus by tab for a child
// with WS_TABSTOP (DefWindowProc.cpp).
QWidget* makePlainWindow(Window* w);
void applyPlainWindowStyle(Window* w);

// ---- what the controls share (NativeControls.cpp)
// What a standard control does with a message it does not handle itself: it asks its parent
// for its colours and lets Qt paint it, and takes no background erase.
LRESULT nativeDefault(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A control's sunken frame when it has WS_BORDER or WS_EX_CLIENTEDGE (a QFrame style).
int borderFrameStyle(const Window* w);
// The focus by tab when the control has WS_TABSTOP, else none.
void applyTabStopStyle(Window* w);
// Two notifications to the parent, the second only while the control is still there.
void notifyParentTwice(HWND hwnd, UINT first, UINT second);
// Owner-drawn buttons and statics ask their parent to draw them (WM_DRAWITEM).
void ownerDraw(Window* w, UINT ctlType);
// The item of a list that starts with (or is, `exact`) a text, any case, searching after
// `after` and wrapping; -1 when none. And where a text goes in a sorted list.
int findItem(const QStringList& items, const QString& s, int after, bool exact);
int sortedIndex(const QStringList& items, const QString& s);

} // namespace mfc_internal
