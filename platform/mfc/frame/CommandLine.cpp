// The command-line parser and the application's handling of the shell command.
#include "platform/mfc/frame/CommandLine.h"

#include "platform/mfc/afxres.h"
#include "platform/mfc/afxwin.h"

namespace
{
// Consulted for '/' arguments only. A word that ParseParamFlag learns must be added here too, or
// its '/' form is taken for a file name.
const char* const knownFlags[]
    = { "p", "pt", "dde", "embedding", "automation", "register", "regserver", "unregister", "unregserver" };

bool same(const char* a, const char* b)
{
    return CString(a).CompareNoCase(b) == 0;
}
} // namespace

// "-x" counts as a flag even when unknown, "/p" because the word is listed, "/home/a.txt" not; a
// lone prefix is no flag either. `rest` is written only on success.
bool CCommandLineInfo::IsFlag(const char* arg, const char** rest)
{
    if (!arg || (arg[0] != '-' && arg[0] != '/') || !arg[1])
        return false;
    if (arg[0] == '/') {
        bool known = false;
        for (const char* f : knownFlags)
            known = known || same(arg + 1, f);
        if (!known)
            return false;
    }
    if (rest)
        *rest = arg + 1;
    return true;
}

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL last)
{
    if (!param)
        param = "";
    if (flag)
        ParseParamFlag(param);
    else
        ParseParamNotFlag(param);
    // Runs after the argument is stored, because it looks at the file name and the flags gathered
    // so far.
    ParseLast(last);
}

// Among the command flags the last one wins; -Embedding and -Automation only set their own marks
// beside the command.
void CCommandLineInfo::ParseParamFlag(const char* param)
{
    if (same(param, "pt"))
        m_nShellCommand = FilePrintTo;
    else if (same(param, "p"))
        m_nShellCommand = FilePrint;
    else if (same(param, "register") || same(param, "regserver"))
        m_nShellCommand = AppRegister;
    else if (same(param, "unregister") || same(param, "unregserver"))
        m_nShellCommand = AppUnregister;
    else if (same(param, "dde"))
        m_nShellCommand = FileDDE;
    else if (same(param, "embedding"))
        m_bRunEmbedded = TRUE;
    else if (same(param, "automation"))
        m_bRunAutomated = TRUE;
}

// Fills the first empty slot, so order decides the meaning: "-pt a.txt lp" gives file and printer.
// Without an earlier -pt, arguments after the file name are dropped, as are those beyond the port.
void CCommandLineInfo::ParseParamNotFlag(const char* param)
{
    if (m_strFileName.IsEmpty())
        m_strFileName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = param;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = param;
}

void CCommandLineInfo::ParseLast(BOOL last)
{
    if (!last)
        return;
    // FileNew is the default and so means that no command flag came; "-p a.txt" stays FilePrint.
    if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    // Skips the program's name. With no arguments nothing is parsed and the defaults stand:
    // FileNew with the splash shown.
    for (int i = 1; i < __argc; ++i) {
        const char* arg = __argv[i];
        const char* rest = arg;
        const bool flag = CCommandLineInfo::IsFlag(arg, &rest);
        info.ParseParam(rest, flag, i + 1 == __argc);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // The command is routed first, so a handler of the program's own takes precedence over
        // OnFileNew.
        if (!OnCmdMsg(ID_FILE_NEW, 0, nullptr, nullptr))
            OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    // The show state is set before opening, so that it already holds when the frame is made.
    case CCommandLineInfo::FilePrint:
        // Print the file without the dialog, then end.
        m_nCmdShow = SW_HIDE;
        if (OpenDocumentFile(info.m_strFileName) && m_pMainWnd)
            m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        // FALSE here does not mean failure: it tells the caller not to go on running, whether or
        // not the file opened.
        return FALSE;
    case CCommandLineInfo::FilePrintTo:
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::AppUnregister:
        // No printer chosen by name, no DDE and no file-type registration here: nothing to do.
        return FALSE;
    case CCommandLineInfo::FileNothing:
        break;
    }
    return TRUE;
}
