/*
 * Turns a static control into a link. PreSubclassWindow prepares the address, the fonts, the size,
 * the cursor and the tooltip when the window is attached. The first mouse move starts the hover
 * look and a timer, which ends it once the pointer is outside; CtlColor picks the colour from the
 * hover and visited flags. A click goes to OpenUrl, which tries the shell and then the HTML
 * browser's registered command through one replaceable launcher. Results above 32 mean success
 * throughout, and lower ones are turned into a message.
 */
#include "controls/HyperlinkStatic.h"

#include "controls/ProgramFolder.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/outside/ChildProcess.h"
#include "platform/win/Error.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"

#include <cstring>

namespace
{

constexpr UINT kToolId = 1;
constexpr UINT kHoverMs = 100;

CHyperlinkStatic::Launcher g_defaultLauncher;
CHyperlinkStatic::Launcher* g_launcher = nullptr;

CHyperlinkStatic::Launcher& launcher()
{
    // Looked up at each use, so a launcher set later takes effect at once.
    return g_launcher ? *g_launcher : g_defaultLauncher;
}

// Splits a command line into arguments: blanks separate, double quotes group, nothing
// else is interpreted.
std::vector<std::string> splitCommandLine(const std::string& line)
{
    std::vector<std::string> args;
    std::string cur;
    // any remembers a quote, so that "" still yields an empty argument; a "b c" d splits into a, b
    // c and d.
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any || !cur.empty())
                args.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
        }
    }
    if (any || !cur.empty())
        args.push_back(cur);
    return args;
}

} // namespace

UINT CHyperlinkStatic::Launcher::ShellOpen(const std::string& url, int showCommand)
{
    return (UINT)(uintptr_t)::ShellExecute(nullptr, "open", url.c_str(), nullptr, nullptr, showCommand);
}

UINT CHyperlinkStatic::Launcher::Run(const std::vector<std::string>& argv, int)
{
    // Copies the shell's convention for OpenUrl: above 32 is success, and 2 is reported as a file
    // not found.
    return outside::StartDetachedChild(argv) ? 33 : 2;
}

// Passing null brings the default launcher back. The caller keeps ownership and gets the previous
// pointer, null for the default, to restore later.
CHyperlinkStatic::Launcher* CHyperlinkStatic::SetLauncher(Launcher* l)
{
    Launcher* old = g_launcher;
    g_launcher = l;
    return old;
}

