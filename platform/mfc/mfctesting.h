#pragma once
// Test stand-ins of the window layer: menu choices and file dialogs, recorded shell calls,
// file drops made by hand, the widgets behind windows. Programs never call these.
#include "platform/mfc/WinUser.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class QMenuBar;

namespace mfc_testing
{

// Message boxes are scripted with platform::ScriptedMessageBoxes (platform/win/MessageBox.h).

// The buttons a message box of these flags shows, in order, with the result each gives.
struct BoxButton {
    int id;
    std::string text;
};
std::vector<BoxButton> messageBoxButtons(UINT flags);

// The next TrackPopupMenu calls choose these commands (0 = dismissed); a command that is
// not an enabled item of the menu counts as dismissed.
void scriptMenuChoices(const std::vector<UINT>& commands);

// File and folder dialogs: the next DoModal / browse returns these paths (an empty list
// = the user cancelled).
void scriptFileDialogs(const std::vector<std::vector<std::string>>& answers);
// Back to the real dialogs.
void endFileDialogScript();
// The titles and filters of the dialogs shown while scripted.
struct FileDialogCall {
    bool open;
    std::string title;
    std::string filter;
    UINT flags;
};
std::vector<FileDialogCall> fileDialogCalls();

// Colour dialogs: the next ones answer these colours (nullopt = the user cancelled); the
// calls shown while scripted, with the colour each started from.
void scriptColorDialogs(const std::vector<std::optional<COLORREF>>& answers);
struct ColorDialogCall {
    HWND owner;
    COLORREF initial;
    DWORD flags;
};
std::vector<ColorDialogCall> colorDialogCalls();

// Print dialogs (print, Print Setup, and the application's printer of a direct job): the
// next ones answer these; a printer is a PDF file on A4 (or the page Print Setup chose).
// Without an answer left the dialog is cancelled.
struct PrintDialogAnswer {
    bool ok = true;
    std::string pdfPath;
    int fromPage = 0, toPage = 0; // 0: all pages
    int copies = 1;
    bool collate = true;
    std::string printerName = "PDF";
    std::string paper = "A4"; // A4, A5 or Letter
    int resolution = 300; // the printer's dots per inch
    // The papers the printer has (A4, A5, Letter; none: any size, as a PDF file takes), and
    // the one the user picks in the print dialog ("" keeps what the job asked for).
    std::vector<std::string> printerPapers {};
    std::string printPaper {};
};
void scriptPrintDialogs(const std::vector<PrintDialogAnswer>& answers);
struct PrintDialogCall {
    bool shown; // false: the application's printer taken without a dialog
    bool setup;
    DWORD flags;
    WORD minPage, maxPage;
};
std::vector<PrintDialogCall> printDialogCalls();
// Forgets the printer Print Setup chose.
void resetApplicationPrinter();

// ShellExecute, WinExec and PlaySound record what they would start instead (null: real).
struct ShellCall {
    std::string verb;
    std::string file;
    std::string params;
    std::string dir;
    int show;
};
void recordShellCalls(std::vector<ShellCall>* sink);

// A drop of these files, as WM_DROPFILES carries it.
HDROP makeDrop(const std::vector<std::string>& files, POINT point);

// While it lives, another program holds the clipboard open: OpenClipboard fails.
class ClipboardHeldElsewhere
{
public:
    ClipboardHeldElsewhere();
    ~ClipboardHeldElsewhere();
    ClipboardHeldElsewhere(const ClipboardHeldElsewhere&) = delete;
    ClipboardHeldElsewhere& operator=(const ClipboardHeldElsewhere&) = delete;
};

// While it lives, GetKeyState reports these keys down (VK_SHIFT counts as the left Shift key
// and VK_LSHIFT as Shift; the same for Ctrl and Alt), as if the user held them.
class HoldKeys
{
public:
    HoldKeys(std::initializer_list<int> keys);
    ~HoldKeys();
    HoldKeys(const HoldKeys&) = delete;
    HoldKeys& operator=(const HoldKeys&) = delete;

private:
    std::vector<int> keys_;
};

// The Qt widget behind a window (null for none): what the window shows and takes input on.
QWidget* widgetOf(HWND hwnd);

// Sets up the GUI thread as the first window does (the core's queue pumped from Qt's loop, real
// message boxes, the template dialogs of code without a window framework), for a test that
// shows such a dialog before any window exists.
void setUpGuiThread();

// The menu bar a top-level window shows for its menu (null for none).
QMenuBar* menuBarOf(HWND hwnd);

} // namespace mfc_testing
