#pragma once
// Inside the window layer: the record behind each HWND and the Qt widgets that carry
// windows. Not for program code.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WindowSurface.h"

#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CWnd;
class QTimer;
class QEventLoop;
class QMessageBox;
class QCursor;

namespace mfc_internal
{

enum class Kind {
    Generic,
    Dialog,
    Button,
    Static,
    Edit,
    ComboBox,
    ListBox,
    ListView,
    TreeView,
    Progress,
    ToolTip,
    UpDown,
    Trackbar,
    ScrollBar,
    Tab,
};

struct ClassInfo {
    std::string name;
    Kind kind = Kind::Generic;
    WNDPROC proc = nullptr;
    UINT style = 0;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    HICON icon = nullptr;
};

// The widget side of a window: lets the registry cut the link when the window dies.
struct HostLink {
    virtual ~HostLink() = default;
    virtual void detachRecord() = 0;
};

// Per-kind state that does not live in the Qt widget.
struct ControlData {
    virtual ~ControlData() = default;
};

struct Window {
    HWND hwnd = nullptr;
    Kind kind = Kind::Generic;
    std::string className;
    QPointer<QWidget> widget;
    HostLink* host = nullptr;
    std::vector<HWND> children; // creation order = z-order = tab order
    WNDPROC classProc = nullptr; // the class's own procedure (the current one is the core's GWLP_WNDPROC)
    CWnd* wnd = nullptr; // permanent CWnd
    CWnd* temporary = nullptr; // CWnd made by FromHandle for a window without one
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::string text;
    HFONT font = nullptr;
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
    HMENU menu = nullptr;
    HMENU systemMenu = nullptr;
    HCURSOR classCursor = nullptr;
    HBRUSH classBackground = nullptr;
    UINT classStyle = 0;
    std::map<std::string, HANDLE> props;

    // Painting.
    QImage surface;
    QRegion invalid; // needs WM_PAINT
    QRegion blitOnly; // surface changed by drawing outside WM_PAINT
    bool erasePending = true;
    const QRegion* paintRegion = nullptr;
    bool nativePaint = false; // WM_PAINT reached the class procedure: let Qt paint
    bool nativeInput = false; // an input message reached the default procedure
    bool nativeLast = false; // the last WM_PAINT was left to the native control
    int redrawOff = 0;

    bool trackLeave = false;
    bool acceptFiles = false;
    bool destroying = false;
    bool created = false;

    // Dialogs.
    bool isDialog = false;
    DLGPROC dlgProc = nullptr;
    LPARAM dlgParam = 0;
    int baseX = 6, baseY = 13; // dialog base units of the template font
    bool dlgEnded = false;
    INT_PTR dlgResult = 0;
    QEventLoop* modalLoop = nullptr;
    UINT defId = IDOK;
    bool defIdSet = false;

    std::unique_ptr<ControlData> data;
};

// Registry.
Window* find(HWND hwnd);
Window* findWidget(const QWidget* widget);
HWND handleOf(const QWidget* widget);
std::vector<HWND> childrenOf(HWND parent); // in z-order (creation order)
std::vector<HWND> topLevelWindows();
// The window procedure the window has now (subclassing changes it), kept by the core.
WNDPROC procOf(HWND hwnd);
void setProc(HWND hwnd, WNDPROC proc);
// Writes the style bits back to the core's record, which GetWindowLong reads.
void storeStyle(Window* w);
// Sets up the GUI thread: the core's queue pumped from Qt's loop, message boxes shown.
void setupGuiThread();
// Forgets a window's record and widget when it receives WM_NCDESTROY.
void releaseWindow(HWND hwnd);

// Dispatch on the GUI thread: the window's current procedure.
LRESULT dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Any thread: a direct call on the GUI thread, marshalled (caller blocks) from others.
LRESULT sendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool postMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs fn on the GUI thread; from another thread the caller blocks until it ran.
void runOnGuiThread(const std::function<void()>& fn);
bool isGuiThread();

// The default procedure and the control class procedures.
LRESULT defWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT dialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT controlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Input routing for widgets: WM_SETCURSOR, PreTranslateMessage, then the window
// procedure. True when the message was consumed (no native handling).
bool routeInput(Window* w, MSG& m, bool mouse);
bool preTranslate(MSG& m);

// Creation of windows and controls.
HWND createWindow(DWORD exStyle, const std::string& className, const std::string& text, DWORD style,
    QRect rect, HWND parent, int id, LPVOID param, HWND owner = nullptr);
void destroyWindow(HWND hwnd);
QWidget* makeWidget(Window* w, QWidget* parentWidget);
void applyStyle(Window* w);
void notifyParent(Window* w, UINT code);
LRESULT notifyParentNm(Window* w, NMHDR* hdr);
void applyFont(Window* w);
QFont dialogFont(const char* face, int pointSize, int weight, bool italic);
QString qs(const char* utf8);
std::string us(const QString& s);
QString mnemonicText(const std::string& text, bool noPrefix);
void requestPaint(Window* w, const QRect* r, bool erase);
void paintWindow(Window* w, QWidget* widget, QPaintEvent* e, const std::function<void(QPaintEvent*)>& native);
DWORD messageTime();
void setLastMessagePos(QPoint global);

// The message currently being handled on this thread (for CWnd::Default).
struct CurrentMessage {
    MSG msg;
    CurrentMessage* previous;
};
CurrentMessage*& currentMessage();

QMessageBox* buildMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
QCursor qtCursor(HCURSOR cursor);
bool handleFileDrop(Window* w, QEvent* e);
void startWindowDirectory();
BOOL foregroundOtherProcess(HWND hwnd);
bool showSystemMenu(HWND hwnd);
CWnd* makeTemporaryFor(int kind);

// Cursor shown while WM_SETCURSOR is processed for a widget.
extern QWidget* cursorTarget;
extern bool cursorSet;

} // namespace mfc_internal