BEGIN_MESSAGE_MAP(CHyperlinkStatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_SETCURSOR()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CHyperlinkStatic::CHyperlinkStatic() = default;

CHyperlinkStatic::~CHyperlinkStatic() = default;

// Leaves the shown text alone; the address and the tip change.
void CHyperlinkStatic::SetUrl(const std::string& url)
{
    url_ = url;
    if (m_hWnd) {
        FitToText();
        if (toolTip_.GetSafeHwnd())
            toolTip_.UpdateTipText(url_.c_str(), this, kToolId);
    }
}

void CHyperlinkStatic::SetLinkColors(COLORREF link, COLORREF visited, COLORREF hover)
{
    linkColor_ = link;
    visitedColor_ = visited;
    hoverColor_ = hover == (COLORREF)-1 ? ::GetSysColor(COLOR_HIGHLIGHT) : hover;
    if (m_hWnd)
        Invalidate();
}

void CHyperlinkStatic::SetVisitedState(BOOL visited)
{
    visited_ = visited;
    if (m_hWnd)
        Invalidate();
}

void CHyperlinkStatic::SetPointerCursor(HCURSOR cursor)
{
    if (cursor)
        linkCursor_ = cursor;
    else
        LoadHandCursor();
}

// Mode 1 underlines all the time, -1 during a hover, and others not at all. Attaching the window
// sets -1, so another mode has to be chosen after that.
void CHyperlinkStatic::SetUnderlineMode(int mode)
{
    if (mode == underlineMode_)
        return;
    if (m_hWnd) {
        SetFont(mode == 1 ? &underlinedFont_ : &plainFont_, TRUE);
        Invalidate();
    }
    underlineMode_ = mode;
}

void CHyperlinkStatic::SetFitToText(BOOL fit)
{
    fitToText_ = fit;
    if (m_hWnd)
        FitToText();
}

void CHyperlinkStatic::SetToolTipText(LPCTSTR text)
{
    if (toolTip_.GetSafeHwnd())
        toolTip_.UpdateTipText(text ? text : "", this, kToolId);
}

void CHyperlinkStatic::LoadHandCursor()
{
    if (linkCursor_)
        return;
    // The platform's own hand cursor: shared, never destroyed.
    linkCursor_ = ::LoadCursor(nullptr, IDC_HAND);
}

void CHyperlinkStatic::PreSubclassWindow()
{
    // Without SS_NOTIFY a static control sends no click notification and lets mouse messages pass
    // to the window below.
    ModifyStyle(0, SS_NOTIFY);
    CString text;
    GetWindowText(text);
    // Address and text fill in for each other: whichever is empty takes the other's value.
    if (url_.empty())
        url_ = (const char*)text;
    if (text.IsEmpty())
        SetWindowText(url_.c_str());

    HGDIOBJ font = nullptr;
    if (CFont* own = GetFont())
        font = own->m_hObject;
    if (!font)
        font = ::GetStockObject(DEFAULT_GUI_FONT);
    if (!font)
        font = ::GetStockObject(ANSI_VAR_FONT);
    LOGFONT lf {};
    ::GetObject(font, sizeof lf, &lf);
    // Both fonts have to exist before FitToText below, which measures with the underlined one. The
    // deletes let the object be attached to a window a second time.
    plainFont_.DeleteObject();
    underlinedFont_.DeleteObject();
    plainFont_.CreateFontIndirect(&lf);
    lf.lfUnderline = TRUE;
    underlinedFont_.CreateFontIndirect(&lf);

    FitToText();
    LoadHandCursor();
    SetUnderlineMode(-1);

    if (!toolTip_.GetSafeHwnd() && toolTip_.Create(this, 0)) {
        CRect client;
        // The rectangle is read after FitToText, so the tip covers the fitted size.
        GetClientRect(&client);
        toolTip_.AddTool(this, url_.c_str(), &client, kToolId);
    }
    CStatic::PreSubclassWindow();
}

void CHyperlinkStatic::FitToText()
{
    if (!m_hWnd || !fitToText_)
        return;
    CWnd* parent = GetParent();
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    ClientToScreen(&client);
    if (parent) {
        parent->ScreenToClient(&window);
        parent->ScreenToClient(&client);
    }
    CString text;
    GetWindowText(text);
    CSize extent;
    {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(underlinedFont_.m_hObject ? &underlinedFont_ : GetFont());
        extent = dc.GetTextExtent(text);
        if (old)
            dc.SelectObject(old);
    }
    // The gaps between window and client rectangle keep room for a border.
    const int height = extent.cy + (client.top - window.top) + (window.bottom - client.bottom);
    const int width = extent.cx + (client.left - window.left) + (window.right - client.right);
    const DWORD style = GetStyle();
    if (style & SS_CENTERIMAGE) {
        int d = (window.Height() - height) / 2;
        window.top += d;
        window.bottom -= d;
    } else {
        window.bottom = window.top + height;
    }
    // A window 200 wide with a text of 120 loses 40 on both sides when centred, 80 on the left
    // when right-aligned, else 80 on the right; a longer text makes d negative and widens it.
    if ((style & SS_TYPEMASK) == SS_CENTER) {
        int d = (window.Width() - width) / 2;
        window.left += d;
        window.right -= d;
    } else if ((style & SS_TYPEMASK) == SS_RIGHT) {
        window.left = window.right - width;
    } else {
        window.right = window.left + width;
    }
    SetWindowPos(nullptr, window.left, window.top, window.Width(), window.Height(), SWP_NOZORDER);
}

BOOL CHyperlinkStatic::DestroyWindow()
{
    KillTimer(hoverTimerId_);
    return CStatic::DestroyWindow();
}

BOOL CHyperlinkStatic::PreTranslateMessage(MSG* msg)
{
    // The tooltip learns of mouse moves through the messages relayed here.
    if (toolTip_.GetSafeHwnd())
        toolTip_.RelayEvent(msg);
    return CStatic::PreTranslateMessage(msg);
}

HBRUSH CHyperlinkStatic::CtlColor(CDC* dc, UINT)
{
    // The hover colour wins over the visited one, and that over the plain link colour.
    dc->SetTextColor(hovering_ ? hoverColor_ : visited_ ? visitedColor_ : linkColor_);
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

BOOL CHyperlinkStatic::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!linkCursor_)
        return FALSE;
    ::SetCursor(linkCursor_);
    return TRUE;
}

void CHyperlinkStatic::OnMouseMove(UINT flags, CPoint point)
{
    // Later moves change nothing until OnTimer or a click ends the hover, so the timer is set once
    // per hover.
    if (!hovering_) {
        hovering_ = TRUE;
        if (underlineMode_ == -1)
            SetFont(&underlinedFont_, TRUE);
        Invalidate(TRUE);
        SetTimer(hoverTimerId_, kHoverMs, nullptr);
    }
    CStatic::OnMouseMove(flags, point);
}

void CHyperlinkStatic::OnTimer(UINT_PTR id)
{
    if (id == hoverTimerId_ && hovering_) {
        DWORD pos = ::GetMessagePos();
        // The casts to short keep the sign: left of the main screen 0xFFF6 is -10 and not 65526.
        CPoint p((short)LOWORD(pos), (short)HIWORD(pos));
        ScreenToClient(&p);
        CRect client;
        GetClientRect(&client);
        if (!client.PtInRect(p)) {
            hovering_ = FALSE;
            KillTimer(hoverTimerId_);
            if (underlineMode_ != 1)
                SetFont(&plainFont_, TRUE);
            client.bottom += 10;
            InvalidateRect(&client, TRUE);
        }
    }
    CStatic::OnTimer(id);
}

