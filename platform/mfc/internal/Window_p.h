#pragma once
// Inside the window layer: the record behind each HWND, the registry of records and the
// windows' creation and end. Not for program code.
#include "platform/mfc/WinUser.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CWnd;
class QEventLoop;

namespace mfc_internal
{

struct ControlClass;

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
    const ControlClass* cls = nullptr; // the layer's window class (plain windows for registered classes)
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
    // A top-level window hidden by the program, still shown on the screen until the end of
    // this pass of the event loop (a show meanwhile keeps it shown).
    bool hidePending = false;
    // A tool window shown while its owner is not: the show command it waits with (0: none).
    int showPending = 0;
    // When a top-level window was last put on the screen (see onScreen).
    std::chrono::steady_clock::time_point shownAt {};

    // Dialogs.
    DLGPROC dlgProc = nullptr;
    LPARAM dlgParam = 0;
    int baseX = 6, baseY = 13; // dialog base units of the template font
    bool dlgEnded = false;
    INT_PTR dlgResult = 0;
    QEventLoop* modalLoop = nullptr;
    UINT defId = IDOK;
    bool defIdSet = false;

    std::unique_ptr<ControlData> data;
    std::unique_ptr<ControlData> scrollBars; // the window's own scroll bars (wnd/ScrollBars.cpp)
};

// ---- the registry (Registry.cpp)
Window* find(HWND hwnd);
HWND handleOf(const QWidget* widget);
std::vector<HWND> childrenOf(HWND parent); // in z-order (creation order)
std::vector<HWND> topLevelWindows();
// Enters a new window (in its parent's children or among the top-level windows), and its
// widget; takes a window out again (null when it is not there).
void addToRegistry(Window* w);
void addWidgetToRegistry(Window* w, QWidget* widget);
Window* removeFromRegistry(HWND hwnd);
// The window procedure the window has now (subclassing changes it), kept by the core.
WNDPROC procOf(HWND hwnd);
void setProc(HWND hwnd, WNDPROC proc);
// Writes the style bits back to the core's record, which GetWindowLong reads.
void storeStyle(Window* w);

// ---- creation and end (Lifetime.cpp)
HWND createWindow(DWORD exStyle, const std::string& className, const std::string& text, DWORD style,
    QRect rect, HWND parent, int id, LPVOID param, HWND owner = nullptr);
void destroyWindow(HWND hwnd);
// Forgets a window's record and widget when it receives WM_NCDESTROY.
void releaseWindow(HWND hwnd);
// The widget of a new window, and the style bits applied to it.
QWidget* makeWidget(Window* w, QWidget* parentWidget);
void applyStyle(Window* w);
// Test builds only: how late the window system maps a top-level window and takes a hide, in
// milliseconds (CDSUITE_TEST_MAP_DELAY_MS; 0 elsewhere and by default). A slow machine or window
// manager answers late; this makes a test that reads Qt's state once, instead of waiting for
// it, fail on a fast machine too.
int testMapDelayMs();
// A top-level window shown and mapped by the window system (exposed), at least testMapDelayMs
// after it was shown.
bool onScreen(Window* w);

// ---- the default window procedure (DefWindowProc.cpp)
LRESULT defWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace mfc_internal