void CHyperlinkStatic::OnClicked()
{
    hovering_ = FALSE;
    UINT result = OpenUrl(url_.c_str(), SW_SHOW);
    // A failed opening also takes the visited colour away again.
    visited_ = result > 32;
    if (visited_) {
        SetVisitedState(TRUE);
    } else {
        Invalidate();
        ::MessageBeep(MB_ICONWARNING);
        ReportOpenError((int)result);
    }
}

BOOL CHyperlinkStatic::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// ------------------------------------------------------------------ opening

UINT CHyperlinkStatic::OpenUrl(LPCTSTR url, int showCommand)
{
    // Returns a result above 32 on success. When a later step cannot be taken, the shell's own
    // result is handed back, so the message describes the first attempt.
    std::string target = url ? url : "";
    // Addresses read from files come with their line ends.
    while (!target.empty() && (target.back() == '\n' || target.back() == '\r'))
        target.pop_back();
    // A file named relative to the program lies beside it, wherever the program's folder is
    // (the link files beside the programs name their help pages so).
    if (!target.empty() && target[0] != '/' && target[0] != '\\') {
        // help.htm becomes the program folder plus help.htm if such a file exists; otherwise the
        // target stays as it was, as for a web address.
        const std::string beside = std::string((LPCTSTR)GetProgramDir()) + target;
        if (::GetFileAttributes(beside.c_str()) != INVALID_FILE_ATTRIBUTES)
            target = beside;
    }

    UINT result = launcher().ShellOpen(target, showCommand);
    if (result > 32)
        return result;

    // The HTML browser's own open command, with the address as one argument of its own.
    char htmlClass[MAX_PATH] = {};
    if (ReadRegistryDefault(HKEY_CLASSES_ROOT, ".htm", htmlClass) != 0)
        return result;
    // The default value of .htm names a class, whose open command sits under that class: htmlfile
    // gives htmlfile\shell\open\command.
    std::string key = std::string(htmlClass) + "\\shell\\open\\command";
    char command[MAX_PATH] = {};
    if (ReadRegistryDefault(HKEY_CLASSES_ROOT, key.c_str(), command) != 0)
        return result;
    std::string line = command;
    // The quoted form is looked for first: cutting view.exe -n "%1" at the bare %1 would leave a
    // lone quote, which splits into an extra empty argument. Whatever follows the placeholder is
    // dropped too.
    size_t cut = line.find("\"%1\"");
    if (cut == std::string::npos)
        cut = line.find("%1");
    if (cut != std::string::npos)
        line.resize(cut);
    std::vector<std::string> argv = splitCommandLine(line);
    if (argv.empty())
        return result;
    argv.push_back(target);
    return launcher().Run(argv, showCommand);
}

// Reads a key's default value. out must hold MAX_PATH characters and is written on success alone;
// otherwise the error code comes back, also for a value too long for the buffer.
LONG CHyperlinkStatic::ReadRegistryDefault(HKEY root, LPCTSTR subKey, char* out)
{
    HKEY key = nullptr;
    LONG r = ::RegOpenKeyEx(root, subKey, 0, KEY_QUERY_VALUE, &key);
    if (r != ERROR_SUCCESS)
        return r;
    char value[MAX_PATH] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    r = ::RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
    ::RegCloseKey(key);
    // Registry strings need not be stored with their terminator.
    value[MAX_PATH - 1] = '\0';
    if (r != ERROR_SUCCESS)
        return r;
    std::memcpy(out, value, MAX_PATH);
    return 0;
}

// Codes up to 32 are ShellExecute's failures; 2 may also come from Run.
CString CHyperlinkStatic::OpenErrorText(int code)
{
    switch (code) {
    case 0:
        return "The operating system is out\nof memory or resources.";
    case 2:
        return "The specified file was not found.";
    case 3:
        return "The specified path was not found.";
    case 5:
        return "The operating system denied\naccess to the specified file.";
    case 8:
        return "There was not enough memory to complete the operation.";
    case 11:
        return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26:
        return "A sharing violation occurred. ";
    case 27:
        return "The filename association is\nincomplete or invalid.";
    case 28:
        return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29:
        return "The DDE transaction failed.";
    case 30:
        return "The DDE transaction could not\nbe completed because other DDE transactions\nwere being "
               "processed.";
    case 31:
        return "There is no application associated\nwith the given filename extension.";
    case 32:
        return "The specified dynamic-link library was not found.";
    default: {
        CString s;
        s.Format("Unknown Error (%d) occurred.", code);
        return s;
    }
    }
}

void CHyperlinkStatic::ReportOpenError(int code)
{
    CString text = CString("Unable to open hyperlink:\n\n") + OpenErrorText(code);
    AfxMessageBox(text, MB_ICONWARNING | MB_OK);
}
